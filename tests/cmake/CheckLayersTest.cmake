# Runs cmake/CheckLayers.cmake over small trees, each with one fault, and
# expects it to fail with the fault named (and to pass the sound tree):
#
#   cmake -DCHECK=<source>/cmake/CheckLayers.cmake -DWORK=<scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

set(_failures 0)

# A tree of three layers: platform_core (Qt Core), platform_file on it, and
# app_base over both; "edits" are pairs of file and content replacing the
# sound tree's, and the targets' DEPS may be overridden.
function(run_case name expect)
  cmake_parse_arguments(C "" "" "EDITS;CORE_DEPS;FILE_DEPS;APP_DEPS;ORDER" ${ARGN})
  set(root "${WORK}/${name}")
  file(REMOVE_RECURSE "${root}")
  set(files
    src/platform/core/Core.h "#pragma once\n#include <QString>\n#include <vector>\n"
    src/platform/core/Core.cpp "#include \"platform/core/Core.h\"\n"
    src/platform/file/File.h "#pragma once\n#include \"platform/core/Core.h\"\n"
    src/platform/file/File.cpp "#include \"platform/file/File.h\"\n#include \"Local.h\"\n#include <QFile>\n"
    src/platform/file/Local.h "#pragma once\n"
    src/app/Base.cpp "#include \"platform/core/Core.h\"\n#include \"platform/file/File.h\"\n"
    qt/QtCore/QString "" qt/QtCore/QFile "" qt/QtGui/QImage "")
  list(APPEND files ${C_EDITS})
  list(LENGTH files n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET files ${i} path)
    list(GET files ${j} content)
    file(WRITE "${root}/${path}" "${content}")
  endforeach()

  if(NOT DEFINED C_CORE_DEPS)
    set(C_CORE_DEPS Qt6::Core)
  endif()
  if(NOT DEFINED C_FILE_DEPS)
    set(C_FILE_DEPS platform_core Qt6::Core)
  endif()
  if(NOT DEFINED C_APP_DEPS)
    set(C_APP_DEPS platform_core platform_file)
  endif()
  if(NOT DEFINED C_ORDER)
    set(C_ORDER platform_core platform_file app_base)
  endif()
  file(GLOB _core "${root}/src/platform/core/*")
  file(GLOB _file "${root}/src/platform/file/*")
  file(GLOB _app "${root}/src/app/*")
  string(REPLACE ";" " " order "${C_ORDER}")
  file(WRITE "${root}/rules.cmake"
    "set(KOL_INCLUDE_ROOTS \"${root}/src\")\n"
    "set(KOL_SCAN_DIRS \"${root}/src\")\n"
    "set(KOL_SCAN_SKIP \"\")\n"
    "set(KOL_TARGETS ${order})\n"
    "set(KOL_PLATFORM_TARGETS platform_core platform_file)\n"
    "set(KOL_FILES_platform_core \"${_core}\")\n"
    "set(KOL_DEPS_platform_core \"${C_CORE_DEPS}\")\n"
    "set(KOL_FILES_platform_file \"${_file}\")\n"
    "set(KOL_DEPS_platform_file \"${C_FILE_DEPS}\")\n"
    "set(KOL_FILES_app_base \"${_app}\")\n"
    "set(KOL_DEPS_app_base \"${C_APP_DEPS}\")\n"
    "set(KOL_QT_MODULES Core Gui)\n"
    "set(KOL_QT_DIR_Core \"${root}/qt/QtCore\")\n"
    "set(KOL_QT_DIR_Gui \"${root}/qt/QtGui\")\n")

  execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${root}/rules.cmake -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "pass")
    if(NOT rc EQUAL 0)
      message("FAIL ${name}: the sound tree did not pass:\n${out}")
      math(EXPR _failures "${_failures} + 1")
    endif()
  else()
    string(FIND "${out}" "${expect}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      message("FAIL ${name}: expected a failure naming \"${expect}\", got (exit ${rc}):\n${out}")
      math(EXPR _failures "${_failures} + 1")
    endif()
  endif()
  set(_failures ${_failures} PARENT_SCOPE)
endfunction()

run_case(sound pass)
run_case(platform_includes_app
  "src/platform/file/File.cpp: \"app/Base.h\" belongs to app_base: the platform layer never includes the app"
  EDITS src/platform/file/File.cpp "#include \"platform/core/Core.h\"\n#include \"app/Base.h\"\n#include <QFile>\n"
        src/app/Base.h "#pragma once\n")
run_case(platform_includes_app_by_angle
  "src/platform/file/File.cpp: <app/Base.h> belongs to app_base"
  EDITS src/platform/file/File.cpp "#include \"platform/core/Core.h\"\n#  include <app/Base.h>\n#include <QFile>\n"
        src/app/Base.h "#pragma once\n")
run_case(lower_includes_upper
  "src/platform/core/Core.cpp: \"platform/file/File.h\" belongs to platform_file, which is not among the DEPS of platform_core"
  EDITS src/platform/core/Core.cpp "#include \"platform/core/Core.h\"\n#include \"platform/file/File.h\"\n")
run_case(lower_declares_upper
  "platform_core depends on platform_file, which is defined after it"
  CORE_DEPS Qt6::Core platform_file
  EDITS src/platform/core/Core.cpp "#include \"platform/core/Core.h\"\n#include \"platform/file/File.h\"\n")
run_case(platform_declares_app
  "platform_file depends on app_base: the platform layer depends on platform libraries alone"
  ORDER platform_core app_base platform_file
  FILE_DEPS platform_core app_base Qt6::Core
  APP_DEPS platform_core
  EDITS src/platform/file/File.cpp "#include \"platform/core/Core.h\"\n#include \"app/Base.h\"\n#include <QFile>\n"
        src/app/Base.h "#pragma once\n" src/app/Base.cpp "#include \"platform/core/Core.h\"\n")
run_case(stale_dep
  "app_base declares platform_file but includes nothing of it"
  EDITS src/app/Base.cpp "#include \"platform/core/Core.h\"\n")
run_case(undeclared_qt_module
  "src/platform/file/File.cpp: <QImage> belongs to Qt6::Gui, which is not among the DEPS of platform_file"
  EDITS src/platform/file/File.cpp "#include \"platform/file/File.h\"\n#include <QFile>\n#include <QImage>\n")
run_case(unknown_qt_header
  "<QSqlQuery> is in none of the Qt modules"
  EDITS src/platform/file/File.cpp "#include \"platform/file/File.h\"\n#include <QFile>\n#include <QSqlQuery>\n")
run_case(missing_header
  "src/app/Base.cpp: \"platform/file/Gone.h\" is found neither next to it nor under the include roots"
  EDITS src/app/Base.cpp "#include \"platform/core/Core.h\"\n#include \"platform/file/File.h\"\n#include \"platform/file/Gone.h\"\n")
run_case(file_of_no_target
  "src/screen/Screen.cpp belongs to no target"
  EDITS src/screen/Screen.cpp "\n")

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) failed")
endif()

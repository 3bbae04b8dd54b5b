include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")

# The platform libraries see an include root that holds the platform tree
# alone (a link to src/platform), so "platform/..." resolves from their sources
# and nothing of the app does.
set(KOL_PLATFORM_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/platform-include")
file(MAKE_DIRECTORY "${KOL_PLATFORM_INCLUDE_ROOT}")
file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/platform" "${KOL_PLATFORM_INCLUDE_ROOT}/platform" SYMBOLIC)

# A library of the given sources, static or (headers alone) INTERFACE, whose
# users include its files by their paths below ROOT. DEPS: exactly what its
# sources include. PLATFORM: a library of the platform layer.
function(kol_library name)
  cmake_parse_arguments(L "INTERFACE;PLATFORM" "ROOT" "SOURCES;DEPS" ${ARGN})
  if(L_INTERFACE)
    add_library(${name} INTERFACE ${L_SOURCES})
    target_include_directories(${name} INTERFACE "${L_ROOT}")
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  else()
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC "${L_ROOT}")
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
  set(_platform)
  if(L_PLATFORM)
    set(_platform PLATFORM)
  endif()
  kol_layer(${name} ${_platform} DEPS ${L_DEPS})
endfunction()

# One static library per source folder of src/: every .cpp and .h below the
# folder belongs to it. DEPS: exactly what its sources include. Further folders
# after the first join the same library: app-side folders that call each other
# both ways (the app object starts screens, screens run tasks) are one library,
# so no folder moves to dodge a link cycle.
function(kol_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  set(_srcs)
  foreach(_d IN ITEMS ${dir} ${M_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE _d_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${_d}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${_d}/*.h")
    list(APPEND _srcs ${_d_srcs})
  endforeach()
  if(dir MATCHES "^platform/")
    kol_library(${name} PLATFORM ROOT "${KOL_PLATFORM_INCLUDE_ROOT}" SOURCES ${_srcs} DEPS ${M_DEPS})
  else()
    kol_library(${name} ROOT "${CMAKE_SOURCE_DIR}/src" SOURCES ${_srcs} DEPS ${M_DEPS})
  endif()
endfunction()

# A program of the project (app, tool, benchmark) from the given sources.
# DEPS: exactly what its sources include.
function(kol_program name)
  cmake_parse_arguments(P "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_DEPS})
  kol_layer(${name} DEPS ${P_DEPS})
endfunction()

# One GoogleTest program per test folder (below tests/). DEPS: exactly what its
# sources include besides the test support library and GoogleTest, which every
# test program links.
function(kol_test_dir name dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  # A folder below tests/, or a folder of its own given as an absolute path.
  if(IS_ABSOLUTE "${dir}")
    set(_dir "${dir}")
  else()
    set(_dir "${CMAKE_SOURCE_DIR}/tests/${dir}")
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${_dir}/*.cpp" "${_dir}/*.h")
  if(NOT _srcs)
    message(FATAL_ERROR "kol_test_dir(${name}): no sources in ${_dir}")
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} kol_test_support GTest::gtest)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  kol_layer(${name} DEPS ${T_DEPS} IMPLIED kol_test_support GTest::gtest)
  # Fixture files: the KOL_TEST_DATA_DIR macro, and the same path in the
  # KOL_TEST_DATA environment variable.
  target_compile_definitions(${name} PRIVATE KOL_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "KOL_TEST_DATA=set:${CMAKE_SOURCE_DIR}/tests/data"
               TIMEOUT 300)
endfunction()

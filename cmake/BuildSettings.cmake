# The catalogue and loyalty endpoints, the loyalty cipher key and the preview
# access code. Set them as cache variables (-DKOL_CRYPT_KEY=...) or in a file
# named build-settings.cmake at the project root (ignored by git), e.g.
#   set(KOL_APP_API_URL "https://catalogue.example/kolvane/api/" CACHE STRING "" FORCE)
# The URLs default to the bundled local demo services; the two secrets have no
# default here: the demo build generates throw-away values of the right form.
if(EXISTS "${CMAKE_SOURCE_DIR}/build-settings.cmake")
  include("${CMAKE_SOURCE_DIR}/build-settings.cmake")
endif()

set(KOL_APP_ID "app.kol.tablet" CACHE STRING "Application id")
set(KOL_DEMO_PORT 18480 CACHE STRING "Port of the bundled local demo services")
set(KOL_APP_API_URL "https://127.0.0.1:${KOL_DEMO_PORT}/kolvane/api/" CACHE STRING "Catalogue API endpoint")
# A build folder configured when the demo default read http takes the TLS one.
if(KOL_APP_API_URL STREQUAL "http://127.0.0.1:${KOL_DEMO_PORT}/kolvane/api/")
  set(KOL_APP_API_URL "https://127.0.0.1:${KOL_DEMO_PORT}/kolvane/api/" CACHE STRING "Catalogue API endpoint" FORCE)
endif()
# The loyalty client sends nothing but over https, so the demo default is the
# TLS address of the local loyalty service.
set(KOL_TOLVO_API_URL "https://127.0.0.1:${KOL_DEMO_PORT}/tolvo/api/" CACHE STRING "Loyalty API endpoint (https)")
# Scheme and host the product detail fetches technical documents from
# ("/lib/1/tpi/<id>.pdf" below it); the demo's catalogue service serves them.
set(KOL_TPI_BASE_URL "https://127.0.0.1:${KOL_DEMO_PORT}" CACHE STRING "Technical documents base address (scheme and host)")
set(KOL_CRYPT_KEY "" CACHE STRING "Loyalty cipher key (32 printable characters); secret")
set(KOL_PREVIEW_KEY "" CACHE STRING "Preview mode access code (8 lower-case letters and digits); secret")
# A PEM file of a certificate authority trusted besides the system's (the
# local catalogue service's own, written by kol-catalogue-server --ca-out);
# read when the app starts, which stops when the file is unusable.
set(KOL_EXTRA_CA_FILE "" CACHE FILEPATH "PEM file of an extra trusted certificate authority (empty: none)")

# The endpoints that name the bundled demo program (one TLS server on
# 127.0.0.1:KOL_DEMO_PORT) are served by it; the others are real ones, and no
# demo service starts for them. The demo build trusts the demo authority, kept
# in the build folder, unless another extra authority is configured.
option(KOL_BUILD_DEMO "Build the demo services and the demo catalogue" ON)
set(KOL_DEMO_DIR "${CMAKE_BINARY_DIR}/demo")
set(_kol_demo_base "https://127.0.0.1:${KOL_DEMO_PORT}")
set(KOL_DEMO_SERVE)
foreach(_kol_pair "catalogue;KOL_APP_API_URL" "tpi;KOL_TPI_BASE_URL" "loyalty;KOL_TOLVO_API_URL")
  list(GET _kol_pair 0 _kol_service)
  list(GET _kol_pair 1 _kol_url)
  if("${${_kol_url}}/" MATCHES "^https://(127\\.0\\.0\\.1|localhost):${KOL_DEMO_PORT}/")
    list(APPEND KOL_DEMO_SERVE ${_kol_service})
  endif()
endforeach()
string(REPLACE ";" " " _kol_serve_words "${KOL_DEMO_SERVE}")
if(KOL_DEMO_SERVE AND NOT KOL_BUILD_DEMO)
  message(FATAL_ERROR "The endpoints of ${_kol_serve_words} name the bundled demo services "
    "(${_kol_demo_base}), which KOL_BUILD_DEMO=OFF leaves out: set KOL_APP_API_URL, KOL_TPI_BASE_URL and "
    "KOL_TOLVO_API_URL to real services (README, \"Endpoints and secrets\") or build the demo.")
endif()
if(KOL_EXTRA_CA_FILE STREQUAL "" AND KOL_DEMO_SERVE)
  set(KOL_EFFECTIVE_EXTRA_CA_FILE "${KOL_DEMO_DIR}/demo-authority.pem")
else()
  set(KOL_EFFECTIVE_EXTRA_CA_FILE "${KOL_EXTRA_CA_FILE}")
endif()
# For scripts/run.sh: which services to start, on which port.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/demo-services.sh"
  CONTENT "KOL_DEMO_PORT=${KOL_DEMO_PORT}\nKOL_DEMO_SERVE=\"${_kol_serve_words}\"\nKOL_DEMO_DIR=\"${KOL_DEMO_DIR}\"\n")

# Without configured secrets the build makes throw-away ones of the right form,
# kept in the build folder, which the demo services read too.
set(_kol_secrets "${CMAKE_BINARY_DIR}/generated/demo-secrets.cmake")
if(KOL_CRYPT_KEY STREQUAL "" OR KOL_PREVIEW_KEY STREQUAL "")
  if(NOT EXISTS "${_kol_secrets}")
    string(RANDOM LENGTH 32 ALPHABET "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#%*+-.:=?@_~" _key)
    string(RANDOM LENGTH 8 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" _preview)
    file(WRITE "${_kol_secrets}" "set(_demo_crypt_key \"${_key}\")\nset(_demo_preview_key \"${_preview}\")\n")
  endif()
  include("${_kol_secrets}")
  if(KOL_CRYPT_KEY STREQUAL "")
    set(KOL_EFFECTIVE_CRYPT_KEY "${_demo_crypt_key}")
  endif()
  if(KOL_PREVIEW_KEY STREQUAL "")
    set(KOL_EFFECTIVE_PREVIEW_KEY "${_demo_preview_key}")
  endif()
endif()
if(NOT DEFINED KOL_EFFECTIVE_CRYPT_KEY)
  set(KOL_EFFECTIVE_CRYPT_KEY "${KOL_CRYPT_KEY}")
endif()
if(NOT DEFINED KOL_EFFECTIVE_PREVIEW_KEY)
  set(KOL_EFFECTIVE_PREVIEW_KEY "${KOL_PREVIEW_KEY}")
endif()

# The header holds them as C++ string literals: a backslash or a quote in a
# value (a cipher key may have either) is escaped, so the value arrives as set.
foreach(_kol_setting KOL_APP_ID KOL_APP_API_URL KOL_TOLVO_API_URL KOL_TPI_BASE_URL KOL_EFFECTIVE_CRYPT_KEY KOL_EFFECTIVE_PREVIEW_KEY
                     KOL_EFFECTIVE_EXTRA_CA_FILE)
  string(REPLACE "\\" "\\\\" _kol_literal "${${_kol_setting}}")
  string(REPLACE "\"" "\\\"" _kol_literal "${_kol_literal}")
  set(${_kol_setting}_LITERAL "${_kol_literal}")
endforeach()

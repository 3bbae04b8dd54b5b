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
set(KOL_APP_API_URL "http://127.0.0.1:${KOL_DEMO_PORT}/kolvane/api/" CACHE STRING "Catalogue API endpoint")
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
                     KOL_EXTRA_CA_FILE)
  string(REPLACE "\\" "\\\\" _kol_literal "${${_kol_setting}}")
  string(REPLACE "\"" "\\\"" _kol_literal "${_kol_literal}")
  set(${_kol_setting}_LITERAL "${_kol_literal}")
endforeach()

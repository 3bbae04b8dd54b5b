#pragma once

#include "platform/core/Value.h"

#include <string>

namespace cipher {

// The body of one loyalty API request: public variables in the clear ("rq")
// and the protected variables enciphered under `key` ("c"):
//   {"rq": {...}, "c": "<Base64 cipher text of the protected JSON>"}
class CryptedRequestData {
public:
    // The run-configuration key of the configured cipher key.
    static constexpr const char* CONFIG_CRYPT_KEY = "crypt-key";

    // The configured cipher key; empty when the run configuration has none
    // or there is no application object.
    static std::string configuredKey();

    // "app" (the application id) and "version" (its three numbers joined by
    // dots) in the public variables, and the configured key.
    CryptedRequestData();

    // The public variables; each request adds its own.
    platform::Value publicVars = platform::Value::object();
    // The key that enciphers the protected variables: the configured key, or
    // the personal key for the account requests. Never logged.
    std::string key;
    // "method" and, for most methods, "parameters".
    platform::Value protectedVars = platform::Value::object();

    // The JSON body, enciphered afresh (a new vector) at every call. Empty
    // protected text when the key is empty: callers do not send such a body.
    std::string toString() const;
};

} // namespace cipher

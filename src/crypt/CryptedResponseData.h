#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace cipher {

// The body of one loyalty API reply: "rs" (public, read by nobody) and "c",
// either a cipher text under the method's reply key or the protected reply
// as a clear JSON object, taken as it is.
//
// Construction never fails: whatever cannot be read leaves the part empty,
// and what was read before stays ("rs" is kept when "c" does not decipher).
class CryptedResponseData {
public:
    // `key` deciphers a text "c"; none or empty means the configured key.
    explicit CryptedResponseData(std::string_view text, const std::optional<std::string>& key = std::nullopt);

    // "rs", or an empty object.
    platform::Value publicVars = platform::Value::object();
    // "c" deciphered and parsed, or unchanged when it is not a text, or an
    // empty object.
    platform::Value protectedVars = platform::Value::object();
};

} // namespace cipher

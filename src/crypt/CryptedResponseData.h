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
// A text that nests arrays and objects deeper than MAX_NESTING levels counts
// as unreadable.
class CryptedResponseData {
public:
    static constexpr int MAX_NESTING = 64;

    // Whether a JSON text nests arrays and objects deeper than MAX_NESTING
    // (brackets inside strings do not count).
    static bool nestsTooDeep(std::string_view text);

    // `key` deciphers a text "c"; none or empty means the configured key.
    explicit CryptedResponseData(std::string_view text, const std::optional<std::string>& key = std::nullopt);

    // "rs", or an empty object.
    platform::Value publicVars = platform::Value::object();
    // "c" deciphered and parsed, or unchanged when it is not a text, or an
    // empty object.
    platform::Value protectedVars = platform::Value::object();
};

} // namespace cipher

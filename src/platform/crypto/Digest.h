#pragma once

#include <string>
#include <string_view>

namespace platform::crypto {

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
// CryptoError when the library cannot compute it.
std::string sha1Hex(std::string_view bytes);

} // namespace platform::crypto

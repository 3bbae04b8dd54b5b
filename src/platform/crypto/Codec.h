#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

// Base64 with the standard alphabet ("+", "/"), "=" fill to a multiple of
// four characters and no line breaks.
std::string base64Encode(std::string_view bytes);
// None for anything but such a text: a character outside the alphabet
// (white space and line breaks included), a length that is no multiple of
// four, or "=" anywhere but in the last two places.
std::optional<std::string> base64Decode(std::string_view text);

// Two lower-case hexadecimal digits per byte.
std::string hexEncode(std::string_view bytes);
// Digits of either case, two per byte; none for an odd count or any other character.
std::optional<std::string> hexDecode(std::string_view text);

} // namespace platform::crypto

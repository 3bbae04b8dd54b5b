#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The folder's namespace is "cipher": a namespace named "crypt" would collide
// with the C library's crypt() function.
namespace cipher {

// The loyalty programme's cipher over texts: Blowfish in CBC mode with a
// fresh random 8-byte vector in front of every message, the plain bytes
// zero-filled up to the next multiple of 8 (none when they already are one),
// the whole written as standard Base64 without line breaks.
//
// Keys are the UTF-8 bytes of a key text: the configured key, a personal key
// of whatever length the server hands out, or the hardware-address text. The
// cyclic key schedule uses at most 72 key bytes, so a longer key is cut to
// its first 72. An empty key enciphers and deciphers nothing.
//
// The class keeps nothing between calls; it may be constructed, though it
// has only static operations.
class Blowfish {
public:
    static constexpr std::size_t MAX_KEY_BYTES = 72;

    // The Base64 cipher text of the UTF-8 bytes of `text`; empty for an empty
    // key. A failure of the random source (CryptoError) reaches the caller.
    static std::string encrypt(std::string_view text, std::string_view key);
    // The plain text of a Base64 cipher text, up to its first zero byte (the
    // fill); bytes without a zero byte come back whole. Empty for a text that
    // is not Base64, is shorter than one block, is not a whole number of
    // blocks after the vector, and for an empty key; never an error.
    static std::string decrypt(std::string_view text, std::string_view key);
};

} // namespace cipher

/*
 * Wraps the platform's Blowfish for texts: encrypt enciphers and then writes Base64, decrypt
 * undoes the two in reverse order and cuts the fill, and both shorten the key in the same way.
 */
#include "crypt/Blowfish.h"

#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Codec.h"

#include <algorithm>

namespace cipher {

namespace {

// The result is a view into the caller's key; nothing is copied.
std::string_view usableKey(std::string_view key)
{
    return key.substr(0, std::min(key.size(), Blowfish::MAX_KEY_BYTES));
}

} // namespace

std::string Blowfish::encrypt(std::string_view text, std::string_view key)
{
    if (key.empty()) return {};
    const platform::crypto::Blowfish cipher(usableKey(key));
    return platform::crypto::base64Encode(cipher.encrypt(text));
}

std::string Blowfish::decrypt(std::string_view text, std::string_view key)
{
    if (key.empty()) return {};
    const auto bytes = platform::crypto::base64Decode(text);
    if (!bytes) return {};
    const platform::crypto::Blowfish cipher(usableKey(key));
    const auto plain = cipher.decrypt(*bytes);
    if (!plain) return {};
    const auto end = plain->find('\0');
    return end == std::string::npos ? *plain : plain->substr(0, end);
}

} // namespace cipher

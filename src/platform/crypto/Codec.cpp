/*
 * Turns byte strings into Base64 or hexadecimal text and back, with OpenSSL and Qt doing the
 * conversion. The decoders check the whole form of a text before they pass it on, because the
 * library routines are more lenient, so a malformed text gives none and not a partial result.
 */
#include "platform/crypto/Codec.h"

#include <QByteArray>

#include <openssl/evp.h>

namespace platform::crypto {

namespace {

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::string base64Encode(std::string_view bytes)
{
    // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // appends: 5 bytes need 2 * 4 + 1 = 9. The returned length, here 8, leaves the NUL out.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    // EVP_DecodeBlock skips blanks and would take some malformed texts, so the
    // form is checked here first.
    const std::size_t n = text.size();
    if (n % 4 != 0) return std::nullopt;
    std::size_t fill = 0;
    // A length above 0 is at least 4 by now, so n - 2 is in range.
    if (n > 0 && text[n - 1] == '=') fill = (text[n - 2] == '=') ? 2 : 1;
    // Stops before the fill, so a "=" further forward fails as a character outside the alphabet:
    // "A===" has a fill of 2 and is refused at its second character.
    for (std::size_t i = 0; i < n - fill; ++i)
        if (!isBase64Char(text[i])) return std::nullopt;
    if (n == 0) return std::string();

    std::string bytes(n / 4 * 3, '\0');
    // Gives three bytes for every four characters: "TQ==" yields 3, of which 1 is left once the
    // fill of 2 is taken off.
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(n));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts the fill characters as zero bytes.
    bytes.resize(static_cast<std::size_t>(length) - fill);
    return bytes;
}

std::string hexEncode(std::string_view bytes)
{
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

std::optional<std::string> hexDecode(std::string_view text)
{
    // QByteArray::fromHex skips what is not a digit, so the form is checked first.
    if (text.size() % 2 != 0) return std::nullopt;
    for (char c : text)
        if (!isHexDigit(c)) return std::nullopt;
    return QByteArray::fromHex(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()))).toStdString();
}

} // namespace platform::crypto

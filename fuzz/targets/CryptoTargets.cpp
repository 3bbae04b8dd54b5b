/*
 * Checks the base64 and hex codecs and the Blowfish cipher by round trips and by rules for size
 * and form. codec() uses the input twice, as bytes to encode and decode back and as text to
 * decode, where acceptance must agree with the form tests written here. cipher() takes a key from
 * the front of the input and runs the rest in both directions, deciphering it as it stands and
 * enciphering it under a vector taken from its own start. Neither keeps state between inputs.
 */
#include "targets/FuzzCheck.h"
#include "targets/FuzzInput.h"
#include "targets/Targets.h"

#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Codec.h"

#include <algorithm>
#include <string>

namespace fuzzing {

namespace {

namespace crypto = platform::crypto;

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The documented form: a multiple of four characters of the alphabet, the
// last one or two of which may be "=".
bool isBase64Form(std::string_view t)
{
    if (t.size() % 4 != 0) return false;
    // At most two "=" are set aside; a third stays in the tested range and fails, so "QQ==" passes
    // and "Q===" doesn't. Empty text passes.
    std::size_t fill = 0;
    while (fill < 2 && fill < t.size() && t[t.size() - 1 - fill] == '=') ++fill;
    return std::all_of(t.begin(), t.end() - std::ptrdiff_t(fill), inAlphabet);
}

bool isHexForm(std::string_view t)
{
    return t.size() % 2 == 0 && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

} // namespace

void codec(std::string_view input)
{
    // Any bytes encode, and decode back.
    const std::string b64 = crypto::base64Encode(input);
    // Every started group of three bytes gives four characters: 0 bytes give 0, 1 to 3 give 4, and
    // 4 give 8.
    FUZZ_CHECK(b64.size() == (input.size() + 2) / 3 * 4, printable(b64));
    FUZZ_CHECK(isBase64Form(b64), printable(b64));
    FUZZ_CHECK(crypto::base64Decode(b64) == std::string(input), printable(input) + " -> " + printable(b64));
    const std::string hex = crypto::hexEncode(input);
    FUZZ_CHECK(hex.size() == 2 * input.size() && isHexForm(hex), printable(hex));
    FUZZ_CHECK(crypto::hexDecode(hex) == std::string(input), printable(input) + " -> " + printable(hex));

    // Any text decodes exactly when it has the form.
    const auto bytes = crypto::base64Decode(input);
    FUZZ_CHECK(bytes.has_value() == isBase64Form(input), printable(input));
    if (bytes) {
        // For "QQ==" the last other character is at index 1, so fill is 4 - 1 - 1 = 2 and 4 / 4 *
        // 3 - 2 = 1 byte is expected.
        const std::size_t fill = input.size() - input.find_last_not_of('=') - 1;
        FUZZ_CHECK(input.empty() || bytes->size() == input.size() / 4 * 3 - std::min<std::size_t>(fill, 2),
                   printable(input) + " -> " + std::to_string(bytes->size()) + " bytes");
        const std::string again = crypto::base64Encode(*bytes);
        // The texts themselves may differ: "QR==" has the form too, but its last bits carry no
        // data, so its byte encodes to "QQ==". Size and decoded bytes are compared instead.
        FUZZ_CHECK(again.size() == input.size() && crypto::base64Decode(again) == bytes,
                   printable(input) + " -> " + printable(again));
    }
    const auto fromHex = crypto::hexDecode(input);
    FUZZ_CHECK(fromHex.has_value() == isHexForm(input), printable(input));
    if (fromHex) {
        // Hex has no spare bits, so the text must come back exactly, apart from capitals: "4A"
        // returns as "4a".
        std::string lower(input);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(c >= 'A' && c <= 'F' ? c + 32 : c); });
        FUZZ_CHECK(crypto::hexEncode(*fromHex) == lower, printable(input));
    }
}

// The input: a key length byte, the key (1 to 72 bytes), then the bytes to
// decipher (a vector and blocks) and to encipher under that vector.
void cipher(std::string_view input)
{
    FuzzInput in(input);
    // The remainder plus one keeps the length from 1 to MAX_KEY_SIZE, so the key is never empty.
    const std::size_t keySize = in.byte() % crypto::Blowfish::MAX_KEY_SIZE + 1;
    std::string key;
    for (std::size_t i = 0; i < keySize; ++i) key += char(in.byte());
    const std::string data(in.rest());
    const crypto::Blowfish bf(key);

    const auto plain = bf.decrypt(data);
    // The first 8 bytes are the vector, so 8 bytes alone are accepted and decipher to empty text.
    const bool wholeBlocks = data.size() >= 8 && data.size() % 8 == 0;
    FUZZ_CHECK(plain.has_value() == wholeBlocks, std::to_string(data.size()) + " bytes");
    // The added zeros fill up a short vector: 3 bytes of data are followed by 5 zeros.
    const std::string vector = data.substr(0, std::min<std::size_t>(8, data.size())) + std::string(8, '\0');
    const std::string iv = vector.substr(0, 8);
    if (plain) {
        FUZZ_CHECK(plain->size() == data.size() - 8, std::to_string(plain->size()));
        FUZZ_CHECK(bf.encryptCbc(*plain, iv) == data.substr(8), "deciphered text enciphers to other blocks");
    }

    // Enciphered under the vector, the bytes come back zero-filled.
    const std::string sealed = bf.encryptCbc(data, iv);
    // The size is rounded up to whole blocks: 1 byte gives 8, and 8 bytes stay 8 with no extra
    // block.
    FUZZ_CHECK(sealed.size() == (data.size() + 7) / 8 * 8, std::to_string(sealed.size()));
    const auto opened = bf.decryptCbc(sealed, iv);
    FUZZ_CHECK(opened && opened->size() == sealed.size() && opened->substr(0, data.size()) == data
                   && opened->find_first_not_of('\0', data.size()) == std::string::npos,
               "enciphered bytes do not come back");
    const auto withVector = bf.decrypt(iv + sealed);
    FUZZ_CHECK(withVector == opened, "vector in front deciphers differently");
    std::string stripped = data;
    // Zeros that ended the data can't be told from the fill and are lost with it, so the expected
    // text is stripped too. For empty or all-zero data npos + 1 wraps to 0 and everything is
    // erased.
    stripped.erase(stripped.find_last_not_of('\0') + 1);
    FUZZ_CHECK(crypto::stripZeroFill(*opened) == stripped, "zero fill not stripped");
}

} // namespace fuzzing

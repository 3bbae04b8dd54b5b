/*
 * Holds the UTF-8 decoder to the behaviour of QString::fromUtf8. Each byte string is decoded
 * twice, once by calling decodeUtf8 in a loop and once by Qt, and the two lists of code points
 * must be equal. A table covers the known borders, and a random run looks for combinations that
 * the table lacks.
 */
#include "platform/sql/Utf8Decode.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace platform::sql::detail;

namespace {

// The code points of `bytes` as our decoder reads them.
std::vector<uint> decoded(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    std::vector<uint> result;
    // The mark is skipped once, before the loop, so a second or later one is decoded as an
    // ordinary character.
    for (p = skipByteOrderMark(p, end); p < end;) {
        const CodePoint c = decodeUtf8(p, end);
        // A length of 0 would leave p standing still, and one larger than the rest would carry it
        // past end.
        EXPECT_GE(c.length, 1u);
        EXPECT_LE(c.length, static_cast<std::uint32_t>(end - p));
        result.push_back(c.value);
        p += c.length;
    }
    return result;
}

std::vector<uint> decodedByQt(const std::string& bytes)
{
    // The size is passed so that NUL bytes inside the string count. toUcs4() joins surrogate
    // pairs, giving one value per code point as decoded() does.
    const auto list = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUcs4();
    return {list.begin(), list.end()};
}

TEST(Utf8DecodeTest, ReadsAsQStringDoes)
{
    const std::string cases[] = {
        "",
        "plain ASCII",
        "Größe ẞ 😀 €",
        "\x80",                 // a lone continuation byte
        "\xC0\x80",             // overlong
        "\xC1\xBF",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",         // overlong three-byte
        "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",     // overlong four-byte
        "\xED\xA0\x80",         // surrogates
        "\xED\xBF\xBF",
        "\xED\x9F\xBF",         // U+D7FF, just below them
        "\xF4\x8F\xBF\xBF",     // U+10FFFF
        "\xF4\x90\x80\x80",     // above it
        "\xF5\x80\x80\x80",
        "\xFE\xFF",
        "\xC3",                 // cut off
        "a\xE2\x82",
        "\xF0\x9F\x98",
        "\xE2\x82x",
        "\xF0\x9F\x98x",
        "\xE2x\x82",
        "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90", // non-characters
        "\xEF\xBB\xBF" "abc",   // a byte order mark first is dropped
        "\xEF\xBB\xBF\xEF\xBB\xBF",
        "a\xEF\xBB\xBF",
        "\xEF\xBB",
        std::string("\0\0", 2),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(decoded(c), decodedByQt(c));
    }
}

TEST(Utf8DecodeTest, RandomBytesReadAsQStringDoes)
{
    // Byte strings made mostly of lead and continuation bytes, so that most
    // sequences are near misses.
    std::mt19937 random(20240611);
    // Many of these values sit on borders: after 0xED, for example, 0x9F still gives a character,
    // while 0xA0 would begin a surrogate.
    const unsigned char interesting[] = {0x00, 'a', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBF,
                                         0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::uniform_int_distribution<std::size_t> length(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(interesting) - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes(length(random), '\0');
        // About one byte in four comes from the full range, the others from the table above.
        for (char& b : bytes)
            b = static_cast<char>(random() % 4 == 0 ? anyByte(random) : interesting[pick(random)]);
        const auto ours = decoded(bytes);
        const auto qt = decodedByQt(bytes);
        // Stops at the first difference, which is printed in hex because the bytes may not be
        // readable text.
        if (ours != qt) {
            ADD_FAILURE() << "differs for " << QByteArray::fromStdString(bytes).toHex(' ').toStdString();
            break;
        }
    }
}

} // namespace

/*
 * Checks the Base64 and hex codecs and the SHA-1 digest against fixed pairs of input and output.
 * The valid values go through both directions, so an encoder and a decoder that share a mistake
 * still fail against the literal text. The refusal cases pin the decoders as strict: malformed
 * text gives nullopt, not a partial result, while empty text is valid and gives an empty string.
 */
#include "platform/crypto/Codec.h"
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::crypto;

namespace {

TEST(CodecTest, Base64)
{
    // RFC 4648's examples, and bytes that use "+" and "/".
    const struct {
        // A std::string with its own length, as one case consists of zero bytes.
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
        {"Größe", "R3LDtsOfZQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes);
    }
    // No line breaks, however long.
    const std::string many(1000, 'x');
    const std::string text = base64Encode(many);
    // 1000 bytes make 334 groups of three, the last one padded, and 334 * 4 = 1336.
    EXPECT_EQ(text.size(), 1336u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(base64Decode(text), many);
}

TEST(CodecTest, Base64RefusesMalformedText)
{
    for (const char* text : {"Zg", "Zg=", "Zm9", "Z===", "====", "=Zg=", "Zg==Zg==", "Zm9v!A==", "Zm 9v", "Zm9v\n",
                             " Zm9v", "Zm9v====", "Zm9-", "Zm9_", "Zm=v"}) {
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
    }
    // The explicit length keeps the zero byte inside the text; a plain literal would end after
    // "Zm" and fail for its length instead.
    EXPECT_EQ(base64Decode(std::string("Zm\0v", 4)), std::nullopt);
}

TEST(CodecTest, Hex)
{
    EXPECT_EQ(hexEncode(""), "");
    EXPECT_EQ(hexEncode(std::string("\x00\x01\xab\xff", 4)), "0001abff");
    EXPECT_EQ(hexDecode("0001abff"), std::string("\x00\x01\xab\xff", 4));
    EXPECT_EQ(hexDecode("0001ABFF"), std::string("\x00\x01\xab\xff", 4));
    EXPECT_EQ(hexDecode(""), std::string());
    // "0x12" has an even length, so it is the "x" that must be refused.
    for (const char* text : {"0", "abc", "zz", "0x12", " 12", "12 ", "1g", "12:34"})
        EXPECT_EQ(hexDecode(text), std::nullopt) << text;
}

TEST(CodecTest, Sha1AsLowerCaseHex)
{
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // The message shows 20 bytes at most, since one input is a million long.
    for (const auto& c : cases) EXPECT_EQ(sha1Hex(c.bytes), c.digest) << c.bytes.substr(0, 20);
}

} // namespace

/*
 * Enciphers texts and deciphers them again, checking the length and form of the Base64 as well as
 * the text that comes back. A cipher text is an 8-byte vector followed by the text filled with
 * zero bytes to whole blocks, and that layout explains the expected lengths and the loss of
 * anything after a zero byte. Input that can't be deciphered, and an empty key, give an empty
 * string and not an error.
 */
#include "crypt/Blowfish.h"

#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Codec.h"

#include <gtest/gtest.h>

#include <string>

using cipher::Blowfish;
namespace pc = platform::crypto;

namespace {

// 32 bytes, well below the 56 and 72 byte marks that the key length test looks at.
const std::string KEY = "0123456789abcdefghijklmnopqrstuv";

// The length is that of the Base64 text, vector included.
struct LengthCase {
    std::string plain;
    std::size_t base64Length;
};

class BlowfishLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(BlowfishLengthTest, FillsToTheNextBlockOnlyAndRoundTrips)
{
    const auto& c = GetParam();
    const std::string cipherText = Blowfish::encrypt(c.plain, KEY);
    EXPECT_EQ(cipherText.size(), c.base64Length);
    EXPECT_EQ(cipherText.find('\n'), std::string::npos);
    EXPECT_TRUE(pc::base64Decode(cipherText).has_value()) << "standard Base64";
    EXPECT_EQ(Blowfish::decrypt(cipherText, KEY), c.plain);
}

// Lengths follow from 8 bytes of vector plus the filled text, at 4 characters for every 3 bytes
// begun. An empty text is 8 bytes, so 12 characters; 17 bytes fill up to 24, and 32 bytes in all
// give 44. Eight bytes take no extra block, so they are as long as seven.
INSTANTIATE_TEST_SUITE_P(Lengths, BlowfishLengthTest,
                         testing::Values(LengthCase{"", 12}, LengthCase{"1234567", 24}, LengthCase{"12345678", 24},
                                         LengthCase{std::string(16, 'x'), 32}, LengthCase{std::string(17, 'x'), 44},
                                         // "ü" is two bytes: 7 bytes in all, one block; 8 bytes with one more.
                                         LengthCase{"abcdeü", 24}, LengthCase{"abcdefü", 24},
                                         LengthCase{"abcdefgü", 32}));

// Equal texts under one key must still differ when enciphered, while both lead back to the same
// text.
TEST(BlowfishTest, EveryMessageDrawsItsOwnVector)
{
    const std::string a = Blowfish::encrypt(R"({"method":"/login/"})", KEY);
    const std::string b = Blowfish::encrypt(R"({"method":"/login/"})", KEY);
    EXPECT_NE(a, b);
    EXPECT_EQ(Blowfish::decrypt(a, KEY), Blowfish::decrypt(b, KEY));
}

TEST(BlowfishTest, KeysOverFiftySixBytesAreUsedWholeUpToSeventyTwo)
{
    const std::string personal(64, 'k');
    // Equal to the other key in its first 56 bytes, so a cipher that cut keys there would read the
    // text with either.
    const std::string differsAfter56 = std::string(56, 'k') + std::string(8, 'z');
    const std::string text = R"({"code":"000000"})";

    const std::string cipherText = Blowfish::encrypt(text, personal);
    EXPECT_EQ(Blowfish::decrypt(cipherText, personal), text);
    // Bytes 57 to 64 take part in the schedule.
    EXPECT_NE(Blowfish::decrypt(cipherText, differsAfter56), text);
    // The same bytes as the platform cipher under the whole key.
    const auto raw = pc::Blowfish(personal).decrypt(*pc::base64Decode(cipherText));
    // Stops before the optional is dereferenced.
    ASSERT_TRUE(raw);
    EXPECT_EQ(pc::stripZeroFill(*raw), text);

    // Beyond 72 bytes nothing more is used: the key is cut.
    const std::string longKey = std::string(72, 'q') + "tail beyond the schedule";
    const std::string fromLong = Blowfish::encrypt(text, longKey);
    // The cut key and the long one must both work, since only the first 72 bytes count.
    EXPECT_EQ(Blowfish::decrypt(fromLong, std::string(72, 'q')), text);
    EXPECT_EQ(Blowfish::decrypt(fromLong, longKey), text);
}

// The good cipher text has 24 bytes: the vector and two blocks. Taking 3 off leaves 21, which is
// no whole number of blocks. The line break case has valid characters otherwise, so it shows that
// breaks are not skipped.
TEST(BlowfishTest, UnreadableCipherTextsDecipherToNothing)
{
    const std::string good = Blowfish::encrypt("sixteen bytes!!!", KEY);
    const std::string goodBytes = *pc::base64Decode(good);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not Base64", "this is not base64!"},
        {"Base64 with a line break", good.substr(0, 12) + "\n" + good.substr(12)},
        {"fewer than 8 bytes", pc::base64Encode("abcde")},
        {"a broken last block", pc::base64Encode(goodBytes.substr(0, goodBytes.size() - 3))},
        {"empty", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Blowfish::decrypt(c.text, KEY), "") << c.name;
}

TEST(BlowfishTest, TheVectorAloneIsAnEmptyText)
{
    EXPECT_EQ(Blowfish::decrypt(pc::base64Encode("12345678"), KEY), "");
}

// The fill is zero bytes and its length isn't stored, so a zero inside the text looks like the
// start of the fill. The explicit length 5 is needed to get the zero byte into the string at all.
TEST(BlowfishTest, PlainBytesEndAtTheirFirstZeroByteOrComeBackWhole)
{
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(Blowfish::decrypt(Blowfish::encrypt(withZero, KEY), KEY), "ab");
    const std::string fullBlock = "12345678";
    EXPECT_EQ(Blowfish::decrypt(Blowfish::encrypt(fullBlock, KEY), KEY), fullBlock);
}

TEST(BlowfishTest, AWrongKeyGivesOtherBytesNotAnError)
{
    const std::string text = R"({"code":"000000","response":{}})";
    const std::string cipherText = Blowfish::encrypt(text, KEY);
    EXPECT_NE(Blowfish::decrypt(cipherText, "another key of the same length!!"), text);
}

// Both directions return an empty string, even when the cipher text itself was made with a proper
// key.
TEST(BlowfishTest, AnEmptyKeyEnciphersNothing)
{
    EXPECT_EQ(Blowfish::encrypt("secret", ""), "");
    EXPECT_EQ(Blowfish::decrypt(Blowfish::encrypt("secret", KEY), ""), "");
}

} // namespace

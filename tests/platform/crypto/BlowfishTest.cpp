/*
 * Checks the Blowfish cipher in CBC mode against published vectors and by round trips. encryptCbc
 * and decryptCbc take the vector as an argument, while encrypt puts a fresh eight-byte vector in
 * front of its output and decrypt reads it back from there. Short final blocks are filled with
 * zero bytes, which decryption leaves in place and stripZeroFill removes. The remaining tests
 * cover key lengths up to 72 bytes, refused input and a wrong key.
 */
#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using platform::crypto::Blowfish;
using platform::crypto::hexDecode;
using platform::crypto::hexEncode;
using platform::crypto::stripZeroFill;

namespace {

// Turns a hex literal into raw bytes, zero bytes included. A typo in a table throws, so it can't
// slip through as a shorter or empty key.
std::string bytes(const char* hex)
{
    auto decoded = hexDecode(hex);
    if (!decoded) throw std::invalid_argument(std::string("bad hex in test: ") + hex);
    return *decoded;
}

// CBC combines the first block with the vector by XOR, so zeros leave that block as it is. The
// count constructor is needed because a literal would end at its first zero byte.
const std::string zeroVector(8, '\0');

// Eric Young's published Blowfish vectors: key, plain block, cipher block.
struct EcbVector {
    // Each field is 16 hex digits, one block of 8 bytes. The digits are lower case because the
    // output of hexEncode is compared with them as text.
    const char* key;
    const char* plain;
    const char* cipher;
};
const EcbVector ecbVectors[] = {
    {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
    {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
    {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
    {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
    {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
    {"1111111111111111", "0123456789abcdef", "7d0cc630afda1ec7"},
    {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
    {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
    {"0131d9619dc1376e", "5cd54ca83def57da", "b1b8cc0b250f09a0"},
    {"07a1133e4a0b2686", "0248d43806f67172", "1730e5778bea1da4"},
    {"3849674c2602319e", "51454b582ddf440a", "a25e7856cf2651eb"},
    {"04b915ba43feb5b6", "42fd443059577fa2", "353882b109ce8f1a"},
    {"0113b970fd34f2ce", "059b5e0851cf143a", "48f4d0884c379918"},
    {"0170f175468fb5e6", "0756d8e0774761d2", "432193b78951fc98"},
    {"43297fad38e373fe", "762514b829bf486a", "13f04154d69d1ae5"},
    {"07a7137045da2a16", "3bdd119049372802", "2eedda93ffd39c79"},
    {"04689104c2fd3b2f", "26955f6835af609a", "d887e0393c2da6e3"},
    {"37d06bb516cb7546", "164d5e404f275232", "5f99d04f5b163969"},
    {"1f08260d1ac2465e", "6b056e18759f5cca", "4a057a3b24d3977b"},
    {"584023641aba6176", "004bd6ef09176062", "452031c1e4fada8e"},
    {"025816164629b007", "480d39006ee762f2", "7555ae39f59b87bd"},
    {"49793ebc79b3258f", "437540c8698f3cfa", "53c55f9cb49fc019"},
    {"4fb05e1515ab73a7", "072d43a077075292", "7a8e7bfa937e89a3"},
    {"49e95d6d4ca229bf", "02fe55778117f12a", "cf9c5d7a4986adb5"},
    {"018310dc409b26d6", "1d9d5c5018f728c2", "d1abb290658bc778"},
    {"1c587f1c13924fef", "305532286d6f295a", "55cb3774d13ef201"},
    {"0101010101010101", "0123456789abcdef", "fa34ec4847b268b2"},
    {"1f1f1f1f0e0e0e0e", "0123456789abcdef", "a790795108ea3cae"},
    {"e0fee0fef1fef1fe", "0123456789abcdef", "c39e072d9fac631d"},
    {"0000000000000000", "ffffffffffffffff", "014933e0cdaff6e4"},
    {"ffffffffffffffff", "0000000000000000", "f21e9a77b71c49bc"},
    {"0123456789abcdef", "0000000000000000", "245946885754369a"},
    {"fedcba9876543210", "ffffffffffffffff", "6b5c5a9c5d9e0a5a"},
};

TEST(BlowfishTest, PublishedBlockVectors)
{
    for (const auto& v : ecbVectors) {
        SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
        const Blowfish cipher(bytes(v.key));
        // One block under a zero vector is the plain block cipher.
        EXPECT_EQ(hexEncode(cipher.encryptCbc(bytes(v.plain), zeroVector)), v.cipher);
        // A refused decryption makes value() throw, which fails the test.
        EXPECT_EQ(hexEncode(cipher.decryptCbc(bytes(v.cipher), zeroVector).value()), v.plain);
    }
}

TEST(BlowfishTest, PublishedVariableKeyLengthVectors)
{
    // Key prefixes of 1 to 24 bytes of one key, all enciphering one block.
    const std::string key = bytes("f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677");
    const std::string plain = bytes("fedcba9876543210");
    // The entry at index length - 1 belongs to the key prefix of that length: the first is for the
    // single byte f0, the last for all 24 bytes.
    const char* ciphers[] = {
        "f9ad597c49db005e", "e91d21c1d961a6d6", "e9c2b70a1bc65cf3", "be1e639408640f05", "b39e44481bdb1e6e",
        "9457aa83b1928c0d", "8bb77032f960629d", "e87a244e2cc85e82", "15750e7a4f4ec577", "122ba70b3ab64ae0",
        "3a833c9affc537f6", "9409da87a90f6bf2", "884f80625060b8b4", "1f85031c19e11968", "79d9373a714ca34f",
        "93142887ee3be15c", "03429e838ce2d14b", "a4299e27469ff67b", "afd5aed1c1bc96a8", "10851c0e3858da9f",
        "e6f51ed79b9db21f", "64a6e14afd36b46f", "80c7d7d45a5479ad", "05044b62fa52d080",
    };
    for (std::size_t length = 1; length <= 24; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(hexEncode(Blowfish(key.substr(0, length)).encryptCbc(plain, zeroVector)), ciphers[length - 1]);
    }
}

TEST(BlowfishTest, PublishedCbcVector)
{
    const Blowfish cipher(bytes("0123456789abcdeff0e1d2c3b4a59687"));
    const std::string vector = bytes("fedcba9876543210");
    // 28 characters, zero-filled to four blocks.
    const std::string plain = "7654321 Now is the time for ";
    const std::string expected = "6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc";
    EXPECT_EQ(hexEncode(cipher.encryptCbc(plain, vector)), expected);
    // The last block holds just "for " and four bytes of fill. Decryption can't know the original
    // length, so the fill comes back with the text.
    EXPECT_EQ(cipher.decryptCbc(bytes(expected.c_str()), vector), plain + std::string(4, '\0'));

    // The same with the vector in front, as a peer sends it.
    EXPECT_EQ(cipher.decrypt(vector + bytes(expected.c_str())), plain + std::string(4, '\0'));
}

TEST(BlowfishTest, RoundTripsWithKeysUpTo72Bytes)
{
    // Lengths on both sides of the block borders at 8 and 16, the empty text, multi-byte
    // characters, and a zero byte inside the text that must survive.
    const std::string plains[] = {"", "x", "1234567", "12345678", "123456789", std::string(16, 'a'),
                                  std::string(17, 'a'), "{\"method\":\"/login/\",\"name\":\"Jürgen Größ\"}",
                                  std::string("a\0b", 3)};
    for (std::size_t keyLength : {1u, 32u, 56u, 57u, 72u}) {
        std::string key;
        // Gives printable characters from '!' to 'z', starting '!', '(', '/'. Since 7 and 90 share
        // no factor, no value repeats within 72 bytes, so mixed-up key positions can't cancel out.
        for (std::size_t i = 0; i < keyLength; ++i) key += static_cast<char>('!' + (i * 7) % 90);
        const Blowfish cipher(key);
        for (const auto& plain : plains) {
            SCOPED_TRACE("key " + std::to_string(keyLength) + " plain " + std::to_string(plain.size()));
            // Rounds up to whole blocks: 0 characters need 0 blocks, 8 need 1 and 9 need 2. With
            // the vector in front, 9 characters are sent as 24 bytes, and the empty text as the 8
            // bytes of the vector alone.
            const std::size_t blocks = (plain.size() + 7) / 8;
            const std::string sent = cipher.encrypt(plain);
            EXPECT_EQ(sent.size(), 8 + 8 * blocks);
            const auto back = cipher.decrypt(sent);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(*back, plain + std::string(8 * blocks - plain.size(), '\0'));
            // A text that itself ends in a zero byte can't be told from its fill, so stripping
            // restores just those that end otherwise.
            if (plain.empty() || plain.back() != '\0') {
                EXPECT_EQ(stripZeroFill(*back), plain);
            }
        }
    }
}

TEST(BlowfishTest, EveryKeyByteUpTo72Counts)
{
    // The schedule takes the key bytes cyclically over 72 bytes, so a key and
    // that key repeated to 72 bytes are the same key...
    const std::string plain = "block of sixteen";
    const std::string vector = "vector!!";
    const std::string shortKey = "abc";
    std::string repeated;
    while (repeated.size() < 72) repeated += shortKey;
    // Three divides 72, so the loop already stops at exactly 72 bytes. The cut matters once the
    // short key has a length such as 5, where the loop would end at 75.
    repeated.resize(72);
    EXPECT_EQ(Blowfish(repeated).encryptCbc(plain, vector), Blowfish(shortKey).encryptCbc(plain, vector));

    // ...and a change in the 57th or in the 72nd byte changes the cipher:
    // nothing is cut at 56 bytes.
    for (std::size_t at : {56u, 71u}) {
        std::string changed = repeated;
        // Flips the lowest bit; at both positions this turns a 'c' into a 'b'.
        changed[at] ^= 0x01;
        EXPECT_NE(Blowfish(changed).encryptCbc(plain, vector), Blowfish(repeated).encryptCbc(plain, vector)) << at;
    }
    // 56 is not a multiple of 3, so the prefix wraps out of step: its 57th scheduled byte is 'a'
    // again, where the full key has 'c'. A prefix of 57 bytes would be the same key as the full
    // one and fail this check.
    EXPECT_NE(Blowfish(repeated).encryptCbc(plain, vector), Blowfish(repeated.substr(0, 56)).encryptCbc(plain, vector));
}

TEST(BlowfishTest, FreshVectorForEveryMessage)
{
    const Blowfish cipher("0123456789abcdef0123456789abcdef");
    // Sets drop duplicates, so a size of 16 means that no vector and no ciphertext came up twice.
    std::set<std::string> vectors, ciphers;
    for (int i = 0; i < 16; ++i) {
        const std::string sent = cipher.encrypt("the same protected text");
        vectors.insert(sent.substr(0, 8));
        ciphers.insert(sent.substr(8));
    }
    EXPECT_EQ(vectors.size(), 16u);
    EXPECT_EQ(ciphers.size(), 16u);
}

TEST(BlowfishTest, RefusesWhatItCannotUse)
{
    // Keys and vectors of unusable length are the caller's mistake and throw. Ciphertext of a
    // wrong length is treated as bad data and gives an empty optional instead, so callers have to
    // handle both.
    EXPECT_THROW(Blowfish(""), std::invalid_argument);
    EXPECT_THROW(Blowfish(std::string(73, 'k')), std::invalid_argument);
    EXPECT_NO_THROW(Blowfish(std::string(72, 'k')));

    const Blowfish cipher("key");
    EXPECT_THROW(cipher.encryptCbc("x", "short"), std::invalid_argument);
    EXPECT_THROW(cipher.decryptCbc("12345678", "nine bytes"), std::invalid_argument);
    // Not a vector followed by whole blocks.
    for (std::size_t size : {0u, 7u, 9u, 15u, 17u})
        EXPECT_EQ(cipher.decrypt(std::string(size, 'c')), std::nullopt) << size;
    EXPECT_EQ(cipher.decrypt(std::string(8, 'v')), std::string()) << "a vector alone is the empty text";
    // Twelve bytes are one block and a half, which is refused as a whole; the complete first block
    // is not returned.
    EXPECT_EQ(cipher.decryptCbc(std::string(12, 'c'), zeroVector), std::nullopt);
}

TEST(BlowfishTest, WrongKeyGivesOtherBytesNotAnError)
{
    const std::string sent = Blowfish("right key").encrypt("{\"code\":\"000000\"}");
    const auto back = Blowfish("wrong key").decrypt(sent);
    // Decryption checks the length and not the content, so a wrong key still yields whole blocks.
    // Callers must judge by the text itself whether the key was right.
    ASSERT_TRUE(back.has_value());
    EXPECT_NE(stripZeroFill(*back), "{\"code\":\"000000\"}");
}

TEST(BlowfishTest, StripsOnlyTheTrailingZeroBytes)
{
    // The explicit lengths keep the zero bytes in the strings; built from the bare literal, they
    // would end at the first one.
    EXPECT_EQ(stripZeroFill(std::string("abc\0\0\0\0\0", 8)), "abc");
    EXPECT_EQ(stripZeroFill(std::string("a\0c\0", 4)), std::string("a\0c", 3));
    // A text made up of zero bytes alone can't be distinguished from fill and comes back empty.
    EXPECT_EQ(stripZeroFill(std::string(8, '\0')), "");
    EXPECT_EQ(stripZeroFill("12345678"), "12345678");
    EXPECT_EQ(stripZeroFill(""), "");
}

} // namespace

/*
 * Covers the two ends of an exchange: a request body with a clear part "rq" and an enciphered part
 * "c", and a reply with a clear part "rs" and its own "c". Replies are built by two small
 * functions, one sealing a value under a key and one wrapping both parts in JSON, and then read
 * back by the reply class. Whatever can't be read must leave an empty object in its place, without
 * losing a clear part that was readable.
 */
#include "crypt/Blowfish.h"
#include "crypt/CryptedRequestData.h"
#include "crypt/CryptedResponseData.h"

#include "platform/crypto/Codec.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <string>

using cipher::Blowfish;
using cipher::CryptedRequestData;
using cipher::CryptedResponseData;
using platform::Value;

namespace {

const std::string KEY = "0123456789abcdefghijklmnopqrstuv";
// The same characters in reverse order, so it has the same length and only the content of the key
// is wrong.
const std::string OTHER_KEY = "vutsrqponmlkjihgfedcba9876543210";

// A null argument leaves its key out altogether, which is how the cases with a missing part are
// made.
std::string body(const Value& rs, const Value& c)
{
    Value reply = Value::object();
    if (!rs.is_null()) reply["rs"] = rs;
    if (!c.is_null()) reply["c"] = c;
    return platform::toJson(reply);
}

// Gives the text that stands under "c" in a reply; the key can be swapped to make one the reader
// can't open.
std::string sealed(const Value& protectedReply, const std::string& key = KEY)
{
    return Blowfish::encrypt(platform::toJson(protectedReply), key);
}

TEST(CryptedRequestDataTest, CarriesTheAppInTheClearAndTheProtectedPartUnderItsKey)
{
    testsupport::FakeRuntime runtime;
    runtime.setApplication("app.kol.test", "2.5.1");
    CryptedRequestData request;
    EXPECT_EQ(request.publicVars, (Value{{"app", "app.kol.test"}, {"version", "2.5.1"}}));
    EXPECT_EQ(request.key, "") << "no application object, so no configured key";
    // Starts as an empty object, not as null.
    EXPECT_EQ(request.protectedVars, Value::object());

    request.key = KEY;
    request.publicVars["country"] = "de";
    // The umlaut checks that text beyond ASCII survives the JSON and the cipher, and the "!" makes
    // the later search for the password reliable.
    request.protectedVars = Value{{"method", "/login/"}, {"parameters", {{"user", "jürgen"}, {"password", "pass!word"}}}};
    const std::string first = request.toString();
    const auto parsed = platform::parseJson(first);
    ASSERT_TRUE(parsed && parsed->is_object());
    EXPECT_EQ(parsed->size(), 2u);
    // The public part is readable without the key, including the country added after construction.
    EXPECT_EQ((*parsed)["rq"], request.publicVars);
    ASSERT_TRUE((*parsed)["c"].is_string());
    EXPECT_EQ(platform::parseJson(Blowfish::decrypt((*parsed)["c"].get<std::string>(), KEY)), request.protectedVars);
    // The password is nowhere in the clear ("!" stands in no Base64 text, so
    // the cipher text cannot hold it by chance).
    EXPECT_EQ(first.find("pass!word"), std::string::npos);

    // Each body is enciphered afresh.
    const auto second = platform::parseJson(request.toString());
    // The content is unchanged, so the difference comes from the new vector drawn for each call.
    EXPECT_NE((*second)["c"], (*parsed)["c"]);
}

// The name also becomes the gtest case name, so it may hold only letters, digits and underscores.
struct ReplyCase {
    const char* name;
    std::string text;
    Value publicVars;
    Value protectedVars;
};

class CryptedResponseDataTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(CryptedResponseDataTest, ReadsWhatItCanAndKeepsIt)
{
    const auto& c = GetParam();
    const CryptedResponseData reply(c.text, KEY);
    EXPECT_EQ(reply.publicVars, c.publicVars);
    EXPECT_EQ(reply.protectedVars, c.protectedVars);
}

// Must come before the list of cases, as globals in one file are initialised in order and the
// cases copy these values.
const Value RS = Value{{"server", "local"}};
const Value OK = Value{{"code", "000000"}, {"response", {{"entries", Value::array()}}}};
// The JSON is longer than 8 bytes and fits in 16, so with the vector this is 24 bytes. The first
// 13 of them are the vector and 5 bytes of a broken block.
const std::string TWO_BLOCKS = *platform::crypto::base64Decode(sealed(Value{{"code", "1"}}));

// A "c" that is no string is taken over unchanged, even a plain number. One that is a string has
// to pass Base64, the block length, the cipher and the JSON parser, and a failure at any of these
// steps empties only the protected part. Nesting too deep in the reply itself empties both parts,
// while inside the cipher text it costs only "c". Brackets within a string are not nesting.
INSTANTIATE_TEST_SUITE_P(
    Replies, CryptedResponseDataTest,
    testing::Values(
        ReplyCase{"Deciphered", body(RS, sealed(OK)), RS, OK},
        ReplyCase{"ClearObjectTakenAsItIs", body(RS, OK), RS, OK},
        ReplyCase{"ClearNumberTakenAsItIs", body(RS, 7), RS, 7},
        ReplyCase{"WrongKeyKeepsRs", body(RS, sealed(OK, OTHER_KEY)), RS, Value::object()},
        ReplyCase{"NotBase64KeepsRs", body(RS, "not*base64"), RS, Value::object()},
        ReplyCase{"FewerThanEightBytes", body(RS, platform::crypto::base64Encode("12345")), RS, Value::object()},
        ReplyCase{"BrokenLastBlock", body(RS, platform::crypto::base64Encode(TWO_BLOCKS.substr(0, 13))), RS,
                  Value::object()},
        ReplyCase{"DeciphersToNoJson", body(RS, Blowfish::encrypt("{half", KEY)), RS, Value::object()},
        ReplyCase{"RsWithoutC", body(RS, Value()), RS, Value::object()},
        ReplyCase{"NeitherPart", "{}", Value::object(), Value::object()},
        ReplyCase{"NotJson", "<html>502</html>", Value::object(), Value::object()},
        ReplyCase{"NoObject", R"(["rs","c"])", Value::object(), Value::object()},
        ReplyCase{"Empty", "", Value::object(), Value::object()},
        // Nesting beyond the limit is unreadable: copying such a value would
        // exhaust the stack.
        ReplyCase{"TooDeep", "{\"rs\":{},\"c\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
                  Value::object(), Value::object()},
        ReplyCase{"DeciphersTooDeep", body(RS, Blowfish::encrypt(std::string(100, '[') + std::string(100, ']'), KEY)),
                  RS, Value::object()},
        ReplyCase{"BracketsInTextsDoNotCount", body(RS, Value{{"code", std::string(100, '[')}}), RS,
                  Value{{"code", std::string(100, '[')}}}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(CryptedResponseDataKeyTest, WithoutAKeyTheConfiguredOneIsUsed)
{
    // No application object: no configured key, so a cipher text stays unread.
    const CryptedResponseData none(body(RS, sealed(OK)));
    // Leaving the key out must not raise an error, only leave the protected part empty.
    EXPECT_EQ(none.protectedVars, Value::object());
    // An empty key behaves like one left out, and the clear part is still read.
    const CryptedResponseData empty(body(RS, sealed(OK)), std::string());
    EXPECT_EQ(empty.protectedVars, Value::object());
    EXPECT_EQ(empty.publicVars, RS);
}

} // namespace

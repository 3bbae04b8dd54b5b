/*
 * Checks parseJson, toJson and member on ordered JSON values. The first tests pin down member
 * order, number kinds, null and refused text. The later ones build texts with small generators, or
 * read them from the fuzz seeds, and run each through both parseJson and a reference parser: the
 * two must agree on acceptance and, where they accept, on the value.
 */
#include "platform/core/Value.h"

#include "support/SameValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

TEST(Value, KeepsMemberOrderIntegersAndNull)
{
    auto v = parseJson(R"({"z":1,"a":2.0,"m":null})");
    ASSERT_TRUE(v);
    std::string keys;
    // Joining the keys in iteration order exposes any sorting: a sorted object would give "amz".
    for (auto it = v->begin(); it != v->end(); ++it) keys += it.key();
    EXPECT_EQ(keys, "zam");
    EXPECT_TRUE((*v)["z"].is_number_integer());
    EXPECT_TRUE((*v)["a"].is_number_float());
    EXPECT_TRUE(member(*v, "m").is_null());
    // member() answers null for the stored null, so contains() is what tells a null member from an
    // absent one.
    EXPECT_TRUE(v->contains("m"));
    EXPECT_FALSE(v->contains("absent"));
    EXPECT_EQ(toJson(*v), R"({"z":1,"a":2.0,"m":null})");
}

TEST(Value, NaNIsNeverWritten)
{
    // JSON has no literal for NaN or infinity, so both come out as null and the text stays
    // parseable.
    Value v = Value::object();
    v["n"] = std::nan("");
    v["i"] = INFINITY;
    EXPECT_EQ(toJson(v), R"({"n":null,"i":null})");
}

TEST(Value, InvalidTextGivesNone)
{
    EXPECT_FALSE(parseJson("{\"a\":"));
    EXPECT_FALSE(parseJson(""));
    EXPECT_TRUE(parseJson("[]"));
}

TEST(Value, MemberOfANonObjectIsNull)
{
    EXPECT_TRUE(member(Value::array(), "x").is_null());
    EXPECT_TRUE(member(Value(5), "x").is_null());
}

namespace {

// Writes keys in descending order and closes with "last", which also takes up the trailing comma.
// Every third number becomes a nested object: bigObject(4) gives
// {"k3":{"n":[3]},"k2":2,"k1":1,"k0":{"n":[0]},"last":true}.
std::string bigObject(int members, const std::string& repeated = {})
{
    std::string text = "{";
    for (int i = members; i-- > 0;) {
        text += "\"k" + std::to_string(i) + "\":" + (i % 3 ? std::to_string(i) : "{\"n\":[" + std::to_string(i) + "]}") + ",";
        // The extra member goes in right after the middle key. With 600 members "k599" has already
        // been written by then, whereas with 40 members "k3" is still to come, so the insert is
        // the first occurrence there and the regular member the last.
        if (!repeated.empty() && i == members / 2) text += repeated + ",";
    }
    text += "\"last\":true}";
    return text;
}

// Objects of objects of objects, every level growing past a few members.
std::string objectTree(int members, int depth)
{
    // The leaves are arrays, so a tree has members to the power of depth of them: objectTree(20,
    // 3) holds 8000 leaves under 421 objects.
    if (depth == 0) return "[\"leaf\"," + std::to_string(members) + "]";
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + objectTree(members, depth - 1);
    return text + "}";
}

std::string nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

// parseJson builds its values itself; every case must come out exactly as
// the library's own parser makes it, refusals included.
TEST(ValueParse, MatchesTheLibraryParser)
{
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // The scalars include the largest unsigned and the smallest signed 64-bit integer; the next
    // case goes one step past each, where the value turns into a real.
    const std::vector<Case> cases = {
        {"scalars", R"([null,true,false,0,-0,1,-1,18446744073709551615,-9223372036854775808,1.5,-0.0,1e300,"s"])", true},
        {"integer beyond int64 becomes a real", "[18446744073709551616,-9223372036854775809]", true},
        {"nested objects keep their order", R"({"z":{"y":{"x":[{"b":1,"a":2}]}},"a":[]})", true},
        {"repeated key, small object", R"({"a":1,"b":2,"a":{"c":3}})", true},
        {"repeated key inside a nested object", R"([{"x":[1],"y":0,"x":null}])", true},
        {"large object", bigObject(600), true},
        {"repeated key in a large object", bigObject(600, "\"k599\":\"again\""), true},
        {"repeated key past the index size", bigObject(40, "\"k3\":[1,2]") , true},
        {"repeated key equal to the last member", bigObject(20, "\"last\":false"), true},
        {"keys with escapes and NUL", R"({"a\u0000b":1,"a":2,"\u00e9":3,"\u00c3\u00a9":4})", true},
        {"empty containers", R"({"":{},"e":[]})", true},
        {"whitespace round the value", " \t\n{\"a\" : 1 }\r\n", true},
        {"deep nesting", nested(5000), true},
        {"objects of growing objects", objectTree(20, 3), true},
        {"empty text", "", false},
        {"truncated", "{\"a\":", false},
        {"trailing comma", "{\"a\":1,}", false},
        {"text after the value", "{} x", false},
        {"two values", "1 2", false},
        {"comment", "/* c */ {}", false},
        {"number overflow", "[1e400]", false},
        {"invalid UTF-8", "[\"\xff\"]", false},
        {"lone surrogate", R"(["\ud800"])", false},
        {"single quotes", "{'a':1}", false},
        {"unclosed deep nesting", std::string(3000, '['), false},
        {"error inside a large object", bigObject(100).substr(0, 500) + "}", false},
        {"NaN literal", "[NaN]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ours = parseJson(c.text);
        auto reference = testsupport::referenceParse(c.text);
        // The reference is held against the table first, so a wrong expectation is reported as
        // such and not as a fault of parseJson.
        ASSERT_EQ(reference.has_value(), c.accepted) << "the case's expectation is wrong";
        ASSERT_EQ(ours.has_value(), c.accepted);
        // Refused texts leave both optionals empty, so there is nothing to compare.
        if (ours) EXPECT_TRUE(testsupport::sameValue(*ours, *reference));
    }
}

// A repeated key keeps the place of its first occurrence and the value of
// its last, in small and in indexed objects alike.
TEST(ValueParse, RepeatedKeyTakesTheLastValueAtTheFirstPlace)
{
    // The distinct keys are "dup", "m1" up to members - 1, and "tail", which makes members + 1.
    // For 2 the text is {"dup":0,"m1":1,"dup":{"v":1},"tail":1,"dup":"end"} and the size 3.
    for (int members : {2, 15, 16, 17, 300}) {
        SCOPED_TRACE(members);
        std::string text = "{\"dup\":0";
        for (int i = 1; i < members; ++i) text += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
        // The key returns twice, as an object and then as a string, so replacing must cope with a
        // change of type. "tail" stands between them: were the last repeat appended instead of
        // merged, "tail" would no longer be the final member.
        text += ",\"dup\":{\"v\":1},\"tail\":1,\"dup\":\"end\"}";
        auto v = parseJson(text);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->size(), static_cast<std::size_t>(members) + 1);
        EXPECT_EQ(v->begin().key(), "dup");
        EXPECT_EQ(v->begin().value(), "end");
        auto last = v->end();
        --last;
        EXPECT_EQ(last.key(), "tail");
    }
}

// Every JSON seed of the fuzz targets parses as the library parses it.
TEST(ValueParse, FuzzSeedsMatchTheLibraryParser)
{
    const std::filesystem::path seeds = std::filesystem::path(KOL_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "seeds";
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(seeds)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode hands the parser the exact bytes, without newline translation.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        SCOPED_TRACE(entry.path().string());
        auto ours = parseJson(text);
        auto reference = testsupport::referenceParse(text);
        // A seed may well be invalid JSON; what counts is that both parsers give the same verdict.
        ASSERT_EQ(ours.has_value(), reference.has_value());
        if (ours) EXPECT_TRUE(testsupport::sameValue(*ours, *reference));
        ++read;
    }
    // An empty seed directory would otherwise pass without a single comparison.
    EXPECT_GT(read, 0) << "no seeds under " << seeds;
}

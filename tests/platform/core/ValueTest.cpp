#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

TEST(Value, KeepsMemberOrderIntegersAndNull)
{
    auto v = parseJson(R"({"z":1,"a":2.0,"m":null})");
    ASSERT_TRUE(v);
    std::string keys;
    for (auto it = v->begin(); it != v->end(); ++it) keys += it.key();
    EXPECT_EQ(keys, "zam");
    EXPECT_TRUE((*v)["z"].is_number_integer());
    EXPECT_TRUE((*v)["a"].is_number_float());
    EXPECT_TRUE(member(*v, "m").is_null());
    EXPECT_TRUE(v->contains("m"));
    EXPECT_FALSE(v->contains("absent"));
    EXPECT_EQ(toJson(*v), R"({"z":1,"a":2.0,"m":null})");
}

TEST(Value, NaNIsNeverWritten)
{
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

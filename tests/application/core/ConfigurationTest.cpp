/*
 * Builds configurations from run-configuration JSON and checks how the version, the debug flag and
 * the custom values are read, and what takes their place when the block is absent, empty or of the
 * wrong type.
 */
#include "application/core/Configuration.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

using application::core::Configuration;
using platform::Value;

TEST(Configuration, ReadsVersionDebugAndCustomValues)
{
    testsupport::FakeRuntime runtime;
    runtime.setApplication("test.app", "2.4.1");
    const Value runConfig = Value::parse(R"({
        "configuration": {"debug": true, "custom": {"app-api-url": "https://h.example/kolvane/api/", "n": 5, "o": {"k": 1}}}
    })");
    Configuration config(runConfig);
    EXPECT_EQ(config.appVersion.getVersionCode(), "2.4.1");
    EXPECT_TRUE(config.debug);
    EXPECT_EQ(config.get("app-api-url"), "https://h.example/kolvane/api/");
    EXPECT_EQ(config.getString("app-api-url"), "https://h.example/kolvane/api/");
    EXPECT_EQ(config.get("n"), 5);
    EXPECT_EQ(config.get("o"), Value::parse(R"({"k": 1})"));
    // A number is not turned into text: the string getter gives no value for n, although get finds
    // 5.
    EXPECT_EQ(config.getString("n"), std::nullopt);
    EXPECT_TRUE(config.get("missing").is_null());

    config.set("missing", "now");
    EXPECT_EQ(config.get("missing"), "now");
}

TEST(Configuration, WithoutItsBlockEverythingIsDefault)
{
    testsupport::FakeRuntime runtime;
    // A null document and a block that is a number count as an absent block and must not throw.
    for (const char* text : {R"({})", R"({"configuration": {}})", R"(null)", R"({"configuration": 3})"}) {
        Configuration config(Value::parse(text), runtime);
        EXPECT_FALSE(config.debug) << text;
        EXPECT_TRUE(config.get("app-api-url").is_null()) << text;
        EXPECT_EQ(config.appVersion.getVersionCode(), "1.0.0");
    }
}

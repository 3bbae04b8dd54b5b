/*
 * Runs readLaunchOptions over tables of command lines, one of accepted and one of refused values.
 * An accepted line must give exactly the expected LaunchOptions and no output. A refused one must
 * give no options at all and a message on the stream passed in, so the parser can be tested
 * without a process or a console.
 */
#include "platform/host/LaunchOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using platform::host::LaunchOptions;
using platform::host::readLaunchOptions;

namespace {

// Default options with one change, so a row names only what its arguments should alter. It takes a
// plain function pointer, which is why the lambdas in the table capture nothing.
LaunchOptions with(void (*change)(LaunchOptions&))
{
    LaunchOptions o;
    change(o);
    return o;
}

} // namespace

TEST(LaunchOptions, GoodValuesAreTaken)
{
    // Unknown arguments are passed over without a message, a repeated option takes its last value,
    // and a value runs from the first '=' on, so "x=y.png" stays whole.
    const struct {
        std::vector<std::string> arguments;
        LaunchOptions want;
    } cases[] = {
        {{}, LaunchOptions{}},
        {{"runConfig=DESKTOP", "--other", "plain"}, LaunchOptions{}},
        {{"--size=2048x1536", "--view-scale=0.5"}, with([](LaunchOptions& o) {
             o.width = 2048;
             o.height = 1536;
             o.viewScale = 0.5;
         })},
        {{"--size=1x16384"}, with([](LaunchOptions& o) {
             // Both ends of the allowed range, 1 and 16384, are themselves accepted.
             o.width = 1;
             o.height = 16384;
         })},
        {{"--dpi=264"}, with([](LaunchOptions& o) { o.dpi = 264; })},
        {{"--dpi=132.5"}, with([](LaunchOptions& o) { o.dpi = 132.5; })},
        {{"--view-scale=2"}, with([](LaunchOptions& o) { o.viewScale = 2; })},
        {{"--raster"}, with([](LaunchOptions& o) { o.raster = true; })},
        {{"--screenshot=/tmp/a b.png"}, with([](LaunchOptions& o) { o.screenshot = "/tmp/a b.png"; })},
        {{"--screenshot=x=y.png"}, with([](LaunchOptions& o) { o.screenshot = "x=y.png"; })},
        {{"--dpi=100", "--dpi=200"}, with([](LaunchOptions& o) { o.dpi = 200; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::ostringstream errors;
        const auto got = readLaunchOptions(c.arguments, errors);
        ASSERT_TRUE(got.has_value()) << errors.str();
        // Compares the whole object, so an option that also touched a neighbouring field would
        // fail here.
        EXPECT_EQ(*got, c.want);
        EXPECT_EQ(errors.str(), "");
    }
}

TEST(LaunchOptions, ABadValueIsRefusedWithAMessageNamingItAndTheForm)
{
    // Rows cover limits just passed (0 and 16385), signs, blanks, trailing characters and missing
    // values. "inf", "nan" and "1e999" are there because a usual number parser may accept them or
    // overflow to infinity, yet none is a usable factor.
    const struct {
        const char* argument;
        const char* form; // a part of the message that tells what is wanted
    } cases[] = {
        {"--size=0x768", "--size=WIDTHxHEIGHT"},
        {"--size=1024x16385", "from 1 to 16384"},
        {"--size=-1024x768", "--size=WIDTHxHEIGHT"},
        {"--size=1024", "--size=WIDTHxHEIGHT"},
        {"--size=1024x768x2", "--size=WIDTHxHEIGHT"},
        {"--size=1024.5x768", "whole numbers"},
        {"--size= 1024x768", "--size=WIDTHxHEIGHT"},
        {"--size=", "--size=WIDTHxHEIGHT"},
        {"--size", "--size=WIDTHxHEIGHT"},
        {"--view-scale=0", "--view-scale=FACTOR"},
        {"--view-scale=-0.5", "above 0"},
        {"--view-scale=half", "--view-scale=FACTOR"},
        {"--view-scale=inf", "--view-scale=FACTOR"},
        {"--view-scale=nan", "--view-scale=FACTOR"},
        {"--view-scale=0.5x", "--view-scale=FACTOR"},
        {"--dpi=0", "--dpi=DOTS"},
        {"--dpi=+264", "--dpi=DOTS"},
        {"--dpi=1e999", "--dpi=DOTS"},
        {"--screenshot=", "--screenshot=FILE"},
        {"--screenshot", "--screenshot=FILE"},
        {"--raster=yes", "takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        std::ostringstream errors;
        // A good option before it changes nothing: the bad one is refused.
        const auto got = readLaunchOptions({"--raster", c.argument}, errors);
        EXPECT_FALSE(got.has_value());
        const std::string message = errors.str();
        // The argument must appear in quotes exactly as typed, so a stray blank as in "--size=
        // 1024x768" can be seen.
        EXPECT_NE(message.find(std::string("\"") + c.argument + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.form), std::string::npos) << message;
        // The message ends its own line; the caller needn't add a newline.
        EXPECT_EQ(message.back(), '\n');
    }
}

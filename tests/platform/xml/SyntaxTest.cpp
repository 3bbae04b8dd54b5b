#include "platform/xml/Syntax.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::xml;
using namespace std::string_literals;

TEST(XmlSyntax, NamesFollowTheXmlNameCharacters)
{
    struct Case {
        std::string name;
        bool isName;
    };
    const Case cases[] = {
        {"restriction", true},
        {"last-update-app-check", true},
        {"_a.b-c9", true},
        {"x:a", true}, // a colon is a name character to XML itself
        {"\xC3\xA9t\xC3\xA9", true},
        {"a\xC2\xB7" "b", true},         // U+00B7 inside a name
        {"\xF0\x90\x80\x80", true},      // U+10000 starts a name
        {"", false},
        {"1", false},
        {"-a", false},
        {".a", false},
        {"\xC2\xB7", false},             // U+00B7 cannot start one
        {"\xCC\x80" "a", false},         // nor can a combining mark
        {"a b", false},
        {"a\tb", false},
        {"a<b", false},
        {"a&b", false},
        {"a\xC3\x97" "b", false},        // U+00D7
        {"a\0b"s, false},
        {"a\xC3", false},                // cut UTF-8
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xEF\xBF\xBE", false},         // U+FFFE
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isXmlName(c.name), c.isName) << testing::PrintToString(c.name);
    }
}

TEST(XmlSyntax, TextHoldsOnlyCharactersXmlCanCarry)
{
    struct Case {
        std::string text;
        bool isText;
    };
    const Case cases[] = {
        {"", true},
        {"plain & <marked> up", true},
        {"tab\tline\ncarriage\r", true},
        {"\x7F\xC2\x80\xC2\x9F", true},  // DEL and C1 controls are characters
        {"\xEF\xBF\xBD\xF4\x8F\xBF\xBF", true},
        {"a\0b"s, false},
        {"\x01", false},
        {"\x1F", false},
        {"\x0B\x0C", false},
        {"\xEF\xBF\xBE", false},         // U+FFFE
        {"\xEF\xBF\xBF", false},         // U+FFFF
        {"\xED\xA0\x80", false},         // a lone surrogate, as CESU would write it
        {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
        {"\xC0\xAF", false},             // overlong
        {"\xC3", false},
        {"\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isXmlText(c.text), c.isText) << testing::PrintToString(c.text);
    }
}

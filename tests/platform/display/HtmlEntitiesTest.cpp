/*
 * Checks the lookup from an HTML entity name, written without "&" and ";", to its single code
 * point. Samples from each group of names must give their exact code, and anything that is not
 * exactly a name must give nullopt. Case counts, as "Auml" and "auml" are different letters and
 * "AMP" is no name.
 */
#include "platform/display/HtmlEntities.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::display::htmlNamedEntity;

TEST(HtmlEntities, NamesOfEveryGroupDecode)
{
    struct Case {
        const char* name;
        char32_t code;
    } cases[] = {
        // Markup and special characters; "apos" as well.
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''},
        {"OElig", 0x152}, {"Yuml", 0x178}, {"zwj", 0x200D}, {"thinsp", 0x2009},
        {"bdquo", 0x201E}, {"euro", 0x20AC},
        // Latin-1: its first and last, and the capitals apart from the small letters.
        {"nbsp", 0xA0}, {"shy", 0xAD}, {"Auml", 0xC4}, {"auml", 0xE4}, {"szlig", 0xDF},
        {"ETH", 0xD0}, {"eth", 0xF0}, {"THORN", 0xDE}, {"yuml", 0xFF},
        // Greek, with the final sigma and the variants.
        {"fnof", 0x192}, {"Alpha", 0x391}, {"Omega", 0x3A9}, {"alpha", 0x3B1}, {"sigmaf", 0x3C2},
        {"sigma", 0x3C3}, {"omega", 0x3C9}, {"thetasym", 0x3D1}, {"piv", 0x3D6},
        // Symbols.
        {"hellip", 0x2026}, {"Prime", 0x2033}, {"prime", 0x2032}, {"trade", 0x2122},
        {"alefsym", 0x2135}, {"hArr", 0x21D4}, {"harr", 0x2194}, {"forall", 0x2200},
        {"and", 0x2227}, {"or", 0x2228}, {"sdot", 0x22C5}, {"lang", 0x2329}, {"rang", 0x232A},
        {"loz", 0x25CA}, {"diams", 0x2666},
    };
    for (const auto& c : cases) {
        // Comparing whole optionals lets an unknown name fail as a mismatch, without reading an
        // empty value.
        EXPECT_EQ(htmlNamedEntity(c.name), std::optional<char32_t>(c.code)) << c.name;
    }
}

TEST(HtmlEntities, AnythingElseIsNoName)
{
    for (const char* name : {"", "AMP", "Amp", "am", "ampx", "NBSP", "unknownentity", "hearts ", " lt",
                             "thetasymx", "&amp;", "amp;", "x"}) {
        // The quotes make a leading or trailing space visible in the message.
        EXPECT_EQ(htmlNamedEntity(name), std::nullopt) << '"' << name << '"';
    }
    // The length of 3 includes the zero byte; a comparison that stops at it would wrongly find
    // "lt".
    EXPECT_EQ(htmlNamedEntity(std::string("lt\0", 3)), std::nullopt);
}

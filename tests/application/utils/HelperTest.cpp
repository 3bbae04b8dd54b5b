/*
 * Runs the size, number, text and object helpers over tables of inputs and compares the results
 * with exact strings or parsed values. The size and number tables sit at namespace scope, because
 * their longest expected strings are built from the digit constants defined just before them; the
 * text tables live inside their tests. Each table is walked by one loop that prints the failing
 * input, so one bad row doesn't hide the others. The merge tests parse JSON literals and compare
 * whole values, which covers both the keys that must change and those that must stay.
 */
#include "application/utils/Helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using application::utils::Helper;
using platform::Value;

namespace {

// Fails every comparison, itself included, so a helper that picks a unit by comparing sizes needs
// a separate path for it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The exact values of the doubles nearest 1e300, 1e300 / 1024^4 and the largest double.
const std::string E300 =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704"
    "4438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689532349707999"
    "45081119038967640880074652742780142494579258788820056842838115669472196386865459400540160";
// Dividing by 1024^4 only lowers the binary exponent, so the quotient is exact and all its digits
// can be demanded.
const std::string E300_IN_TERABYTES =
    "9094947017729282856678403324662397141805455076866193439089821508894624075664143636334950998211278274936416"
    "3813232505906575399716108261652665968739237242242129321966870209126112770739727674307692665838952504673211"
    "0314332238856551048297344771326736458449212285650043525345714142051471196160";
const std::string LARGEST =
    "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781715404"
    "5895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586850845513394"
    "2304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";

// One call and its full text. The minUnit field is the smallest unit the result may use, so a
// small amount can be forced into a larger unit.
struct SizeCase {
    double bytes;
    unsigned decimals;
    unsigned minUnit;
    std::string expected;
};

const SizeCase SIZE_CASES[] = {
    {1536, 2, Helper::UNIT_BYTE, "1.50 KB"},
    {0, 2, Helper::UNIT_BYTE, "0.00 B"},
    {1023, 2, Helper::UNIT_BYTE, "1023.00 B"},
    {1024, 2, Helper::UNIT_BYTE, "1.00 KB"},
    {5.0 * 1024 * 1024, 1, Helper::UNIT_MEGABYTE, "5.0 MB"},
    {500, 2, Helper::UNIT_MEGABYTE, "0.00 MB"},
    // The unit is chosen before rounding.
    {1024.0 * 1024 - 1, 2, Helper::UNIT_BYTE, "1024.00 KB"},
    {3.0 * 1024 * 1024 * 1024, 0, Helper::UNIT_BYTE, "3 GB"},
    {2.0 * 1024 * 1024 * 1024 * 1024, 1, Helper::UNIT_BYTE, "2.0 TB"},
    // Beyond terabytes the value stays in terabytes.
    {2048.0 * 1024 * 1024 * 1024 * 1024, 0, Helper::UNIT_BYTE, "2048 TB"},
    {1536, 2, Helper::UNIT_TERRABYTE, "0.00 TB"},
    {NaN, 2, Helper::UNIT_BYTE, "0 B"},
    {NaN, 2, Helper::UNIT_MEGABYTE, "0 MB"},
    {NaN, 2, Helper::UNIT_TERRABYTE, "0 TB"},
    {NaN, 2, 0, "0 B"},
    // A negative size in the unit of its amount.
    {-1536, 2, Helper::UNIT_BYTE, "-1.50 KB"},
    {-500, 0, Helper::UNIT_BYTE, "-500 B"},
    // Sizes and places at the ends of the range.
    {1e300, 0, Helper::UNIT_BYTE, E300_IN_TERABYTES + " TB"},
    {1024, 30, Helper::UNIT_BYTE, "1.000000000000000000000000000000 KB"},
    {std::numeric_limits<double>::infinity(), 2, Helper::UNIT_BYTE, "Infinity TB"},
};

struct DecimalsCase {
    double value;
    unsigned decimals;
    std::string expected;
};

// Halves go towards positive infinity: 2.5 becomes "3" but -2.5 becomes "-2", and a result of zero
// loses its minus sign, as -0.4 does. The smallest double counts as 5e-324, its shortest decimal
// form, so at 323 places it is exactly a half: the positive one rounds up to a final 1, the
// negative one up to zero. The literal 9007199254740993.0 has no double of its own and is already
// ...992 before the call.
const DecimalsCase DECIMALS_CASES[] = {
    {1.5, 2, "1.50"},   {5, 1, "5.0"},       {150, 1, "150.0"},  {0, 2, "0.00"},
    {99.6, 0, "100"},   {100, 2, "100.00"},  {10, 2, "10.00"},   {12, 1, "12.0"},
    {0.04, 1, "0.0"},   {0.05, 1, "0.1"},    {2.5, 0, "3"},      {-2.5, 0, "-2"},
    {-0.4, 0, "0"},     {1.25, 1, "1.3"},    {1e21, 0, "1000000000000000000000"},
    {123.456, 2, "123.46"},
    // Large values and many places: the value's own digits, rounded in decimal.
    {1e300, 2, E300 + ".00"},
    {1e300, 20, E300 + "." + std::string(20, '0')},
    {-1e300, 1, "-" + E300 + ".0"},
    {5, 400, "5." + std::string(400, '0')},
    {0.1, 330, "0.1" + std::string(329, '0')},
    {4.9e-324, 400, "0." + std::string(323, '0') + "5" + std::string(76, '0')},
    {4.9e-324, 323, "0." + std::string(322, '0') + "1"},
    {-4.9e-324, 323, "0." + std::string(323, '0')},
    {1.7976931348623157e308, 0, LARGEST},
    {9007199254740993.0, 1, "9007199254740992.0"},
    {2251799813685248.5, 0, "2251799813685249"},
    {-2251799813685248.5, 0, "-2251799813685248"},
    {123456789.125, 9, "123456789.125000000"},
    // Beyond 22 places dividing by the factor again is not exact: every place is written out.
    {1.4823076576950301e-21, 35, "0." + std::string(20, '0') + "148230765769503"},
    {-0.1, 25, "-0.1" + std::string(24, '0')},
};

// Both sides are optional, so that an absent text must come back absent and can't be confused with
// an empty one.
struct TextCase {
    std::optional<std::string> input;
    std::optional<std::string> expected;
};

} // namespace

TEST(Helper, HumanReadableFileSizes)
{
    for (const auto& c : SIZE_CASES) {
        EXPECT_EQ(Helper::getHumanReadableFilzesize(c.bytes, c.decimals, c.minUnit), c.expected)
            << c.bytes << " bytes, " << c.decimals << " decimals, unit " << c.minUnit;
    }
    // Relies on the default arguments: two decimals, starting from bytes.
    EXPECT_EQ(Helper::getHumanReadableFilzesize(1536), "1.50 KB");
    // There is no unit above terabytes to start from.
    EXPECT_THROW(Helper::getHumanReadableFilzesize(1536, 2, Helper::UNIT_TERRABYTE + 1), std::invalid_argument);
    // An unknown unit is refused even for NaN, so the unit check has to come before the shortcut
    // that prints a bare 0.
    EXPECT_THROW(Helper::getHumanReadableFilzesize(NaN, 2, 99), std::invalid_argument);
}

TEST(Helper, FormatDecimals)
{
    for (const auto& c : DECIMALS_CASES) {
        EXPECT_EQ(Helper::formatDecimals(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    }
    // Leaves out the second argument to pin its default of two decimals.
    EXPECT_EQ(Helper::formatDecimals(3), "3.00");
}

// A tag runs from a "<" to the next ">" with no other "<" between. In "1 << 2 >" the first "<"
// therefore stays and "< 2 >" goes, leaving "1 <". Line break tags turn into a newline in either
// letter case, other tags vanish, and entities such as &amp; are not decoded.
TEST(Helper, StripTags)
{
    const TextCase cases[] = {
        {"a<br/>b<b>c</b>", "a\nbc"},
        {"a<BR class=\"x\">b", "a\nb"},
        {"x &amp; <i>y</i>", "x &amp; y"},
        {"a < b <c>", "a < b "}, // a lone "<" stays
        {"1 << 2 >", "1 <"},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::stripTags(c.input), c.expected) << c.input.value_or("(null)");
    }
    EXPECT_EQ(Helper::stripTags("<p>\xC3\xBC</p>"), "\xC3\xBC"); // UTF-8 survives
}

// Only the tags go, not the text between them, and the match ignores letter case. The <b> pair in
// the third row must survive.
TEST(Helper, StripAnchorTags)
{
    const TextCase cases[] = {
        {"see <a href=\"x\">here</a>.", "see here."},
        {"<abbr title=\"t\">ABC</abbr>", "ABC"}, // every tag whose name begins with a
        {"<A HREF='y'>Y</A><b>z</b>", "Y<b>z</b>"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::stripAnchorTags(c.input), c.expected) << c.input.value_or("(null)");
    }
}

// "\r\n" counts as one break and gives one " - ", but "\n\r" is two breaks and gives two, hence
// the double space in the middle of the second result.
TEST(Helper, StripNewLines)
{
    const TextCase cases[] = {
        {"a\r\nb\rc\nd", "a - b - c - d"},
        {"\n\r", " -  - "},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::stripNewLines(c.input), c.expected) << c.input.value_or("(null)");
    }
}

TEST(Helper, ObjectMergeDeepAndShallow)
{
    const Value a = Value::parse(R"({"x": {"p": 1, "q": 2}, "keep": "k", "n": 5})");
    const Value b = Value::parse(R"({"x": {"q": 3}, "n": null, "new": [1]})");

    // The deep merge goes into "x", so p survives beside the new q, and a null in b doesn't
    // overwrite the existing n.
    EXPECT_EQ(Helper::objectMerge(a, b), Value::parse(R"({"x": {"p": 1, "q": 3}, "keep": "k", "n": 5, "new": [1]})"));
    // With the third argument true, b's values replace a's whole: p is lost with the old "x", and
    // the null does overwrite n.
    EXPECT_EQ(Helper::objectMerge(a, b, true), Value::parse(R"({"x": {"q": 3}, "keep": "k", "n": null, "new": [1]})"));
    // Neither input is changed.
    EXPECT_EQ(a, Value::parse(R"({"x": {"p": 1, "q": 2}, "keep": "k", "n": 5})"));
    EXPECT_EQ(b, Value::parse(R"({"x": {"q": 3}, "n": null, "new": [1]})"));
    // An absent second object leaves a copy of the first.
    EXPECT_EQ(Helper::objectMerge(a, Value()), a);
}

// Arrays merge by position like objects by key. Here 9 replaces 1, the objects at index 1 are
// merged, the null leaves 3, and 4 stays because b has no element there. A longer second array
// also adds its extra elements.
TEST(Helper, ObjectMergeArraysIndexByIndex)
{
    const Value a = Value::parse(R"({"l": [1, {"m": 1, "o": 0}, 3, 4]})");
    const Value b = Value::parse(R"({"l": [9, {"m": 2}, null]})");
    EXPECT_EQ(Helper::objectMerge(a, b), Value::parse(R"({"l": [9, {"m": 2, "o": 0}, 3, 4]})"));
    const Value longer = Value::parse(R"({"l": [7, 8, 9, 10, 11]})");
    EXPECT_EQ(Helper::objectMerge(a, longer), Value::parse(R"({"l": [7, 8, 9, 10, 11]})"));
    // A null under a key a lacks is written.
    EXPECT_EQ(Helper::objectMerge(Value::object(), Value::parse(R"({"z": null})")), Value::parse(R"({"z": null})"));
    // A nested null in a is replaced, not merged into.
    EXPECT_EQ(Helper::objectMerge(Value::parse(R"({"x": null})"), Value::parse(R"({"x": {"y": 1}})")),
              Value::parse(R"({"x": {"y": 1}})"));
}

TEST(Helper, ObjectToStringDump)
{
    const Value v = Value::parse(R"({"a": 1, "b": {"c": "t", "d": true}})");
    // A plain value prints as key, value and type; an object prints its key with a colon and its
    // members one tab deeper.
    EXPECT_EQ(Helper::objectToString(v), "a = 1 (number)\nb:\n\tc = t (string)\n\td = true (boolean)\n");
}

/*
 * Pins down how a dotted text becomes three unsigned 32-bit numbers, and how two versions compare
 * in words, whole or by one part. A rejected text is ignored, so the numbers held before it stay,
 * which for a new object are zeros.
 */
#include "application/core/Version.h"

#include <gtest/gtest.h>

using application::core::Version;

TEST(Version, ReadsThreePartTexts)
{
    struct Case {
        const char* text;
        std::uint32_t major, minor, build;
        bool valid;
    };
    // Parts are read as loosely written numbers: "0x10" gives 16, "1e1" gives 10, and "x" or an
    // empty part gives 0. Values wrap at 32 bits, so -1 becomes 4294967295 and 4294967296 becomes
    // 0. A trailing dot adds a fourth part, and 0.0.0 counts as not valid.
    const Case cases[] = {
        {"1.2.3", 1, 2, 3, true},
        {" 1.2.3", 1, 2, 3, true},
        {"1.x.3", 1, 0, 3, true},
        {"1.2", 0, 0, 0, false},
        {"1.2.3.4", 0, 0, 0, false},
        {"", 0, 0, 0, false},
        {"0.0.0", 0, 0, 0, false},
        {"-1.0.0", 4294967295u, 0, 0, true},
        {"2.5.7.", 0, 0, 0, false},
        {"1.2.9.9e0", 0, 0, 0, false},
        {"3.2.1e1", 3, 2, 10, true},
        {"0x10. 4 .1.9", 0, 0, 0, false},
        {"0x10. 4 .1", 16, 4, 1, true},
        {"4294967296.1.1", 0, 1, 1, true},
        {"1..2", 1, 0, 2, true},
    };
    for (const auto& c : cases) {
        Version v(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
        EXPECT_EQ(v.valid(), c.valid) << c.text;
    }
    EXPECT_FALSE(Version(std::nullopt).valid());
}

TEST(Version, AnInvalidTextLeavesTheNumbersAlone)
{
    Version v("4.5.6");
    v.setVersionCode("7.8").setVersionCode(std::nullopt);
    EXPECT_EQ(v.getVersionCode(), "4.5.6");
    EXPECT_EQ(v.setVersionCode("1.0.0").getVersionCode(), "1.0.0");
}

TEST(Version, ComparesInWords)
{
    struct Case {
        const char* mine;
        const char* other;
        const char* expected;
    };
    // Parts compare as numbers: 2 is below 10, although "2" sorts after "10" as text.
    const Case cases[] = {
        {"1.2.3", "1.10.0", "older"}, {"2.0.0", "1.9.9", "newer"}, {"1.2.3", "1.2.3", "equal"},
        {"1.2.3", "1.2.4", "older"},  {"1.3.0", "1.2.9", "newer"}, {"0.0.1", "1.0.0", "older"},
        {"1.0.0", "0.0.0", "newer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Version(c.mine).compareVersion(Version(c.other)), c.expected) << c.mine << " vs " << c.other;
    }
    // The single-part comparisons ignore the other parts: the builds give 9 against 3, "newer",
    // despite the lower major.
    const Version a("1.5.9"), b("2.5.3");
    EXPECT_EQ(a.compareMajor(b), "older");
    EXPECT_EQ(a.compareMinor(b), "equal");
    EXPECT_EQ(a.compareBuild(b), "newer");
    EXPECT_EQ(Version::compareBuildStatic(1, 2), "older");
    EXPECT_EQ(Version::compareBuildStatic(2, 1), "newer");
    EXPECT_EQ(Version::compareBuildStatic(3, 3), "equal");
}

TEST(Version, Texts)
{
    Version v("1.0.0");
    EXPECT_EQ(v.getVersionCode(), "1.0.0");
    EXPECT_EQ(Version("12.3.45").toString(), "[Object Version]\nmajor:\t12\nminor:\t3\nbuild:\t45\n[/Object Version]");
    EXPECT_EQ(Version().getVersionCode(), "0.0.0");
}

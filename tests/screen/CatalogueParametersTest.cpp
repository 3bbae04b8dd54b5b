/*
 * Checks how a market, a language and a list of packages are taken from a parameter collection.
 * Values count only if they have the expected type and the form of a catalogue id; otherwise the
 * result is empty and no error is raised. The id check is tested alone first, then a table runs
 * each collection through the presence check and both readers.
 */
#include "screen/CatalogueParameters.h"

#include "model/base/ModelParameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using model::base::ModelParameter;
using model::base::ModelParameterCollection;

namespace {

using Texts = std::vector<std::string>;

// Parameters are added in list order and a name may occur twice, which the "first wins" case
// relies on. The list is taken by value so that its values can be moved out.
ModelParameterCollection params(std::vector<std::pair<std::string, ModelParameter::Value>> list)
{
    ModelParameterCollection c;
    for (auto& [name, value] : list) c.addParam(std::make_shared<ModelParameter>(name, std::move(value)));
    return c;
}

TEST(CatalogueParametersTest, IdsHaveTheCatalogueApisForm)
{
    for (const char* ok : {"de", "deu", "DE-at", "pkg_1.2", "a1b2c3d4e5", "x.y"}) EXPECT_TRUE(screen::isCatalogueId(ok)) << ok;
    // Dots are fine inside an id, as in "x.y", but "." and ".." alone are refused, as are slashes,
    // blanks, line breaks, percent signs and non-ASCII letters.
    for (const char* bad : {"", " ", "de ", "d/e", "../de", "..", ".", "de\n", "de?x=1", "d%2Fe", "dé", "de;rm"})
        EXPECT_FALSE(screen::isCatalogueId(bad)) << bad;
}

TEST(CatalogueParametersTest, MarketLanguageAndPackagesAreReadOnlyInTheirForm)
{
    struct Case {
        const char* name;
        ModelParameterCollection p;
        // Says only that both names are present. It stays true for an empty, missing or wrongly
        // typed value, where marketLanguage is false.
        bool both;
        bool marketLanguage;
        bool packages;
    };
    // One bad entry rejects the whole package list. In "first wins", the invalid "x y" is not
    // skipped in favour of the valid "de" behind it.
    const Case cases[] = {
        {"valid", params({{"market", "de"}, {"language", "deu"}, {"packages-selected", Texts{"h1", "h2"}}}), true, true,
         true},
        {"none", params({}), false, false, false},
        {"market only", params({{"market", "de"}}), false, false, false},
        {"empty market", params({{"market", std::string()}, {"language", "deu"}}), true, false, false},
        {"no value", params({{"market", std::monostate{}}, {"language", "deu"}}), true, false, false},
        {"market a list", params({{"market", Texts{"de"}}, {"language", "deu"}}), true, false, false},
        {"slash", params({{"market", "de/../x"}, {"language", "deu"}}), true, false, false},
        {"blank", params({{"market", "de"}, {"language", " "}}), true, false, false},
        {"packages a text", params({{"packages-selected", "h1"}}), false, false, false},
        {"packages empty", params({{"packages-selected", Texts{}}}), false, false, false},
        {"package empty", params({{"packages-selected", Texts{"h1", ""}}}), false, false, false},
        {"package slash", params({{"packages-selected", Texts{"h1", "a/b"}}}), false, false, false},
        // The first parameter of a name counts.
        {"first wins", params({{"market", "x y"}, {"market", "de"}, {"language", "deu"}}), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screen::hasMarketAndLanguage(&c.p), c.both);
        const auto ml = screen::marketAndLanguage(&c.p);
        EXPECT_EQ(ml.has_value(), c.marketLanguage);
        if (ml) {
            // Fixed values suffice, because the only case that yields a result uses this pair.
            EXPECT_EQ(ml->market, "de");
            EXPECT_EQ(ml->language, "deu");
        }
        EXPECT_EQ(screen::selectedPackages(&c.p).has_value(), c.packages);
    }
    // A null collection is allowed and reads as having no values.
    EXPECT_FALSE(screen::marketAndLanguage(nullptr).has_value());
    EXPECT_FALSE(screen::selectedPackages(nullptr).has_value());
    EXPECT_EQ(*screen::selectedPackages(&cases[0].p), (Texts{"h1", "h2"}));
    // The overload for separate optional texts follows the same rule: both must be present and
    // valid.
    EXPECT_TRUE(screen::marketAndLanguage(std::optional<std::string>("de"), std::optional<std::string>("deu")));
    EXPECT_FALSE(screen::marketAndLanguage(std::optional<std::string>("de"), std::nullopt));
    EXPECT_FALSE(screen::marketAndLanguage(std::optional<std::string>(""), std::optional<std::string>("deu")));
}

} // namespace

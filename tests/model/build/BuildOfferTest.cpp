/*
 * Checks the records that describe what can be installed: markets with their languages, and
 * packages with their variants. Two helpers build languages and variants that are valid unless an
 * argument says otherwise, so a case can break one condition at a time. Validity is worked out
 * from the fields on each call, and the parts combine upwards: a market needs a language, a
 * package needs a selected variant. The lookups by code, hash or image type need no valid record,
 * and where several entries match, the first one is answered.
 */
#include "model/base/ModelImage.h"
#include "model/build/BuildLanguage.h"
#include "model/build/BuildMarket.h"
#include "model/build/BuildPackage.h"
#include "model/build/BuildPackageFlag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace model::build;

namespace {

// A null argument leaves the field unset, while an empty text sets it; isValid() tells the two
// apart.
std::shared_ptr<BuildLanguage> language(const char* code, const char* name)
{
    auto l = std::make_shared<BuildLanguage>();
    if (code) l->code = code;
    if (name) l->name = name;
    return l;
}

// The default size is a usable number, but the default list of hashes is empty, so a variant made
// without hashes is not valid.
std::shared_ptr<BuildPackageFlag> flag(const char* code, bool selected, std::vector<std::string> hashes = {},
                                       double size = 1024)
{
    auto f = std::make_shared<BuildPackageFlag>();
    f->code = code;
    f->selected = selected;
    f->size = size;
    for (auto& h : hashes) f->addHash(std::move(h));
    return f;
}

TEST(BuildOffer, LanguageNeedsCodeAndName)
{
    EXPECT_TRUE(language("deu", "Deutsch")->isValid());
    EXPECT_TRUE(language("", "")->isValid()) << "empty texts are set";
    EXPECT_FALSE(language(nullptr, "Deutsch")->isValid());
    EXPECT_FALSE(language("deu", nullptr)->isValid());
}

TEST(BuildOffer, MarketNeedsCodeNameAndALanguage)
{
    BuildMarket market;
    EXPECT_FALSE(market.isDefault);
    market.code = "de";
    market.name = "Deutschland";
    EXPECT_FALSE(market.isValid()) << "no language list";
    market.languages.emplace();
    EXPECT_FALSE(market.isValid()) << "an empty language list";
    market.languages->push_back(language("deu", "Deutsch"));
    market.languages->push_back(language("eng", "English"));
    // A second "deu" does not spoil the market; it is there to show that getLanguage() stops at
    // the first one.
    market.languages->push_back(language("deu", "Deutsch (zweite)"));
    EXPECT_TRUE(market.isValid());
    // The market stays without a name from here on, and the language lookups below work all the
    // same.
    market.name.reset();
    EXPECT_FALSE(market.isValid());

    EXPECT_TRUE(market.hasLanguage("eng"));
    EXPECT_FALSE(market.hasLanguage("fra"));
    EXPECT_EQ(market.getLanguage("deu")->name, "Deutsch") << "the first of that code";
    EXPECT_EQ(market.getLanguage("fra"), nullptr);
}

TEST(BuildOffer, FlagAndIconByImageType)
{
    BuildMarket market;
    EXPECT_EQ(market.getFlag(), nullptr) << "a reply without images";
    market.images.emplace();
    EXPECT_EQ(market.getFlag(), nullptr) << "a table without a flag";
    auto flagImage = std::make_shared<model::base::ModelImage>();
    flagImage->type = "flag";
    market.images->set(flagImage->type, flagImage);
    // This image has no type of its own, so getIcon() below can find it only by the key in the
    // table.
    market.images->set(std::string("icon"), std::make_shared<model::base::ModelImage>());
    EXPECT_EQ(market.getFlag(), flagImage);

    BuildPackage package;
    EXPECT_EQ(package.getIcon(), nullptr);
    package.images = market.images;
    EXPECT_EQ(package.getIcon(), market.images->get("icon"));
}

TEST(BuildOffer, FlagCollectsItsHashesAsAList)
{
    BuildPackageFlag f;
    EXPECT_FALSE(f.isCollection());
    // Before the first hash there is no list at all, not an empty one, and the size is NaN until
    // it is set.
    EXPECT_EQ(f.hash(), std::nullopt);
    EXPECT_TRUE(std::isnan(f.size));
    EXPECT_FALSE(f.selected);

    f.addHash("aa");
    EXPECT_TRUE(f.isCollection());
    ASSERT_TRUE(f.hash());
    EXPECT_EQ(*f.hash(), std::vector<std::string>{"aa"}) << "one hash is still a list";
    f.addHash("bb");
    EXPECT_EQ(*f.hash(), (std::vector<std::string>{"aa", "bb"}));
}

TEST(BuildOffer, FlagValidity)
{
    // The variant is not selected and is valid nevertheless: the choice matters to the package,
    // not to the variant itself.
    EXPECT_TRUE(flag("std", false, {"h"})->isValid());
    EXPECT_FALSE(flag("std", true)->isValid()) << "no hash";
    EXPECT_FALSE(flag("std", true, {"h"}, std::nan(""))->isValid()) << "no size";
    auto noCode = flag("std", true, {"h"});
    noCode->code.reset();
    EXPECT_FALSE(noCode->isValid());
}

TEST(BuildOffer, PackageValidity)
{
    struct Case {
        const char* name;
        bool hasCode, hasName;
        const char* state;
        std::vector<bool> selected; // one variant per entry; none: no list
        bool valid;
    };
    // Every row but the first changes one condition of the complete package. Only "anchored"
    // passes as a state here, and one selected variant among several is enough.
    const Case cases[] = {
        {"complete", true, true, "anchored", {false, true}, true},
        {"all variants unselected", true, true, "anchored", {false, false}, false},
        {"empty variant list", true, true, "anchored", {}, false},
        {"another state", true, true, "draft", {true}, false},
        {"no state", true, true, nullptr, {true}, false},
        {"no code", false, true, "anchored", {true}, false},
        {"no name", true, false, "anchored", {true}, false},
    };
    for (const Case& c : cases) {
        BuildPackage p;
        if (c.hasCode) p.code = "shower";
        if (c.hasName) p.name = "Showers";
        if (c.state) p.state = c.state;
        p.flags.emplace();
        int i = 0;
        // Codes run v0, v1 and so on, and each variant has a hash and a size, so only the
        // selection differs. The temporary text lasts until the end of the statement, long enough
        // for flag() to take the code from it.
        for (bool s : c.selected) p.flags->push_back(flag(("v" + std::to_string(i++)).c_str(), s, {"h"}));
        EXPECT_EQ(p.isValid(), c.valid) << c.name;
    }
    // The loop gives each package a list, if need be an empty one; this one has none, and
    // isValid() must cope with that too.
    BuildPackage noList;
    noList.code = "x";
    noList.name = "X";
    noList.state = "anchored";
    EXPECT_FALSE(noList.isValid());
}

TEST(BuildOffer, PackageFindsItsVariants)
{
    BuildPackage p;
    EXPECT_EQ(p.getSelectedFlag(), nullptr);
    EXPECT_FALSE(p.hasFlag("sd"));
    EXPECT_FALSE(p.isVirtual);
    p.flags.emplace();
    p.flags->push_back(flag("sd", false, {"s1"}));
    p.flags->push_back(flag("hd", true, {"h1", "h2"}));
    // Also selected, but behind "hd", so getSelectedFlag() must not reach it.
    p.flags->push_back(flag("xl", true, {"x1"}));

    EXPECT_EQ(p.getSelectedFlag()->code, "hd") << "the first selected";
    EXPECT_TRUE(p.hasFlag("sd"));
    EXPECT_FALSE(p.hasFlag("4k"));
    EXPECT_EQ(p.getFlag("xl")->code, "xl");
    // "h2" is the second hash of "hd", so the search has to go through the whole list of each
    // variant and not just its first entry.
    EXPECT_EQ(p.getFlagByHash("h2")->code, "hd");
    EXPECT_TRUE(p.hasFlagHash("s1"));
    EXPECT_FALSE(p.hasFlagHash("zz"));
}

} // namespace

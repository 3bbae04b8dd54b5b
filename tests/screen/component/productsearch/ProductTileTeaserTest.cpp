/*
 * Builds the tile and the row of the product search on the fixture's stage and checks their texts,
 * sizes and picture handling. Each view is put on the stage with show(), measured and then
 * disposed. Pictures load in the background, so the tile checks first look at the loader, then
 * drain the loads with waitLoads() and only then judge the picture. The last test disposes both
 * views in the middle of a load to show that nothing arrives afterwards.
 */
#include "screen/component/productsearch/ProductTeaser.h"
#include "screen/component/productsearch/ProductTile.h"

#include "application/utils/BitmapLoader.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "ProductViewFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using platform::Value;
using screen::component::productsearch::ProductTeaser;
using screen::component::productsearch::ProductTile;

model::base::TextTable texts()
{
    // The table starts out empty like an optional, so emplace() has to create it before the first
    // set() goes through the arrow.
    model::base::TextTable t;
    t.emplace();
    t->set("result-list-products-count", "Produkte");
    t->set("result-list-show-details-button", "Details");
    t->set("product-discontinued", "Ausgelaufen");
    t->set("product-historic", "Historisch");
    return t;
}

class ProductTileTeaserTest : public productsearchtest::ProductViewFixture {};

TEST_F(ProductTileTeaserTest, TileTextsPictureAndFallback)
{
    // "loads" tells whether the real picture is expected in the end. A null path and a missing
    // file must both finish with the fallback.
    struct Case {
        const char* name;
        std::optional<std::string> image;
        bool loads;
    };
    // At 400 x 200 the picture exceeds 80 in both directions, so the size limits below hold only
    // if the tile scales it down.
    const std::string big = url(picture("pictures/big.png", 400, 200));
    for (const auto& c : {Case{"no path", std::nullopt, false}, Case{"a picture", big, true},
                          Case{"a missing file", url("pictures/missing.png"), false}}) {
        SCOPED_TRACE(c.name);
        auto tile = show(std::make_shared<ProductTile>(texts(), "Aquano", 1, c.image));
        EXPECT_EQ(tile->countLabel()->text(), "1 Produkte ");
        EXPECT_EQ(tile->nameLabel()->text(), "Aquano ");
        // The count starts exactly where the name ends, with no gap between the two labels.
        EXPECT_EQ(tile->nameLabel()->y() + tile->nameLabel()->height(), tile->countLabel()->y());
        // Must be read before waitLoads(), because the loader is gone once the load has ended. A
        // missing file gets a loader too, since the failure shows only while loading.
        EXPECT_EQ(bool(tile->picture().loader()), bool(c.image));
        waitLoads();
        EXPECT_FALSE(tile->picture().loader());
        EXPECT_EQ(tile->picture().isFallback(), !c.loads);
        ASSERT_TRUE(tile->picture().picture());
        EXPECT_LE(tile->picture().picture()->width(), 80);
        EXPECT_LE(tile->picture().picture()->height(), 80);
        EXPECT_EQ(tile->picture().picture()->y(), 10);
        tile->dispose();
    }
}

TEST_F(ProductTileTeaserTest, RowHeightHintsAndSeparator)
{
    kol->build()->market = "de";
    struct Case {
        const char* name;
        Value record;
        std::string heading;
        bool separator;
        const char* hint;
        bool taller;
    };
    // The first and last parts are short. The middle part is what wraps and pushes the row above
    // 113.
    const std::string longHeading =
        "Aquano\nEinhebel-Waschtischbatterie mit sehr langer Bezeichnung über viele Zeilen hinweg, "
        "die nicht in zwei Zeilen passt und deshalb weiter umbricht und umbricht und umbricht, "
        "noch eine Zeile und noch eine Zeile und noch eine Zeile und noch eine Zeile und noch eine\n10000400 001";
    // "item_historical" alone does not pick the hint: "yes" with price_a 3 reads "Ausgelaufen",
    // "yes" with price_a 0 reads "Historisch", and "no" gives no hint at all.
    const std::vector<Case> cases{
        {"current", {{"item_historical", "no"}}, "Aquano\nWT\n1", true, nullptr, false},
        {"discontinued", {{"item_historical", "yes"}, {"price_a", 3}}, "Aquano\nWT\n2", true, "Ausgelaufen ", false},
        {"historic", {{"item_historical", "yes"}, {"price_a", 0}}, "Aquano\nWT\n3", true, "Historisch ", false},
        {"long heading, last row", {{"item_historical", "no"}}, longHeading, false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = show(std::make_shared<ProductTeaser>(704, texts(), c.heading, std::nullopt, c.record, c.separator));
        EXPECT_TRUE(row->headingLabel()->isHTML());
        EXPECT_EQ(row->rowHeight() > 113, c.taller) << row->headingLabel()->height() << " " << row->headingLabel()->width();
        EXPECT_EQ(bool(row->hintLabel()), c.hint != nullptr);
        if (c.hint) {
            EXPECT_EQ(row->hintLabel()->text(), c.hint);
            // The icon starts 10 below the heading, rounded to a whole pixel, and the row must be
            // high enough to contain it.
            EXPECT_EQ(row->hintIcon()->y(), std::round(row->headingLabel()->y() + row->headingLabel()->height() + 10));
            EXPECT_GE(row->rowHeight(), row->hintIcon()->y() + row->hintIcon()->height());
        }
        EXPECT_EQ(bool(row->separator()), c.separator);
        if (c.separator) EXPECT_EQ(row->separator()->y() + row->separator()->height(), row->rowHeight());
        // No path: the fallback at once, centred in the top 113 pixels.
        EXPECT_FALSE(row->picture().loader());
        ASSERT_TRUE(row->picture().isFallback());
        const auto& pic = row->picture().picture();
        // The middle of the 113 pixels is 56.5, and the picture's box, 101 wide from x 42, has its
        // middle at 92.5. The tolerance of 1 allows for rounding to whole pixels.
        EXPECT_NEAR(pic->y() + pic->height() / 2, 113 / 2.0, 1);
        EXPECT_NEAR(pic->x() + pic->width() / 2, 42 + 101 / 2.0, 1);
        EXPECT_EQ(row->detailsButton()->label(), "Details ");
        EXPECT_NEAR(row->detailsButton()->x() + row->detailsButton()->width(), 704 - 42, 1);
        row->dispose();
    }
}

TEST_F(ProductTileTeaserTest, ATapOnTheDetailsButtonIsATapOnTheRow)
{
    auto row = show(std::make_shared<ProductTeaser>(704, texts(), "A\nB\nC", std::nullopt, Value{}, true));
    int taps = 0;
    row->addEventListener(ProductTeaser::EVENT_TRIGGERED, platform::makeListener([&](platform::Event&) { ++taps; }));
    const auto& b = *row->detailsButton();
    // The button's middle is converted to stage coordinates. One tap there must count once, not
    // once for the button and again for the row.
    tap(b.localToGlobal({b.width() / 2, b.height() / 2}));
    EXPECT_EQ(taps, 1);
    tap(row->localToGlobal({300, 10}));
    EXPECT_EQ(taps, 2);
}

TEST_F(ProductTileTeaserTest, DisposedWhileThePictureLoads)
{
    const std::string big = url(picture("pictures/big.png", 400, 200));
    auto tile = show(std::make_shared<ProductTile>(texts(), "Aquano", 3, big));
    auto row = show(std::make_shared<ProductTeaser>(704, texts(), "A", big, Value{}, true));
    // Without a load still running, the disposal below would prove nothing.
    EXPECT_TRUE(tile->picture().isLoading());
    tile->dispose();
    row->dispose();
    EXPECT_EQ(application::utils::BitmapLoader::pendingCount(), 0u);
    // The condition is never true, so the event loop runs for the full 100 and a late result would
    // have time to turn up.
    testsupport::pumpUntil([] { return false; }, 100);
    EXPECT_FALSE(tile->picture().picture());
}

} // namespace

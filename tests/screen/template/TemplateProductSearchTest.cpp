/*
 * Exercises TemplateProductSearch from the intent's parameters through the filter panel to the
 * result area, with a product database behind it. make sets the context menu and parameters, adds
 * the template to the root and records each filter event the panel sends. After that, tests either
 * call start, which preselects from the parameters after a delay, or search the result area
 * directly with filterSearch and keyword. The result area shows screens by position: 1 is the
 * intro, 2 the lines, 3 a product list and 5 a detail. Time moves only as far as a test advances
 * the clock, so a slide must be run out before the next screen is checked.
 */
#include "screen/template/TemplateProductSearch.h"

#include "model/base/ModelImage.h"
#include "platform/display/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"
#include "screen/component/productsearch/ProductDetail.h"
#include "screen/component/productsearch/ProductSearchMatrixFilter.h"
#include "screen/component/productsearch/ProductSearchResult.h"
#include "screen/component/productsearch/ProductTeaser.h"
#include "screen/component/productsearch/ProductTile.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/HorizontalScreenNavigator.h"
#include "screen/theme/VelmoThemePickerList.h"
#include "support/screen/FindViews.h"

#include "../component/productsearch/ProductViewFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Value;
using screen::component::productsearch::ProductDetail;
using screen::component::productsearch::ProductSearchResult;
using screen::component::productsearch::ProductTeaser;
using screen::component::productsearch::ProductTile;
using screen::tmpl::TemplateProductSearch;
using Order = std::vector<double>;

// One intent parameter in short form; only options carry a chapter, which names the group they
// belong to.
struct Param {
    std::string type;
    std::string value;
    std::optional<std::string> chapter;
};

class TemplateProductSearchTest : public productsearchtest::ProductViewFixture {
protected:
    std::shared_ptr<screen::navigator::ContextMenu> bar;
    std::shared_ptr<TemplateProductSearch> search;
    // Data of the filter events in the order they came. It lasts for the whole fixture, so tests
    // that build several templates clear it.
    std::vector<Value> filters;

    void SetUp() override
    {
        ProductViewFixture::SetUp();
        bar = std::make_shared<screen::navigator::ContextMenu>("product-search-test-bar", QRectF(0, 0, 1024, 60));
        bar->autoLayout = false;
        root->addChild(bar);
    }
    void TearDown() override
    {
        // Disposal of the template takes its back control off the bar, so the bar has to outlive
        // it.
        if (search && !search->isDisposed()) search->dispose();
        search.reset();
        bar->dispose();
        ProductViewFixture::TearDown();
    }

    std::shared_ptr<model::tmpl::ModelTemplateProductSearch> model(productsearchtest::Params params = productsearchtest::standardTables())
    {
        auto m = productsearchtest::productSearchModel(params);
        m->translations.emplace();
        for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
                 {"search-error-products-empty-headline", "Keine Produkte"},
                 {"search-error-products-empty-copy", "Nichts gefunden."},
                 {"search-error-adjust", "Ändern Sie die Auswahl."},
                 {"search-error-term", "Zu kurz."},
                 {"result-list-show-all-prefix", "Noch"},
                 {"result-list-show-all-suffix", "Produkte"},
                 {"result-list-show-all-button", "Alle zeigen"}}) {
            m->translations->set(k, v);
        }
        return m;
    }

    void make(std::shared_ptr<model::tmpl::ModelTemplateProductSearch> m, const std::vector<Param>& params = {})
    {
        search = std::make_shared<TemplateProductSearch>(m, 1024, 708, 1);
        search->contextMenu = bar;
        if (!params.empty()) {
            // Parameters stay null when none are given. Like the context menu, they are set before
            // addChild, so they are in place when the template is built.
            search->parameters = std::make_shared<model::base::ModelParameterCollection>();
            for (const auto& p : params) {
                std::optional<model::base::ModelParameter::Attributes> attributes;
                // Without a chapter the attributes stay unset, which differs from an attribute
                // with empty text.
                if (p.chapter) attributes = model::base::ModelParameter::Attributes{{"chapter", *p.chapter}};
                search->parameters->addParam(std::make_shared<model::base::ModelParameter>(
                    p.type, model::base::ModelParameter::Value{p.value}, attributes));
            }
        }
        search->setY(60);
        root->addChild(search);
        // The filter is null when the template could not be built, and such a template is a valid
        // outcome for some tests.
        if (search->filter()) {
            search->filter()->addEventListener(
                screen::component::productsearch::ProductSearchMatrixFilter::EVENT_FILTER,
                platform::makeListener([this](platform::Event& e) { filters.push_back(*e.dataAs<Value>()); }));
        }
        frame();
    }

    ProductSearchResult& result() { return *search->result(); }
    screen::navigator::HorizontalScreenNavigator& screens() { return *result().screens(); }
    // NaN while no screen is visible yet, so a plain comparison with a position is false then.
    double shown() { return screens().getCurrentVisible(); }
    void slide() { clock.advance(600); }
    bool backShown() const
    {
        auto control = bar->getControl(ProductSearchResult::BACK_CONTROL);
        return control && control->visible();
    }

    // Finds the views of one type inside the screen at that position. A position without a screen
    // gives an empty list, so callers check the size before they index.
    template <class T>
    std::vector<std::shared_ptr<T>> viewsAt(double position)
    {
        auto screen = result().screenAt(position);
        return screen ? testsupport::screen::findViews<T>(screen->content()) : std::vector<std::shared_ptr<T>>{};
    }

    // Goes straight to the result area and bypasses the panel, so no filter event is recorded.
    // Null options mean that just sector and programme narrow the search.
    void filterSearch(double sector, double program, Value options = nullptr)
    {
        result().search(ProductSearchResult::SEARCH_TYPE_FILTER,
                        Value{{"sector", sector}, {"program", program}, {"options", options}});
    }
    void keyword(const std::string& text)
    {
        result().search(ProductSearchResult::SEARCH_TYPE_KEYWORD, Value{{"keyword", text}});
    }
};

TEST_F(TemplateProductSearchTest, PreselectionFromTheIntent)
{
    struct Case {
        const char* name;
        std::vector<Param> params;
        std::size_t pickers;
        std::size_t searches;
        Value options;
    };
    // Options count only with a valid status: sector 1 with chrome but no status searches with
    // null options. Within a chapter the last option wins, so white then chrome leaves chrome, and
    // an option without a chapter is dropped. A sector that is unknown or no number leaves one
    // picker and starts no search.
    const std::vector<Case> cases{
        {"no parameters", {}, 1, 0, nullptr},
        {"sector alone", {{"sector", "1"}}, 6, 1, nullptr},
        {"options without status", {{"sector", "1"}, {"option", "chrome", "colour"}}, 6, 1, nullptr},
        {"sector, status and two chapters",
         {{"sector", "1"}, {"status", "1"}, {"option", "chrome", "colour"}, {"option", "mixer", "type"}},
         6, 1, Value{{"colour", {"chrome"}}, {"type", {"mixer"}}}},
        {"a programme the sector lacks", {{"sector", "1"}, {"status", "5"}}, 2, 0, nullptr},
        {"an unknown sector", {{"sector", "99"}, {"status", "1"}}, 1, 0, nullptr},
        {"a sector that is no number", {{"sector", "bad"}}, 1, 0, nullptr},
        {"status alone", {{"status", "1"}}, 1, 0, nullptr},
        {"two options of one chapter, one without",
         {{"sector", "1"}, {"status", "1"}, {"option", "white", "colour"}, {"option", "chrome", "colour"}, {"option", "mixer"}},
         6, 1, Value{{"colour", {"chrome"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filters.clear();
        make(model(), c.params);
        search->start();
        // The preselection waits 250: at 249 there are no pickers yet, and one step later they are
        // all built.
        clock.advance(249);
        EXPECT_TRUE(search->filter()->pickers().empty());
        clock.advance(1);
        EXPECT_EQ(search->filter()->pickers().size(), c.pickers);
        ASSERT_EQ(filters.size(), c.searches);
        if (c.searches) {
            EXPECT_EQ(filters[0]["sector"], 1.0);
            EXPECT_EQ(filters[0]["options"], c.options);
            slide();
            EXPECT_EQ(shown(), ProductSearchResult::SCREEN_LINES); // the panel's "filter" reached the result area
        }
        search->dispose();
        // The next round replaces the pointer, but the root would still hold the old template as a
        // child.
        root->removeChild(search.get());
    }
}

TEST_F(TemplateProductSearchTest, OnlyTheFirstStartPreselectsAndDisposalCancels)
{
    make(model(), {{"sector", "1"}});
    search->start();
    clock.advance(300);
    ASSERT_EQ(filters.size(), 1u);
    // A second preselection would set the sector back to 1, so the 3 chosen here must survive stop
    // and start.
    search->filter()->setFilter(3);
    search->stop(); // covered
    search->start(); // shown again
    clock.advance(300);
    EXPECT_EQ(filters.size(), 1u);
    EXPECT_EQ(search->filter()->sector(), 3);
    search->dispose();

    filters.clear();
    make(model(), {{"sector", "1"}});
    search->start();
    clock.advance(100);
    // Disposed at 100 of the 250 delay; the clock then runs to 400, well past the point where the
    // preselection would have fired.
    search->dispose();
    clock.advance(300);
    EXPECT_TRUE(filters.empty());
}

TEST_F(TemplateProductSearchTest, ATemplateThatCannotBeBuiltStaysEmpty)
{
    // Leaves out the named entry and keeps the order of the others, while the helper below swaps
    // in a new value at the same place.
    auto without = [](const std::string& type) {
        productsearchtest::Params params;
        for (const auto& p : productsearchtest::standardTables())
            if (p.first != type) params.push_back(p);
        return params;
    };
    auto with = [](const std::string& type, const std::string& value) {
        productsearchtest::Params params;
        for (const auto& p : productsearchtest::standardTables()) params.push_back(p.first == type ? std::pair{type, value} : p);
        return params;
    };
    struct Case {
        const char* name;
        productsearchtest::Params params;
    };
    const std::vector<Case> cases{
        {"no database", without("database")},
        {"a database outside the build", with("database", "../products.sqlite")},
        {"no products table", without("table-products")},
        {"a table that is no plain name", with("table-matrix", "matrix; DROP")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(model(c.params), {{"sector", "1"}});
        EXPECT_FALSE(search->filter());
        EXPECT_FALSE(search->result());
        EXPECT_EQ(search->numChildren(), 0);
        // Starting a template that has neither filter nor result must do nothing, even with a
        // sector parameter waiting.
        search->start();
        clock.advance(300);
        search->dispose();
        root->removeChild(search.get());
    }

    // A file that does not open: both parts, but the panel keeps its keyword box.
    picture("broken.sqlite", 1, 1);
    make(model(with("database", "broken.sqlite")), {{"sector", "1"}});
    ASSERT_TRUE(search->filter());
    search->start();
    clock.advance(300);
    EXPECT_TRUE(search->filter()->pickers().empty());
    EXPECT_TRUE(search->filter()->input());
    EXPECT_TRUE(filters.empty());
}

TEST_F(TemplateProductSearchTest, SwipeOrderAndBackButton)
{
    make(model());
    EXPECT_EQ(shown(), ProductSearchResult::SCREEN_INTRO); // no teaser: the empty intro at once
    EXPECT_FALSE(backShown());
    struct Step {
        const char* name;
        std::function<void()> act;
        double shown;
        Order order;
    };
    // The steps build on each other and must run in this order. A keyword search drops the lines
    // from the swipe order, so {1, 2, 3, 5} becomes {1, 3}, and going back from 3 then leads to 1
    // and not to 2.
    const std::vector<Step> steps{
        {"filter search", [&] { filterSearch(1, 3); }, 2, {1, 2}},
        {"a line's list", [&] { viewsAt<ProductTile>(2).at(1)->dispatchEventWith(ProductTile::EVENT_TRIGGERED); }, 3, {1, 2, 3}},
        {"detail from the line", [&] { viewsAt<ProductTeaser>(3).at(0)->dispatchEventWith(ProductTeaser::EVENT_TRIGGERED); },
         5, {1, 2, 3, 5}},
        {"keyword search", [&] { keyword("ventil"); }, 3, {1, 3}},
        {"detail from the keyword list",
         [&] { viewsAt<ProductTeaser>(3).at(0)->dispatchEventWith(ProductTeaser::EVENT_TRIGGERED); }, 5, {1, 3, 5}},
        {"back", [&] { backShown() ? result().backButton()->trigger() : void(); }, 3, {1, 3, 5}},
        {"back again skips the lines", [&] { result().backButton()->trigger(); }, 1, {1, 3, 5}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        slide();
        EXPECT_EQ(shown(), step.shown);
        // Going back moves the visible screen but keeps the order, so 5 stays in it after both
        // back steps.
        EXPECT_EQ(screens().swipeOrder, step.order);
        EXPECT_EQ(backShown(), step.shown != 1);
    }
    // A detail left by the back button is swiped in again while the order holds it.
    auto detail = viewsAt<ProductDetail>(5);
    ASSERT_EQ(detail.size(), 1u);
}

TEST_F(TemplateProductSearchTest, ASingleLineOpensItsList)
{
    make(model());
    // The valve option leaves a single line, so the search passes over the lines and shows the
    // list at 3. The lines screen is still built with its one tile, which is why back goes from 3
    // to 2 and then to 1.
    filterSearch(1, 3, Value{{"type", {"valve"}}});
    slide();
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(screens().swipeOrder, (Order{1, 2, 3}));
    EXPECT_EQ(viewsAt<ProductTeaser>(3).size(), 2u);
    result().backButton()->trigger();
    slide();
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(viewsAt<ProductTile>(2).size(), 1u);
    result().backButton()->trigger();
    slide();
    EXPECT_EQ(shown(), 1);
    EXPECT_FALSE(backShown());
}

TEST_F(TemplateProductSearchTest, ThirtyRowsOrTwentyAndShowAll)
{
    struct Case {
        int extra;
        std::size_t first;
        const char* block;
    };
    // Line L3 has one product of its own. With 29 more it has 30, which are all listed; with 30
    // more it has 31, so only 20 are listed and the block names the other 11.
    for (const auto& c : {Case{29, 30, nullptr}, Case{30, 20, "Noch 11 Produkte "}}) {
        SCOPED_TRACE(c.extra);
        std::string sql = "INSERT INTO products (id, A407, A426, C511, article, text_short, item_historical, material) VALUES ";
        // Ids start at 100 and articles at 70000, and every row gets its own material, so the
        // added rows stay distinct products of line L3.
        for (int i = 0; i < c.extra; ++i)
            sql += (i ? ", " : "") + std::string("(") + std::to_string(100 + i) + ", 'L3', 'M', 'X', '" +
                   std::to_string(70000 + i) + "', 'Zeile', 'no', 'Z" + std::to_string(i) + "')";
        productsearchtest::buildDatabase(databaseFile + ".tmp", sql + ";");
        // The database is built under another name and then moved over the old one, so the real
        // path does not hold a half-built file.
        std::filesystem::rename(databaseFile + ".tmp", databaseFile);
        make(model());
        filterSearch(3, 3);
        auto tiles = viewsAt<ProductTile>(2);
        ASSERT_EQ(tiles.size(), 3u);
        tiles[2]->dispatchEventWith(ProductTile::EVENT_TRIGGERED); // L3
        auto rows = viewsAt<ProductTeaser>(3);
        EXPECT_EQ(rows.size(), c.first);
        EXPECT_EQ(bool(result().showAllButton()), c.block != nullptr);
        if (c.block) {
            auto labels = viewsAt<platform::ui::Label>(3);
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const auto& l) { return l->text() == c.block; }));
            result().showAllButton()->trigger();
            rows = viewsAt<ProductTeaser>(3);
            EXPECT_EQ(rows.size(), 31u);
            EXPECT_FALSE(result().showAllButton());
            // Row 20 is the first one added by the button. It has to start right where row 19
            // ends, so no gap stays where the block was.
            EXPECT_EQ(rows[20]->y(), rows[19]->y() + rows[19]->rowHeight());
        }
        // The last row has no separator, whether the list is complete from the start, cut at 20 or
        // extended.
        EXPECT_FALSE(rows.back()->separator());
        EXPECT_TRUE(rows.front()->separator());
        search->dispose();
        root->removeChild(search.get());
        // Puts the standard tables back, as the next round adds its own rows and would otherwise
        // find these as well.
        productsearchtest::buildDatabase(databaseFile + ".tmp");
        std::filesystem::rename(databaseFile + ".tmp", databaseFile);
    }
}

TEST_F(TemplateProductSearchTest, EmptyStates)
{
    make(model());
    struct Case {
        std::function<void()> act;
        double position;
        std::string copy;
    };
    // An empty filter search joins the general text and the advice to adjust the selection with a
    // line break. A keyword of one letter is turned down as too short, while a long one without
    // hits gets the general text alone.
    const std::vector<Case> cases{
        {[&] { filterSearch(1, 1, Value{{"type", {"valve"}}, {"colour", {"chrome"}}}); }, 2,
         "Nichts gefunden.\nÄndern Sie die Auswahl."},
        {[&] { keyword("a"); }, 3, "Zu kurz. "},
        {[&] { keyword("keinsolchesprodukt"); }, 3, "Nichts gefunden. "},
    };
    for (const auto& c : cases) {
        c.act();
        slide();
        auto labels = viewsAt<platform::ui::Label>(c.position);
        // Exactly two labels, headline and copy, also shows that the content of the case before
        // has been cleared.
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0]->text(), "Keine Produkte ");
        EXPECT_EQ(labels[1]->text(), c.copy);
    }
}

TEST_F(TemplateProductSearchTest, TeaserCoverFittedAndArrivingAfterAResult)
{
    auto m = model();
    auto image = std::make_shared<model::base::ModelImage>();
    image->source["sd"] = url(picture("teaser.png", 400, 300));
    m->images.emplace();
    m->images->set("teaser", image);
    make(m);
    // With a teaser still loading there is no intro yet, so no screen is visible; without one, the
    // empty intro shows at once.
    EXPECT_TRUE(std::isnan(shown()));
    keyword("ventil"); // before the teaser arrived
    // No slide is needed here: nothing was visible before, so the list appears directly.
    EXPECT_EQ(shown(), 3);
    waitLoads();
    ASSERT_TRUE(result().teaser());
    // The area is 704 by 708. A 400 by 300 picture needs a factor of 708 / 300 = 2.36 to cover it,
    // which gives 944 by 708. The right and bottom edges are held, so the extra 240 in width runs
    // out to the left.
    const auto& t = *result().teaser();
    EXPECT_NEAR(t.x() + t.width(), 704, 0.01);
    EXPECT_NEAR(t.y() + t.height(), 708, 0.01);
    EXPECT_GE(t.width(), 704 - 0.01);
    EXPECT_GE(t.height(), 708 - 0.01);
    EXPECT_TRUE(screens().inTransition()); // the intro slides in
    slide();
    // The teaser that arrives late takes over from the result already showing, so the slide ends
    // on the intro.
    EXPECT_EQ(shown(), 1);
}

TEST_F(TemplateProductSearchTest, BackControlAfterTheBarDisposedIt)
{
    make(model());
    keyword("ventil");
    slide();
    // Held so that the disposed button can still be compared with its successor.
    auto first = result().backButton();
    ASSERT_TRUE(first && first->visible());
    bar->removeControl(ProductSearchResult::BACK_CONTROL); // covered by another template
    EXPECT_TRUE(first->isDisposed());
    // Opening a detail changes the screen, and that is when the back control is made again.
    viewsAt<ProductTeaser>(3).at(0)->dispatchEventWith(ProductTeaser::EVENT_TRIGGERED);
    slide();
    ASSERT_TRUE(backShown());
    auto second = result().backButton();
    EXPECT_NE(second, first);
    second->trigger();
    slide();
    // The new button has to work as well as show: it leads from the detail back to the keyword
    // list.
    EXPECT_EQ(shown(), 3);
    search->dispose();
    EXPECT_FALSE(bar->hasControl(ProductSearchResult::BACK_CONTROL));
    EXPECT_TRUE(second->isDisposed());
}

} // namespace

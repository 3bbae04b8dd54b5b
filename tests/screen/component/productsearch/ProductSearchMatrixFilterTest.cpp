/*
 * Drives the filter panel with taps on a themed stage, against a database built from the fixture
 * script. Choosing a sector adds a programme picker and one picker for each option layer. Choosing
 * an option rebuilds them and sends a filter event, while the keyword box sends a search event.
 * Both kinds of event are collected in vectors for the tests to inspect. A rebuild replaces the
 * pickers, so tests fetch them again by index: 0 is the sector, 1 the programme, and the layers
 * start at 2.
 */
#include "screen/component/productsearch/ProductSearchMatrixFilter.h"
#include "screen/component/productsearch/ProductSearchResult.h"

#include "platform/core/Event.h"
#include "platform/sql/Connection.h"
#include "platform/ui/Button.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"
#include "screen/theme/VelmoThemePickerList.h"
#include "support/screen/ThemeFixture.h"

#include "ProductSearchFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Value;
using screen::component::productsearch::ProductSearchMatrixFilter;
using screen::component::productsearch::ProductSearchResult;
using screen::theme::VelmoThemePickerList;
using Picker = std::shared_ptr<VelmoThemePickerList>;

class ProductSearchMatrixFilterTest : public themetest::ThemeFixture {
protected:
    // Holds the database file and removes it when destroyed. Being declared before the panel, it
    // outlives it.
    QTemporaryDir dir;
    std::string databaseFile;
    std::shared_ptr<model::tmpl::ModelTemplateProductSearch> model;
    std::shared_ptr<ProductSearchMatrixFilter> panel;
    std::vector<Value> filters;
    std::vector<Value> searches;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        databaseFile = productsearchtest::buildDatabase(dir.filePath("products.sqlite").toStdString());
        model = productsearchtest::productSearchModel(productsearchtest::standardTables());
        model->translations.emplace();
        for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"headline", "Produktsuche"}, {"input-search", "Suchbegriff"}, {"advanced-headline", "Erweitert"},
                 {"choose-productgroup-picker-default", "Bereich wählen"}, {"choose-productgroup-headline", "Hallo"},
                 {"choose-productprogram-picker-default", "Programm wählen"}, {"button-submit", "Suchen"}}) {
            model->translations->set(key, text);
        }
    }

    void TearDown() override
    {
        // The panel goes before the theme fixture that carries it is torn down.
        if (panel) panel->dispose();
        panel.reset();
        ThemeFixture::TearDown();
    }

    // Listeners are attached before the panel is shown, so no event is missed. The payload is
    // copied out, because the vectors are read after the event has passed. No filter is set here;
    // each test makes that first call itself.
    void makePanel()
    {
        panel = std::make_shared<ProductSearchMatrixFilter>(model, databaseFile, 300, 700, 1);
        panel->addEventListener(ProductSearchMatrixFilter::EVENT_FILTER, platform::makeListener([this](platform::Event& e) {
                                    filters.push_back(*e.dataAs<Value>());
                                }));
        panel->addEventListener(ProductSearchMatrixFilter::EVENT_SEARCH, platform::makeListener([this](platform::Event& e) {
                                    searches.push_back(*e.dataAs<Value>());
                                }));
        show(panel);
    }

    // A bad index records a failure and returns null. The choose method stops on that null, but a
    // test that dereferences the result directly needs the index to exist.
    Picker picker(std::size_t index)
    {
        const auto all = panel->pickers();
        if (index >= all.size()) {
            ADD_FAILURE() << "no picker " << index;
            return nullptr;
        }
        return all[index];
    }

    // Opens the picker's list and taps the entry at that index.
    void choose(const Picker& p, int index)
    {
        ASSERT_TRUE(p);
        // The first frame lays out the panel after a rebuild, the second creates the rows of the
        // opened list, and the last lets the selection take effect. Without the second there may
        // be no row to tap.
        frame();
        p->openList();
        frame();
        auto* row = p->list()->rendererFor(index);
        ASSERT_NE(row, nullptr);
        tap(row->localToGlobal({10, row->actualHeight() / 2}));
        frame();
    }

    void tapButton(platform::ui::Button& button)
    {
        frame();
        tap(button.localToGlobal({button.width() / 2, button.height() / 2}));
        frame();
    }

    // An entry without an "enabled" field counts as enabled.
    static std::vector<bool> enabled(const Picker& p)
    {
        std::vector<bool> list;
        for (const auto& item : p->dataProvider()) list.push_back(item.fields.value("enabled", true));
        return list;
    }
    static std::vector<std::string> texts(const Picker& p)
    {
        std::vector<std::string> list;
        for (const auto& item : p->dataProvider()) list.push_back(item.text("text"));
        return list;
    }
};

// Breaks one table name at a time and leaves the others valid, giving twelve cases. Table names
// cannot be bound as SQL parameters, so they have to be checked before they become part of a
// statement.
TEST_F(ProductSearchMatrixFilterTest, ConstructionRefusesMissingOrNonPlainTables)
{
    for (const char* type : {"table-products", "table-matrix", "table-translations"}) {
        for (const char* value : {"", "bad name", "x`y", "a;b"}) {
            productsearchtest::Params params;
            for (auto p : productsearchtest::standardTables()) {
                if (p.first == type) p.second = value;
                params.push_back(p);
            }
            EXPECT_THROW(ProductSearchMatrixFilter(productsearchtest::productSearchModel(params), databaseFile, 300, 700),
                         std::invalid_argument)
                << type << " " << value;
        }
    }
}

TEST_F(ProductSearchMatrixFilterTest, FirstViewAndSectorChoice)
{
    makePanel();
    EXPECT_EQ(panel->input()->text(), "Suchbegriff ");
    EXPECT_EQ(panel->input()->returnKeyLabel(), "go");
    // Only the headline is there before the first filter is set. The sector picker, its label and
    // two teaser labels then bring the count from one to five.
    ASSERT_EQ(panel->scroller()->numChildren(), 1);
    // Compared with an earlier count, since setting up the stage may have made requests of its
    // own.
    const int requests = runtime.garbageCollectionRequests();
    panel->setFilter();
    EXPECT_EQ(runtime.garbageCollectionRequests(), requests + 1);
    EXPECT_FALSE(panel->isConnectionOpen());
    ASSERT_EQ(panel->pickers().size(), 1u);
    auto sectors = picker(0);
    EXPECT_EQ(texts(sectors), (std::vector<std::string>{"Bad ", "Kaputt ", "product-matrix.sidebar.plain.name "}));
    EXPECT_EQ(sectors->selectedIndex(), -1);
    EXPECT_EQ(sectors->defaultButtonLabel(), "Bereich wählen");
    // Sector picker, its label and the two teaser labels below the headline.
    EXPECT_EQ(panel->scroller()->numChildren(), 5);

    // Choosing the sector also selects programme 1, yet no filter event follows, as no option has
    // been chosen.
    choose(sectors, 0);
    EXPECT_EQ(panel->sector(), 1);
    EXPECT_EQ(panel->program(), 1);
    EXPECT_TRUE(panel->options().is_null());
    EXPECT_TRUE(filters.empty());
    const auto all = panel->pickers();
    // Sector, programme, then the layers of programme 1 in display order.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0]->selectedIndex(), 0);
    EXPECT_EQ(texts(all[1]), (std::vector<std::string>{"Aktuell ", "Historisch ", "Alle "}));
    EXPECT_EQ(all[1]->selectedIndex(), 0);
    EXPECT_EQ(all[2]->defaultButtonLabel(), "Farbe");
    EXPECT_EQ(texts(all[2]), (std::vector<std::string>{"All ", "Chrom ", "weiß "}));
    EXPECT_EQ(all[3]->defaultButtonLabel(), "Art");
    EXPECT_EQ(texts(all[4]), (std::vector<std::string>{"All ", "300 mm ", "100 mm "}));
    for (const auto& p : all) {
        // A layer without a choice has index -1 and shows its default label. That differs from
        // index 0, which is the "All " entry.
        if (p != all[0] && p != all[1]) EXPECT_EQ(p->selectedIndex(), -1);
    }
    EXPECT_TRUE(panel->submitButton());
    EXPECT_FALSE(panel->isConnectionOpen());

    // The sector already chosen changes nothing.
    choose(panel->pickers()[0], 0);
    // The same picker object as before proves that nothing was rebuilt.
    EXPECT_EQ(panel->pickers()[2], all[2]);
    EXPECT_TRUE(filters.empty());

    // Another programme brings its own layers, so the colours now offer "Schwarz " where "Chrom "
    // stood. Like the choice of a sector, this sends no event.
    choose(panel->pickers()[1], 1);
    EXPECT_EQ(panel->program(), 2);
    EXPECT_EQ(texts(panel->pickers()[2]), (std::vector<std::string>{"All ", "Schwarz ", "weiß "}));
    EXPECT_TRUE(filters.empty());
}

TEST_F(ProductSearchMatrixFilterTest, ViewsOfSectorsWithoutProgrammesOrWithAnotherProgramme)
{
    makePanel();
    panel->setFilter(3);
    EXPECT_EQ(panel->pickers().size(), 1u);
    EXPECT_EQ(panel->pickers()[0]->selectedIndex(), 2);
    // NaN stands for no programme. It is unequal even to itself, so it has to be tested with
    // isnan.
    EXPECT_TRUE(std::isnan(panel->program()));

    // Programme 5 is not among the sector's entries, so its picker stays unselected and neither
    // layers nor a submit button follow. The last argument asks for a filter event after the
    // rebuild, but none is sent here.
    panel->setFilter(1, 5, nullptr, true);
    ASSERT_EQ(panel->pickers().size(), 2u);
    EXPECT_EQ(panel->pickers()[1]->selectedIndex(), -1);
    EXPECT_FALSE(panel->submitButton());
    EXPECT_TRUE(filters.empty());

    // Sector 2 is in the list but its view cannot be built, and 99 does not exist. Both calls
    // throw to the caller, and the connection is closed even then.
    EXPECT_THROW(panel->setFilter(2), std::runtime_error);
    EXPECT_EQ(panel->pickers().size(), 1u);
    EXPECT_THROW(panel->setFilter(99), std::runtime_error);
    EXPECT_FALSE(panel->isConnectionOpen());
}

TEST_F(ProductSearchMatrixFilterTest, OptionChoicesRebuildAndSearchOnce)
{
    makePanel();
    panel->setFilter(1, 1);
    choose(picker(2), 1); // Chrom
    ASSERT_EQ(filters.size(), 1u);
    // Tapping "Chrom " sends the option's key, not its label, in a list under the layer's name.
    // Sector and programme travel as floating-point numbers.
    EXPECT_EQ(filters[0], (Value{{"sector", 1.0}, {"program", 1.0}, {"options", {{"colour", {"chrome"}}}}}));
    EXPECT_EQ(picker(2)->selectedIndex(), 1);
    // Its own layer stays open; the others follow chrome's relations.
    EXPECT_EQ(enabled(picker(2)), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(texts(picker(3)), (std::vector<std::string>{"All ", "Mischbatterie ", "sap.A426.valve.name ", "Zubehör "}));
    EXPECT_EQ(enabled(picker(3)), (std::vector<bool>{true, true, true, true}));
    // Entries are switched off, not removed: with chrome chosen, "300 mm " stays available and
    // "100 mm " does not, while "All " remains open.
    EXPECT_EQ(enabled(picker(4)), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(enabled(picker(5)), (std::vector<bool>{true, false}));

    choose(picker(2), 0); // All
    ASSERT_EQ(filters.size(), 2u);
    // Choosing "All " drops the layer from the options. As it was the only one, the options become
    // null and not an empty object.
    EXPECT_TRUE(filters[1]["options"].is_null());
    EXPECT_EQ(enabled(picker(5)), (std::vector<bool>{true, true}));

    ASSERT_TRUE(panel->submitButton());
    // The submit button sends the current state again, although nothing has changed since the last
    // event.
    tapButton(*panel->submitButton());
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_TRUE(filters[2]["options"].is_null());
    EXPECT_FALSE(panel->isConnectionOpen());
}

TEST_F(ProductSearchMatrixFilterTest, ChoiceNoLongerAvailableShowsUnselectedAndIsStillSent)
{
    makePanel();
    // The diameter of 100 leaves no type available, so both pickers show no selection. The event
    // still carries both options exactly as they were passed in.
    const Value options{{"type", {"odd"}}, {"dia", {"100"}}};
    panel->setFilter(1, 1, options, true);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0]["options"], options);
    EXPECT_EQ(picker(3)->selectedIndex(), -1);
    EXPECT_EQ(picker(4)->selectedIndex(), -1);
    EXPECT_EQ(enabled(picker(3)), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ProductSearchMatrixFilterTest, RebuildTheDatabaseRejectsSendsNothing)
{
    makePanel();
    // Without the last argument the rebuild is silent, so an event seen later could come only from
    // the tap.
    panel->setFilter(1, 1, Value{{"type", {"mixer"}}});
    // The ghost's condition names a column the products table lacks.
    choose(picker(5), 1);
    // Unlike a direct setFilter call, a choice made by tapping lets no exception out. What shows
    // the failure is that no event arrives.
    EXPECT_TRUE(filters.empty());
    EXPECT_FALSE(panel->isConnectionOpen());
    // The next change rebuilds from scratch.
    panel->setFilter(1, 1);
    EXPECT_EQ(panel->pickers().size(), 6u);
}

TEST_F(ProductSearchMatrixFilterTest, KeywordBox)
{
    makePanel();
    panel->setFilter();
    auto& input = *panel->input();
    auto& button = *panel->searchButton();
    // The box still holds its prompt text, which does not count as a keyword. The empty box tapped
    // next sends nothing either.
    tapButton(button);
    input.setText("");
    tapButton(button);
    EXPECT_TRUE(searches.empty());

    // Spaces are sent untrimmed. Refusing them is left to the result side, which reports the term
    // as too short.
    input.setText("   ");
    tapButton(button);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0], (Value{{"keyword", "   "}}));
    auto result = std::make_unique<ProductSearchResult>(model, databaseFile);
    EXPECT_EQ(result->_searchKeyword(searches[0]["keyword"].get<std::string>()).outcome,
              ProductSearchResult::Outcome::TermTooShort);

    input.setText("Brause");
    // Enter takes the same path as the button and sends the text as typed.
    input.dispatchEventWith(platform::ui::TextInput::EVENT_ENTER);
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[1]["keyword"], "Brause");
    EXPECT_TRUE(filters.empty());
}

TEST_F(ProductSearchMatrixFilterTest, ConnectionClosedBetweenActionsBesideAnotherConnection)
{
    // Stays open through the entire test, to show that the panel opens and closes a connection of
    // its own. The count of 12 at the end proves this one still works.
    platform::sql::Connection other;
    other.openReadOnly(databaseFile);
    makePanel();
    panel->setFilter();
    EXPECT_FALSE(panel->isConnectionOpen());
    choose(picker(0), 0);
    EXPECT_FALSE(panel->isConnectionOpen());
    choose(picker(2), 2);
    EXPECT_FALSE(panel->isConnectionOpen());
    choose(picker(3), 1);
    EXPECT_FALSE(panel->isConnectionOpen());
    // Three choices but two events, because choosing the sector sends none.
    EXPECT_EQ(filters.size(), 2u);
    EXPECT_EQ(other.query("SELECT count(*) FROM products").at(0).at(std::size_t(0)).integer(), 12);

    // Disposing also clears the sector to NaN. The teardown disposes the panel a second time, so a
    // repeated call must do no harm.
    panel->dispose();
    EXPECT_FALSE(panel->isConnectionOpen());
    EXPECT_TRUE(std::isnan(panel->sector()));
}

} // namespace

/*
 * Checks the FAQ search panel against a real SQLite file. A test builds the database and panel
 * with makePanel, then types, presses Enter or the button, or picks a category, much as a user
 * would. The panel answers through its result event, whose entries the fixture appends to a list,
 * so tests can check both what was found and whether a search ran at all. The expected names and
 * questions come from the shared SQL script, in places extended or altered by extra SQL.
 */
#include "screen/component/faq/FaqSearchFilter.h"

#include "platform/ui/Button.h"
#include "platform/ui/ListItem.h"
#include "platform/ui/TextInput.h"
#include "screen/theme/VelmoThemePickerList.h"
#include "support/screen/ThemeFixture.h"

#include "FaqFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

using screen::component::faq::FaqSearchFilter;
using Questions = std::vector<std::string>;

class FaqSearchFilterTest : public themetest::ThemeFixture {
protected:
    // Holds the database file for one test. The directory goes away with the fixture, after
    // TearDown has disposed the panel and so closed its connection.
    QTemporaryDir dir;
    std::string databaseFile;
    std::shared_ptr<FaqSearchFilter> panel;
    std::vector<FaqSearchFilter::Entries> results;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        databaseFile = dir.filePath("faq.sqlite").toStdString();
    }

    void TearDown() override
    {
        // The panel may be null here, as a test can dispose and reset it itself.
        if (panel) panel->dispose();
        panel.reset();
        ThemeFixture::TearDown();
    }

    // Builds the database before the panel, whose model points to the file. With build set to
    // false no file is written, and the panel has to cope with a database that is not there. A
    // second call in one test replaces the panel without disposing the old one, so the caller does
    // that first.
    void makePanel(const std::string& extraSql = {}, bool build = true)
    {
        if (build) faqtest::buildDatabase(databaseFile, extraSql);
        panel = std::make_shared<FaqSearchFilter>(faqtest::faqModel(databaseFile), 320, 700, 1);
        // The listener is attached before the panel is shown, so no result is missed. The entries
        // are copied out of the event and can be read after it has ended.
        panel->addEventListener(FaqSearchFilter::EVENT_RESULT, platform::makeListener([this](platform::Event& e) {
                                    results.push_back(*e.dataAs<FaqSearchFilter::Entries>());
                                }));
        show(panel);
    }

    void type(const std::string& text) { panel->input()->setText(text); }
    // Sends the field's Enter event directly, without a key press or focus.
    void enter() { panel->input()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER); }
    void pressSearch() { panel->searchButton()->trigger(); }

    // Picks the top-level category of that name.
    void chooseCategory(const std::string& name)
    {
        // The picker's labels carry a trailing space after the category name, so the comparison
        // adds one. The index set is the position in the picker, and setting it starts a search at
        // once.
        const auto& picker = panel->categoryPicker();
        for (int i = 0; i < picker->numItems(); ++i) {
            if (picker->itemAt(i)->text("text") == name + " ") return picker->setSelectedIndex(i);
        }
        ADD_FAILURE() << "no category " << name;
    }

    Questions lastQuestions() const
    {
        Questions questions;
        // No search and a search without hits both give an empty list, so tests that care about
        // the difference look at results as well.
        if (results.empty()) return questions;
        for (const auto& entry : results.back()) questions.push_back(entry.question);
        return questions;
    }

    // The tree is a flat list whose levels refer to each other by index; this turns such indexes
    // into names.
    std::vector<std::string> names(const std::vector<std::size_t>& indexes) const
    {
        std::vector<std::string> result;
        for (std::size_t i : indexes) result.push_back(panel->categories()[i].name);
        return result;
    }
};

TEST_F(FaqSearchFilterTest, CategoryTreeOffersTwoLevelsInOrder)
{
    makePanel();
    EXPECT_EQ(names(panel->topLevel()), (std::vector<std::string>{"Montage", "Armaturen", "Leer", "Zwei"}));
    // topLevel holds indexes into categories, so position 1 there is "Armaturen", wherever that
    // lies in the flat list.
    const auto& armaturen = panel->categories()[panel->topLevel()[1]];
    EXPECT_TRUE(armaturen.hasChildren);
    EXPECT_EQ(names(armaturen.children), (std::vector<std::string>{"Einhebel", "Thermostate"}));
    // "children" 2 counts as none: its rows are not resolved.
    const auto& zwei = panel->categories()[panel->topLevel()[3]];
    EXPECT_FALSE(zwei.hasChildren);
    EXPECT_TRUE(zwei.children.empty());
    EXPECT_EQ(panel->categoryPicker()->defaultButtonLabel(), "Kategorie wählen");
    EXPECT_EQ(panel->categoryPicker()->selectedIndex(), -1);
    EXPECT_TRUE(panel->isConnectionOpen());
    // Disposing the panel is what closes its database connection, which stays open for as long as
    // the panel is in use.
    panel->dispose();
    EXPECT_FALSE(panel->isConnectionOpen());
}

TEST_F(FaqSearchFilterTest, RepeatedCategoryIdsAreTakenOnce)
{
    // A row that repeats id 1 under itself and a pair pointing at each other
    // would send a walk over id_parent round for ever.
    makePanel("INSERT INTO faq_categories VALUES (1, 1, 'Kreis', 1, 0), (1, NULL, 'Doppelt', 1, 9),"
              " (60, 61, 'A', 1, 1), (61, 60, 'B', 1, 1), (12, 1, 'Unter', 1, 3), (13, 12, 'Tiefer', 0, 1);");
    // "Kreis" and "Doppelt" repeat an id that is already taken and are dropped. "A" and "B" have
    // just each other as parent, so no path from the top level leads to them.
    EXPECT_EQ(names(panel->topLevel()), (std::vector<std::string>{"Montage", "Armaturen", "Leer", "Zwei"}));
    const auto& armaturen = panel->categories()[panel->topLevel()[1]];
    EXPECT_EQ(names(armaturen.children), (std::vector<std::string>{"Einhebel", "Thermostate", "Unter"}));
    EXPECT_EQ(names(panel->categories()[armaturen.children[2]].children), (std::vector<std::string>{"Tiefer"}));
}

TEST_F(FaqSearchFilterTest, WordsAreAlternativesMatchedAsLiteralText)
{
    makePanel();
    struct Case {
        std::string term;
        Questions questions;
    };
    // Two words find entries that contain either one, and "wasser" shows that answers are searched
    // too. Percent sign, underscore and backslash match themselves instead of acting as wildcards,
    // and letter case is ignored even for umlauts. The result {""} is one hit whose question is
    // empty, while {} means no hit.
    const std::vector<Case> cases{
        {"wasser  handbuch", {"Wie reinige ich die Armatur?", "Wo steht C:\\pfad?"}},
        {"100%", {"Was bedeutet 100% Kalkschutz?"}},
        {"nichts_mehr", {"Was bedeutet 100% Kalkschutz?"}},
        {"c:\\pfad", {"Wo steht C:\\pfad?"}},
        {"überwurf", {"Dichtung am ÜBERWURF"}},
        {"  einhebel ", {""}},
        {"kein_treffer", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        type(c.term);
        enter();
        // A search without hits still sends its event, with an empty list, so this holds for the
        // last term too.
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(lastQuestions(), c.questions);
        results.clear();
    }
    // Words are split at spaces alone, so the tab stays inside "b\tc". The wildcard characters and
    // the backslash each get a backslash in front, for use in a LIKE pattern.
    EXPECT_EQ(FaqSearchFilter::words(" a  b\tc %_\\ "), (std::vector<std::string>{"a", "b\tc", "\\%\\_\\\\"}));
}

TEST_F(FaqSearchFilterTest, ResultTextsAreTrimmedAndNullIsEmpty)
{
    makePanel();
    type("reinige");
    enter();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].size(), 1u);
    EXPECT_EQ(results[0][0].question, "Wie reinige ich die Armatur?");
    EXPECT_EQ(results[0][0].answer, "Mit Wasser.");
    type("überwurf");
    enter();
    ASSERT_EQ(results.back().size(), 1u);
    // The entry is found by its question and has no answer; a missing text arrives as an empty
    // string.
    EXPECT_EQ(results.back()[0].answer, "");
}

TEST_F(FaqSearchFilterTest, CategorySetEachEntryOnceInLinkOrder)
{
    makePanel();
    chooseCategory("Armaturen");
    ASSERT_EQ(results.size(), 1u);
    // An entry with more than one link to the chosen category still appears once.
    EXPECT_EQ(lastQuestions(), (Questions{"Wie montiere ich das Thermostat?", "", "Wie reinige ich die Armatur?",
                                          "Doppelt verknüpft"}));
    ASSERT_TRUE(panel->subcategoryPicker());
    // Index 0 is the entry for all subcategories and is preselected, which shifts the real ones by
    // one: "Einhebel" is 1 and "Thermostate" is 2.
    EXPECT_EQ(panel->subcategoryPicker()->selectedIndex(), 0);
    panel->subcategoryPicker()->setSelectedIndex(2); // Thermostate
    EXPECT_EQ(lastQuestions(),
              (Questions{"Wie montiere ich das Thermostat?", "Wie reinige ich die Armatur?", "Doppelt verknüpft"}));
    // Words and category together must both match.
    type("armatur");
    pressSearch();
    EXPECT_EQ(lastQuestions(), (Questions{"Wie reinige ich die Armatur?"}));
}

TEST_F(FaqSearchFilterTest, EnterNeedsATermTheButtonACategoryOrATerm)
{
    makePanel();
    // The field shows its default text at this point, which does not count as a term. Blanks do
    // not either, and without a category the button has nothing to search for.
    enter(); // the default text
    type("   ");
    enter();
    pressSearch();
    EXPECT_TRUE(results.empty());
    chooseCategory("Montage");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(lastQuestions(), (Questions{"Was bedeutet 100% Kalkschutz?", "Wo steht C:\\pfad?"}));
    // With a category only, Enter still searches nothing; the button does.
    type("");
    enter();
    EXPECT_EQ(results.size(), 1u);
    pressSearch();
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(FaqSearchFilterTest, SubcategoryPickerButtonAndHints)
{
    makePanel();
    // Noted while there is no subcategory picker, to check at the end that the button returns to
    // this place once the picker is gone.
    const double buttonY = panel->searchButton()->y();
    EXPECT_TRUE(panel->categoryHint()->visible());
    EXPECT_FALSE(panel->subcategoryHint()->visible());
    EXPECT_EQ(panel->categoryHint()->x(), panel->subcategoryHint()->x());
    EXPECT_EQ(panel->categoryHint()->y(), panel->subcategoryHint()->y());

    chooseCategory("Armaturen");
    auto sub = panel->subcategoryPicker();
    ASSERT_TRUE(sub);
    // The two subcategories plus the entry for all of them.
    EXPECT_EQ(sub->numItems(), 3);
    EXPECT_EQ(sub->itemAt(0)->text("text"), "Alle Unterkategorien");
    // The picker's y is relative to its parent, so the parent's y is added before comparing with
    // the button.
    EXPECT_GT(panel->searchButton()->y(), sub->parent()->y() + sub->y() + sub->height());
    EXPECT_FALSE(panel->categoryHint()->visible());
    EXPECT_TRUE(panel->subcategoryHint()->visible());
    EXPECT_GT(panel->hintArea()->y(), panel->searchButton()->y() + panel->searchButton()->height());

    chooseCategory("Leer"); // children 1 without rows: the "all" entry alone
    ASSERT_TRUE(panel->subcategoryPicker());
    EXPECT_EQ(panel->subcategoryPicker()->numItems(), 1);

    chooseCategory("Zwei"); // children 2: no subcategory picker
    EXPECT_FALSE(panel->subcategoryPicker());
    EXPECT_EQ(panel->searchButton()->y(), buttonY);
    EXPECT_TRUE(panel->categoryHint()->visible());
    EXPECT_FALSE(panel->subcategoryHint()->visible());
}

TEST_F(FaqSearchFilterTest, WithoutCategoriesOrDatabaseTheFieldAlone)
{
    struct Case {
        const char* name;
        std::string extraSql;
        bool build;
    };
    for (const auto& c : {Case{"empty table", "DELETE FROM faq_categories;", true},
                          Case{"no top level", "UPDATE faq_categories SET id_parent = 99;", true},
                          Case{"no database", "", false}}) {
        SCOPED_TRACE(c.name);
        // Leaves just this round's results, so the size check below counts a single search.
        results.clear();
        makePanel(c.extraSql, c.build);
        // With no category to offer, the picker and the search button are both left out, and Enter
        // is the way to search.
        EXPECT_FALSE(panel->categoryPicker());
        EXPECT_FALSE(panel->searchButton());
        EXPECT_TRUE(panel->input());
        type("armatur");
        enter();
        ASSERT_EQ(results.size(), 1u);
        // With a database the term finds entries even when the categories are unusable; without
        // one the event still comes, with an empty list.
        EXPECT_EQ(results[0].empty(), !c.build);
        // The panel is disposed first, which closes its connection, and then the file is deleted.
        // If it stayed, the round without a database would find the one from the round before.
        panel->dispose();
        panel.reset();
        QFile::remove(QString::fromStdString(databaseFile));
    }
}

} // namespace

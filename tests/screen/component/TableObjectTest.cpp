/*
 * Checks the table component from its column arithmetic up to the finished layout. A table is
 * filled with columns first, then rows and footers, and adding it to the stage builds the labels
 * and closes it to changes. The tests follow that order, first breaking it to pin the error texts,
 * then measuring the labels of tables that were built properly. The width calculation is static
 * and is tested with plain numbers, while the rest needs a loaded theme.
 */
#include "screen/component/TableObject.h"

#include "platform/ui/Label.h"
#include "support/screen/ThemeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using screen::component::TableObject;
using Cells = std::vector<TableObject::Cell>;

TEST(TableObjectWidths, FromNeedShareAndOverflow)
{
    struct Case {
        std::vector<double> needed;
        double width;
        std::vector<double> widths;
    };
    // With 400 for four columns the equal share is 100. In the first case 50, 50 and 80 fit and
    // keep their need, so the wide column gets 400 - 180 = 220. In the second nothing exceeds its
    // share and all get 100. In the third, 301 - 30 = 271 is split between two wide columns as 135
    // each. Widths are whole numbers, so a pixel may be left over, as in the last case, where 201
    // gives 100 and 100.
    const std::vector<Case> cases{
        {{50, 50, 300, 80}, 400, {50, 50, 220, 80}},
        {{60, 70, 80, 90}, 400, {100, 100, 100, 100}},
        {{30, 200, 200}, 301, {30, 135, 135}},
        {{100, 100}, 201, {100, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableObject::columnWidths(c.needed, c.width), c.widths);
    }
}

class TableObjectTest : public themetest::ThemeFixture {
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
    }
};

// Each misuse, in the order the conditions are tested.
TEST_F(TableObjectTest, MisuseFailsWithItsText)
{
    using Step = std::function<void(TableObject&)>;
    struct Case {
        const char* text;
        std::function<std::shared_ptr<TableObject>()> make;
        Step step;
    };
    auto table = [] { return std::make_shared<TableObject>(400, 300, 1); };
    // The smallest complete table: one column and a row of matching length, so a step that fails
    // on it fails for its own reason.
    auto filled = [] {
        auto t = std::make_shared<TableObject>(400, 300, 1);
        t->addColumn("A");
        t->addRow(Cells{"x"});
        return t;
    };
    // The first step breaks two rules, adding a column after a row and giving it an empty title;
    // the text shows that the row rule is tested first. An absent title counts as an empty one.
    const std::vector<Case> cases{
        {"Cannot add columns, after rows has been inserted", filled, [](TableObject& t) { t.addColumn(""); }},
        {"Column title cannot be empty", table, [](TableObject& t) { t.addColumn(""); }},
        {"Column title cannot be empty", table, [](TableObject& t) { t.addColumn(std::nullopt); }},
        {"Cannot add empty row", table, [](TableObject& t) { t.addRow(std::nullopt); }},
        {"Row length must be equal to column length", filled, [](TableObject& t) { t.addRow(Cells{"a", "b"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = c.make();
        try {
            c.step(*t);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }

    struct Build {
        const char* text;
        std::shared_ptr<TableObject> table;
    };
    auto noColumns = std::make_shared<TableObject>(400, 300, 1);
    // These fail when added to the stage, not when constructed. The first three have no columns
    // either, yet report their size or scale, so the empty table check comes last and is reached
    // just by the table whose measures are complete.
    const std::vector<Build> builds{
        {"Width and Height cannot be NaN", std::make_shared<TableObject>()},
        {"Scale cannot be NaN", std::make_shared<TableObject>(400, 300)},
        {"Table requires a total width and height", std::make_shared<TableObject>(400, TableObject::NONE, 1)},
        {"Cannot add empty table", noColumns},
    };
    for (const auto& b : builds) {
        SCOPED_TRACE(b.text);
        try {
            root->addChild(b.table);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), b.text);
        }
        // Takes the rejected table off the root so that the next one is added without it.
        root->removeChild(b.table.get());
    }

    // On the stage nothing may change any more; an empty footer adds nothing.
    auto onStage = filled();
    onStage->addFooter("");
    onStage->addFooter(std::nullopt);
    root->addChild(onStage);
    EXPECT_TRUE(onStage->footerLabels().empty());
    // The column step would also break the rule about existing rows, but the stage message is
    // expected, so the stage check comes before it.
    for (const Step& step : std::vector<Step>{[](TableObject& t) { t.addColumn("B"); },
                                              [](TableObject& t) { t.addRow(Cells{"y"}); },
                                              [](TableObject& t) { t.addFooter("f"); }}) {
        try {
            step(*onStage);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Cannot modify table after inserted to stage");
        }
    }
    onStage->dispose();
}

TEST_F(TableObjectTest, LaysOutRowsBelowTheHeaderAndFootersBelowThem)
{
    auto table = std::make_shared<TableObject>(400, 300, 1);
    for (const char* title : {"Pos.", "Beschreibung", "Nr.", "VPE"}) table->addColumn(title);
    table->addRow(Cells{"1", "Kartusche", "A 1", "1"});
    table->addRow(Cells{"", std::nullopt, "", ""}); // a row without cells has no height
    table->addRow(Cells{"2", "Eine sehr lange Beschreibung, die im schmalen Feld mehrere Zeilen braucht", "B 2", "2"});
    table->addFooter("* Verfügbarkeit auf Anfrage");
    show(table);

    const auto& header = table->headerLabels();
    ASSERT_EQ(header.size(), 4u);
    double x = 0;
    // Header cells stand side by side without gaps: each x is the sum of the widths before it, and
    // the total must fill the table's 400.
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(header[c]->x(), x);
        EXPECT_EQ(header[c]->y(), 0);
        x += table->widths()[c];
    }
    EXPECT_DOUBLE_EQ(x, 400);
    EXPECT_GT(table->widths()[1], 100); // the long text takes what the short columns leave
    const auto& rows = table->rowLabels();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0]->y(), header[0]->height());
    // Empty and absent cells get no label, but the row keeps its entry, so row indexes still match
    // the order of the addRow calls.
    for (const auto& cell : rows[1]) EXPECT_FALSE(cell);
    // The third row starts right below the first, because the second adds no height. The
    // description cell stands for the height of its row here, and the footer below is measured the
    // same way.
    EXPECT_EQ(rows[2][0]->y(), rows[0][0]->y() + rows[0][1]->height());
    EXPECT_GT(rows[2][1]->height(), rows[0][1]->height());
    ASSERT_EQ(table->footerLabels().size(), 1u);
    EXPECT_EQ(table->footerLabels()[0]->y(), rows[2][0]->y() + rows[2][1]->height());
    table->dispose();
}

TEST_F(TableObjectTest, AWideHeaderOverEmptyCellsIsBalancedLikeAWideCell)
{
    auto table = std::make_shared<TableObject>(400, 300, 1);
    table->addColumn("A");
    table->addColumn("Eine Überschrift, die breiter ist als ihr Anteil");
    table->addColumn("C");
    table->addColumn("D");
    // The cell under the long header is empty, so the header text alone has to push its column
    // beyond the equal share of 100, at the cost of the others.
    table->addRow(Cells{"1", "", "3", "4"});
    show(table);
    const auto& w = table->widths();
    EXPECT_GT(w[1], 100);
    EXPECT_LT(w[0], 100);
    EXPECT_DOUBLE_EQ(w[0] + w[1] + w[2] + w[3], 400);
    table->dispose();
}

} // namespace

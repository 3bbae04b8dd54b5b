/*
 * Covers a popup that shows a spare parts table, an exploded drawing or both. A test fills the
 * public fields first and then calls open(), which attaches the popup to the root and starts it.
 * The drawing loads asynchronously, so tests pump the event loop until the state leaves Loading.
 * The table's x tells the layouts apart: 256 when it stands alone, 512 while a drawing is beside
 * it.
 */
#include "screen/popup/SparePartExpDrawingPopup.h"

#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/file/FilePath.h"
#include "platform/ui/Label.h"
#include "screen/component/TableObject.h"
#include "support/EventLoop.h"
#include "support/screen/ThemeFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Value;
using screen::popup::SparePartExpDrawingPopup;
using State = SparePartExpDrawingPopup::DrawingState;

// replaced is a Value because the number -1 and the string "-1" must have the same effect; the
// default 0 gives no marker. Position "1" yields the order number "A1".
Value part(const std::string& position, const std::string& accessory, Value replaced = 0)
{
    return Value{{"position", position}, {"name", "Teil " + position}, {"spare_part", "A" + position},
                 {"unit", 1},           {"replaced", replaced},      {"accessory", accessory}};
}

class SparePartExpDrawingPopupTest : public themetest::ThemeFixture {
protected:
    QTemporaryDir dir;
    std::shared_ptr<SparePartExpDrawingPopup> popup;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        popup = std::make_shared<SparePartExpDrawingPopup>();
        popup->title = "Explosionszeichnung";
    }
    void TearDown() override
    {
        // Tests that dispose the popup themselves must not lead to a second dispose().
        if (!popup->isDisposed()) popup->dispose();
        ThemeFixture::TearDown();
    }

    std::string drawingUrl(int width = 300, int height = 200)
    {
        const QString path = dir.filePath("drawing.png");
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(0xFF996633);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not fit a function with a result.
        EXPECT_TRUE(image.save(path));
        return platform::file::toUrl(path.toStdString());
    }

    void open()
    {
        root->addChild(popup);
        popup->start();
    }

    std::string cell(std::size_t row, std::size_t column) const
    {
        // at() throws for a row or column outside the table, whereas an empty slot reads as an
        // empty string.
        const auto& label = popup->table()->rowLabels().at(row).at(column);
        return label ? label->text() : std::string();
    }
};

TEST_F(SparePartExpDrawingPopupTest, RowsAccessoryHeadingAndOnRequest)
{
    // Four parts give five rows: the heading goes in before the first "Z" part, the given order
    // stays, and part 4 gets no second heading. Parts 2 and 3 carry the star, once from a string
    // and once from a number, and share one footer.
    popup->spareParts = std::vector<Value>{part("1", "L"), part("2", "Z", "-1"), part("3", "L", -1), part("4", "Z")};
    open();
    const auto& table = popup->table();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowLabels().size(), 5u);
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(1, 1), "Sonderzubehör:");
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(cell(2, 2), "A2 *");
    EXPECT_EQ(cell(3, 2), "A3 *");
    EXPECT_EQ(cell(4, 2), "A4");
    EXPECT_EQ(cell(0, 3), "1");
    ASSERT_EQ(table->footerLabels().size(), 1u);
    EXPECT_EQ(table->footerLabels()[0]->text(), "* Verfügbarkeit auf Anfrage");
    // Spare parts alone: the table in the middle, no loader.
    EXPECT_EQ(table->x(), 256);
    EXPECT_EQ(table->y(), 68);
    EXPECT_FALSE(popup->loader());
    EXPECT_EQ(popup->drawingState(), State::NotLoaded);
}

TEST_F(SparePartExpDrawingPopupTest, HeaderTextsFromTheTranslations)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> translations;
        std::vector<std::string> headers;
        bool footer;
    };
    // A missing key and an empty text both fall back to the built-in header; a non-empty
    // translation such as "PU" replaces it.
    const std::vector<Case> cases{
        {"none", {}, {"Pos.-nr.", "Prod. Beschreibung", "Best.-Nr.", "VPE"}, false},
        {"present", {{"popup-expdrawing-sparepart-header-vpe", "PU"}}, {"Pos.-nr.", "Prod. Beschreibung", "Best.-Nr.", "PU"}, false},
        {"empty", {{"popup-expdrawing-sparepart-header-pos", ""}}, {"Pos.-nr.", "Prod. Beschreibung", "Best.-Nr.", "VPE"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popup = std::make_shared<SparePartExpDrawingPopup>();
        popup->spareParts = std::vector<Value>{part("1", "L")};
        // The optional must be engaged before set() can be reached through it. In the first case
        // it stays engaged but empty.
        popup->translations.emplace();
        for (const auto& [k, v] : c.translations) popup->translations->set(k, v);
        open();
        std::vector<std::string> headers;
        for (const auto& label : popup->table()->headerLabels()) headers.push_back(label->text());
        EXPECT_EQ(headers, c.headers);
        EXPECT_TRUE(popup->table()->footerLabels().empty());
        popup->dispose();
        root->removeChildren();
    }
}

TEST_F(SparePartExpDrawingPopupTest, DrawingAloneFillsTheWidth)
{
    popup->expDrawing = drawingUrl(3000, 200);
    open();
    ASSERT_TRUE(popup->loader());
    EXPECT_NEAR(popup->loader()->x() + popup->loader()->width() / 2, 512, 1);
    EXPECT_EQ(popup->drawingState(), State::Loading);
    // Waits for any end of the loading, so a failure shows in the next check instead of running
    // into the timeout.
    ASSERT_TRUE(testsupport::pumpUntil([this] { return popup->drawingState() != State::Loading; }));
    EXPECT_EQ(popup->drawingState(), State::Loaded);
    EXPECT_FALSE(popup->loader());
    ASSERT_TRUE(popup->drawing());
    // 3000 pixels shrink to 1024 minus a margin of 10 on each side, 1004.
    EXPECT_NEAR(popup->drawing()->width(), 1024 - 20, 0.01);
    EXPECT_NEAR(popup->drawing()->x(), 10, 0.01);
    EXPECT_FALSE(popup->table());
}

TEST_F(SparePartExpDrawingPopupTest, DrawingBesidePartsAndNeverEnlargedBeyondTwice)
{
    popup->expDrawing = drawingUrl(50, 40);
    popup->spareParts = std::vector<Value>{part("1", "L")};
    open();
    EXPECT_EQ(popup->table()->x(), 512);
    ASSERT_TRUE(testsupport::pumpUntil([this] { return popup->drawingState() != State::Loading; }));
    ASSERT_TRUE(popup->drawing());
    EXPECT_DOUBLE_EQ(popup->drawing()->width(), 100); // "sd": at most twice its pixels
    // The left half has 512 - 20 = 492 usable pixels; 392 remain beside the 100 wide drawing, so x
    // = 10 + 196 = 206.
    EXPECT_DOUBLE_EQ(popup->drawing()->x(), 10 + (512 - 20 - 100) / 2.0);
}

TEST_F(SparePartExpDrawingPopupTest, AFailingDrawingMovesTheTableToTheMiddle)
{
    popup->expDrawing = platform::file::toUrl(dir.filePath("missing.png").toStdString());
    popup->spareParts = std::vector<Value>{part("1", "L")};
    open();
    ASSERT_TRUE(testsupport::pumpUntil([this] { return popup->drawingState() != State::Loading; }));
    EXPECT_EQ(popup->drawingState(), State::Failed);
    EXPECT_FALSE(popup->loader());
    EXPECT_EQ(popup->table()->x(), 256);
}

TEST_F(SparePartExpDrawingPopupTest, StoppedOrClosedWhileTheDrawingLoads)
{
    popup->expDrawing = drawingUrl();
    open();
    popup->stop();
    EXPECT_EQ(popup->drawingState(), State::NotLoaded);
    popup->start();
    EXPECT_EQ(popup->drawingState(), State::Loading);
    popup->dispose();
    // The predicate never holds, so this pumps for the full 200 and lets a late load result
    // arrive; it must not create a drawing on the disposed popup.
    testsupport::pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(popup->drawing());
}

} // namespace

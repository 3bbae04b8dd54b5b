/*
 * Checks how the two popup bases size, place, title and close themselves. Dialogs are opened
 * directly on the stage with open() and measured at once, whereas the full-screen popups go
 * through root().pushPopup() and need frames to run before they are started or gone. Two small
 * subclasses set protected switches in their constructors and expose protected parts for reading.
 * The expected pixel values rest on the 1024 x 768 stage the fixture starts before each test.
 */
#include "screen/ShellFixture.h"

#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/popup/DialogPopup.h"
#include "screen/popup/Popup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shelltest;
using screen::popup::DialogPopup;
using screen::popup::Popup;

namespace {

// A dialog with a content block of a given size.
class Sized : public DialogPopup {
public:
    Sized(double w, double h, double contentHeight, bool force) : DialogPopup(w, h), _contentHeight(contentHeight)
    {
        _forceSizeByPopupHeight = force;
    }
    double backgroundWidth() const { return _background->width(); }
    double backgroundHeight() const { return _background->height(); }

protected:
    // The base runs first because the next line needs _content. draw() comes last, so the layout
    // is computed with the quad already inside.
    void _initialize() override
    {
        DialogPopup::_initialize();
        _content->addChild(std::make_shared<platform::display::Quad>(50, _contentHeight));
        draw();
    }

private:
    double _contentHeight;
};

class Shown : public Popup {
public:
    Shown(bool header, bool closeable)
    {
        _hasHeader = header;
        _isUserCloseable = closeable;
    }
    platform::ui::ScrollContainer& content() const { return *_content; }
    // Looks two levels down, at Labels that are direct children of a child Sprite. The first match
    // wins, null means no title, and the popup keeps ownership of the returned pointer.
    platform::ui::Label* titleLabel() const
    {
        for (const auto& c : children()) {
            if (auto* sprite = dynamic_cast<platform::display::Sprite*>(c.get())) {
                for (const auto& g : sprite->children())
                    if (auto* l = dynamic_cast<platform::ui::Label*>(g.get())) return l;
            }
        }
        return nullptr;
    }
    int images() const
    {
        int n = 0;
        for (const auto& c : children())
            if (auto* sprite = dynamic_cast<platform::display::Sprite*>(c.get()))
                for (const auto& g : sprite->children()) n += dynamic_cast<platform::display::Image*>(g.get()) != nullptr;
        return n;
    }
};

class PopupBasesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        start(1024, 768, "desktop", false);
    }
};

} // namespace

TEST_F(PopupBasesTest, VerticalAlignmentOnA768PixelStage)
{
    struct Case {
        const char* vAlign;
        double y;
    };
    // A height of 400 leaves 368 free pixels: bottom takes 368, center and middle half of it, 184,
    // and top a quarter, 92. Horizontally it is (1024 - 400) / 2 = 312 in each case.
    for (const Case& c : {Case{"top", 92}, Case{"bottom", 368}, Case{"center", 184}, Case{"middle", 184}}) {
        SCOPED_TRACE(c.vAlign);
        auto d = std::make_shared<Sized>(400, 400, 100, true);
        d->vAlign = c.vAlign;
        d->open(stage());
        EXPECT_EQ(d->y(), c.y);
        EXPECT_EQ(d->x(), 312);
        d->close();
    }
}

TEST_F(PopupBasesTest, SizesFromContentPaddingsAndNaN)
{
    // Forced: exactly popupHeight, the content overflows.
    auto forced = std::make_shared<Sized>(300, 200, 500, true);
    forced->open(stage());
    EXPECT_EQ(forced->backgroundHeight(), 200);
    forced->close();
    // Not forced: at least the content plus paddings.
    auto grown = std::make_shared<Sized>(300, 200, 500, false);
    grown->paddingTop = 10;
    grown->paddingBottom = 20;
    grown->open(stage());
    // 500 + 10 + 20 = 530, which exceeds the requested 200; the width stays as requested.
    EXPECT_EQ(grown->backgroundHeight(), 530);
    EXPECT_EQ(grown->backgroundWidth(), 300);
    grown->close();
    // A NaN width keeps the background's side, whatever the content.
    auto unsized = std::make_shared<Sized>(std::nan(""), 200, 100, true);
    unsized->open(stage());
    // The quad is 50 wide, so 100 cannot stem from the content.
    EXPECT_EQ(unsized->backgroundWidth(), 100);
    EXPECT_EQ(unsized->backgroundHeight(), 200);
    unsized->close();
}

TEST_F(PopupBasesTest, OpenAndCloseOnceAndTheCloseCallback)
{
    auto d = std::make_shared<Sized>(300, 200, 10, true);
    int opens = 0, closes = 0;
    d->addEventListener(DialogPopup::EVENT_OPEN, platform::makeListener([&](platform::Event&) { ++opens; }));
    d->addEventListener(DialogPopup::EVENT_CLOSE, platform::makeListener([&](platform::Event&) { ++closes; }));
    d->close(); // never opened: nothing
    d->open(stage());
    // A repeated open() or close() must not fire its event again.
    d->open(stage());
    EXPECT_EQ(opens, 1);
    d->close();
    d->close();
    EXPECT_EQ(closes, 1);
    // close() also disposes; the local shared_ptr keeps the object alive for this question.
    EXPECT_TRUE(d->isDisposed());
}

TEST_F(PopupBasesTest, HeaderTitleAndCloseControl)
{
    const double s = screen::theme::VelmoTheme::current()->scale();
    struct Case {
        bool header;
        bool closeable;
        std::optional<std::string> title;
        double contentY;
        bool hasTitle;
        int icons;
    };
    // An empty title keeps the header and its icon but gives no label. Without a header neither
    // title nor icon appears, even when closeable, and the content starts at 0.
    for (const Case& c : {Case{true, true, "Bild", std::round(60 * s), true, 1},
                          Case{true, true, std::string(), std::round(60 * s), false, 1},
                          Case{true, false, "Bild", std::round(60 * s), true, 0},
                          Case{false, true, "Bild", 0, false, 0}}) {
        SCOPED_TRACE(c.title.value_or("-") + (c.header ? " header" : "") + (c.closeable ? " closeable" : ""));
        auto p = std::make_shared<Shown>(c.header, c.closeable);
        p->title = c.title;
        root().pushPopup(p);
        EXPECT_EQ(p->content().y(), c.contentY);
        EXPECT_EQ(p->content().explicitHeight(), 768 - c.contentY);
        ASSERT_EQ(p->titleLabel() != nullptr, c.hasTitle);
        if (c.hasTitle) EXPECT_EQ(p->titleLabel()->text(), " Bild ");
        EXPECT_EQ(p->images(), c.icons);
        // No frame has run since the push, so the popup is still fading in and needs the forced
        // close. The frames afterwards finish the closing before the next case pushes its popup.
        p->close(true);
        frames(300);
    }
}

TEST_F(PopupBasesTest, ATapOnTheCloseAreaClosesAStartedPopup)
{
    auto p = std::make_shared<Shown>(true, true);
    p->title = "Titel";
    root().pushPopup(p);
    frames(300);
    ASSERT_EQ(p->state(), "start");
    // The tap area reaches the header's right edge, round(60 x s) high.
    tap(QPointF(1020, 10));
    frames(300);
    EXPECT_TRUE(p->isDisposed());
    EXPECT_TRUE(root().popups().empty());
}

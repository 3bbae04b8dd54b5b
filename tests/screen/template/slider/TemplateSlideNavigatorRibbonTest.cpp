/*
 * Checks a single ribbon on its own, without a slide show: the turned title and its format, the
 * width that follows from the title's height, and the taps it answers. The ribbons are put
 * straight on the stage's root at the origin, so the tap coordinates are the ribbon's own. A frame
 * has to pass before a ribbon is flattened.
 */
#include "screen/template/slider/TemplateSlideNavigatorRibbon.h"

#include "platform/display/GestureManager.h"
#include "platform/ui/Label.h"
#include "support/screen/ThemeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using screen::tmpl::slider::TemplateSlideNavigatorRibbon;

class RibbonTest : public themetest::ThemeFixture {
protected:
    std::unique_ptr<platform::display::GestureManager> gestures;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        gestures = std::make_unique<platform::display::GestureManager>();
        gestures->listenTo(*touches);
    }
    void TearDown() override
    {
        gestures->dispose();
        ThemeFixture::TearDown();
    }

    std::shared_ptr<TemplateSlideNavigatorRibbon> ribbon(const std::string& title, double height = 698)
    {
        auto r = std::make_shared<TemplateSlideNavigatorRibbon>(title, height);
        root->addChild(r);
        return r;
    }

    // Finds the first label among the direct children, null if there is none. The label is reached
    // through the children so that its layout can be measured.
    static const platform::ui::Label* labelOf(const TemplateSlideNavigatorRibbon& r)
    {
        for (const auto& c : r.children())
            if (auto* l = dynamic_cast<const platform::ui::Label*>(c.get())) return l;
        return nullptr;
    }
};

TEST_F(RibbonTest, TitleTurnedOnAHalfWhiteStripFlattenedAFrameLater)
{
    auto r = ribbon("Armaturen");
    const auto* label = labelOf(*r);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x(), 10);
    EXPECT_EQ(label->y(), 698);
    // Turned a quarter to the left and set at the strip's foot, the title reads upwards.
    EXPECT_DOUBLE_EQ(label->rotation(), -std::numbers::pi / 2);
    EXPECT_EQ(label->text(), " Armaturen ");
    EXPECT_EQ(label->textProperties().textFormat.color, screen::theme::VelmoTheme::COLOR_FONT_GRAY_DARK);
    EXPECT_EQ(label->textProperties().textFormat.size, 16);
    // The turned label's height becomes the strip's width, with 20 added before rounding: a label
    // 18.4 high gives 38.
    EXPECT_EQ(r->ribbonWidth(), std::floor(20 + label->actualHeight() + 0.5));
    EXPECT_EQ(r->height(), 698);
    EXPECT_FALSE(r->isFlattened());
    frame();
    EXPECT_TRUE(r->isFlattened());
}

TEST_F(RibbonTest, ALongTitleWrapsIntoAWiderStrip)
{
    auto shortOne = ribbon("Bad");
    // The strip's height is the room for a line of the turned text. At 300 the three runs of 40
    // letters break at the spaces, and each further line widens the strip.
    auto longOne = ribbon(std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z'), 300);
    EXPECT_GT(labelOf(*longOne)->actualHeight(), labelOf(*shortOne)->actualHeight() * 1.5);
    EXPECT_GT(longOne->ribbonWidth(), shortOne->ribbonWidth());
}

TEST_F(RibbonTest, ATapAnywhereTriggers)
{
    auto r = ribbon("Bad");
    frame();
    int triggered = 0;
    r->addEventListener(TemplateSlideNavigatorRibbon::EVENT_TRIGGERED,
                        platform::makeListener([&](platform::Event&) { ++triggered; }));
    // Two opposite corners, both well away from the title's middle; the tap 5 past the right edge
    // must not count.
    tap({2, 5});
    tap({r->ribbonWidth() - 2, 690});
    EXPECT_EQ(triggered, 2);
    tap({r->ribbonWidth() + 5, 300});
    EXPECT_EQ(triggered, 2);
    // Disposed of but not removed from the root by this test, the ribbon must no longer answer.
    r->dispose();
    tap({2, 5});
    EXPECT_EQ(triggered, 2);
}

} // namespace

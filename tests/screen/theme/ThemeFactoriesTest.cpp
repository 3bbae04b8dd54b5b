/*
 * Checks what the theme's get methods hand out: images, fonds, a progress bar, buttons, labels and
 * text inputs. Each test first calls loadTheme, whose stage size decides the scale behind the
 * expected numbers. Some objects are complete when the getter returns and are read directly;
 * others take their look from a style when show puts them on the stage, so they are shown before a
 * skin or minimum is read. The last two tests follow the preset button, which joins the input's
 * parent together with the input and is found by its place among the children.
 */
#include "support/screen/ThemeFixture.h"

#include "platform/display/Image.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/display/ThreeSliceImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NativeTextEditor.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ToggleButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>
#include <limits>

using platform::ui::Button;
using platform::ui::ButtonState;
using platform::ui::Padding;
using screen::theme::VelmoTheme;

namespace {

// Looks for the preset in the display tree instead of asking the input, so a null answer means
// that no button lies directly above the input there.
class ThemeFactoriesTest : public themetest::ThemeFixture {
protected:
    // The preset button laid over an input: the child just above it.
    static Button* presetOf(const platform::ui::TextInput& input)
    {
        // An input without a parent has no siblings to look at, which is its state before the
        // first show.
        auto* parent = input.parent();
        if (!parent) return nullptr;
        const int i = parent->getChildIndex(&input);
        // The last child has nothing above it. With 5 children and the input at index 4, i + 1 is
        // 5 and no child is read.
        if (i + 1 >= parent->numChildren()) return nullptr;
        // The cast gives null for a neighbour of another type. The pointer is borrowed from the
        // parent and must not be followed once the preset has been removed.
        return dynamic_cast<Button*>(parent->getChildAt(i + 1).get());
    }
};

} // namespace

TEST_F(ThemeFactoriesTest, ImagesComeAtTheirTexturesPixelSize)
{
    // On this large stage the logo must still measure 400 by 120, its texture's own pixels, so a
    // scale applied to the image would show.
    loadTheme(2048, 1536);
    auto logo = theme->getLogo();
    EXPECT_EQ(logo->texture().get(), themeTexture("logo"));
    EXPECT_EQ(logo->width(), 400);
    EXPECT_EQ(logo->height(), 120);
    struct Case {
        std::shared_ptr<platform::display::Image> (VelmoTheme::*make)() const;
        const char* texture;
    };
    // These getters differ only in name and texture, so a further one of this kind needs just
    // another row.
    const Case cases[] = {
        {&VelmoTheme::getLayerIconError, "layer-icon-error"},
        {&VelmoTheme::getShadowSeparatorDialogueAlpha, "shadow-separator-dialogue-alpha"},
        {&VelmoTheme::getIconVideo, "block-video-button-thumb"},
        {&VelmoTheme::getBlockIconScrollerMinRight, "block-gallery-min-right-button"},
        {&VelmoTheme::getBlockImageTolvoContextLogout, "template-tolvo-context-logout"},
        {&VelmoTheme::getTemplateProductSearchFallback200x200, "template-productsearch-fallback-200x200"},
        {&VelmoTheme::getTemplateProductSearchIconHintSmall, "template-productsearch-icon-hint-small"},
    };
    for (const Case& c : cases) {
        // The outer brackets are needed because a call binds tighter than the .* operator.
        auto image = ((*theme).*(c.make))();
        EXPECT_EQ(image->texture().get(), themeTexture(c.texture)) << c.texture;
        EXPECT_EQ(image->width(), image->texture()->pixelWidth()) << c.texture;
    }
    auto tile = theme->getProductSearchTileBackground();
    EXPECT_EQ(tile->texture().get(), themeTexture("product-search-tile-background"));
    // The middle part starts 2 pixels in and is 276 wide. Of the width of 280 this leaves 280 - 2
    // - 276 = 2 pixels as the border on the right.
    EXPECT_EQ(tile->centre(), QRectF(2, 2, 276, 310));
    EXPECT_EQ(tile->width(), 280);
    auto gradient = theme->getGradientGray();
    EXPECT_EQ(gradient->firstRegion(), 1);
    EXPECT_EQ(gradient->middleRegion(), 2);
}

TEST_F(ThemeFactoriesTest, TheFondIsStretchedToTheRoundedSizeAndKeeps100ForANaNSide)
{
    loadTheme();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double w, h, wantW, wantH;
    };
    // 120.4 goes down to 120 and 33.5 up to 34. Each side is tested for NaN by itself, so (50,
    // NaN) keeps its width of 50 and takes 100 only for the height.
    const Case cases[] = {{120.4, 33.5, 120, 34}, {nan, 20, 100, 20}, {50, nan, 50, 100}, {nan, nan, 100, 100}};
    for (const Case& c : cases) {
        auto fond = theme->getFond(c.w, c.h);
        EXPECT_EQ(fond->color(), VelmoTheme::COLOR_FOND_GRAY);
        EXPECT_DOUBLE_EQ(fond->width(), c.wantW) << c.w << " x " << c.h;
        EXPECT_DOUBLE_EQ(fond->height(), c.wantH) << c.w << " x " << c.h;
    }
}

TEST_F(ThemeFactoriesTest, TheProgressBarsPaddingsAreNotRounded)
{
    loadTheme(1920, 1200);
    // The numbers below hold only at a scale of 1.6, so the test stops if this stage gives another
    // one. Comparing in whole tenths avoids the inexact binary form of 1.6.
    ASSERT_EQ(std::llround(theme->scale() * 10), 16);
    auto bar = theme->getProgressBar();
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 1);
    // 2 x 1.6 = 3.2 and 3 x 1.6 = 4.8, where rounding to whole pixels would give 3 and 5. The
    // tolerance takes up floating-point error.
    EXPECT_NEAR(bar->padding().top, 3.2, 1e-9);
    EXPECT_NEAR(bar->padding().left, 3.2, 1e-9);
    EXPECT_NEAR(bar->padding().right, 3.2, 1e-9);
    EXPECT_NEAR(bar->padding().bottom, 4.8, 1e-9);
    // The test must stop on null, since the width of the fill is read through this pointer below.
    ASSERT_NE(bar->fill(), nullptr);
    EXPECT_EQ(textureOf(bar->fill()), themeTexture("progressbar-fill-skin"));
    EXPECT_EQ(bar->fill()->width(), 22);
}

TEST_F(ThemeFactoriesTest, AWrittenScaleChangesLaterSizesButNoNamedFormat)
{
    loadTheme();
    // Copied by value, so that the comparison after setScale is made with the old settings and not
    // between the theme's own object and itself.
    const auto before = *theme->getTextFormat("arial-bold-gray");
    auto early = theme->getTextInput();
    // A size uses the scale of the moment it is worked out: the input made before this line keeps
    // 44, the one made after it gets 44 x 2 = 88.
    theme->setScale(2.0);
    auto late = theme->getTextInput();
    EXPECT_EQ(early->minWidth(), 44);
    EXPECT_EQ(late->minWidth(), 88);
    EXPECT_EQ(late->padding(), (Padding{24, 20, 10, 20}));
    EXPECT_EQ(late->editorFormat().size, 26);
    EXPECT_EQ(*theme->getTextFormat("arial-bold-gray"), before);
    // The style is applied by show, after the change of scale, so the minimum is 48 x 2 = 96. The
    // label takes a named format that was made when the theme was loaded, which is why its size
    // stays 13 and does not become 26.
    auto blue = show(theme->getButtonBlue());
    EXPECT_EQ(blue->minHeight(), 96);
    EXPECT_EQ(blue->labelPropertiesFor(ButtonState::Up)->textFormat.size, 13);
}

TEST_F(ThemeFactoriesTest, ButtonsSetUpAtOnceCarryTheirIconsAndSizes)
{
    loadTheme(1228, 960);
    struct Case {
        std::shared_ptr<Button> (VelmoTheme::*make)() const;
        const char* icon;
        const char* down;
        const char* format;
        double gap;
        bool wrap;
    };
    // A null in the down column means that no pressed icon is checked. Five rows keep a gap of 10
    // at the scale of 1.3; only the FAQ link has 13, which is 10 x 1.3.
    const Case cases[] = {
        {&VelmoTheme::getBlockButtonTolvoRegister, "template-tolvo-icon-register", nullptr, "arial-bold-darkgray", 10,
         false},
        {&VelmoTheme::getBlockButtonTolvoLostpassword, "template-tolvo-icon-lostpassword", nullptr,
         "arial-bold-darkgray", 10, false},
        {&VelmoTheme::getBlockButtonBrochureLink, "block-brochure-button-icon", "block-brochure-button-icon-down",
         "arial-bold-black-smooth", 10, false},
        {&VelmoTheme::getBlockButtonVideoListLink, "block-video-list-button-icon", "block-video-list-button-icon-down",
         "arial-bold-black-smooth", 10, true},
        {&VelmoTheme::getButtonArrowRight, "button-arrow-right-icon", "button-arrow-right-icon-down",
         "arial-bold-black-smooth", 10, false},
        {&VelmoTheme::getBlockButtonFaqLink, "block-faq-button-icon", nullptr, "arial-bold-black-smooth", 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        auto b = ((*theme).*(c.make))();
        // Set up at once: no stage needed.
        EXPECT_EQ(textureOf(b->iconFor(ButtonState::Up)), themeTexture(c.icon));
        if (c.down) EXPECT_EQ(textureOf(b->iconFor(ButtonState::Down)), themeTexture(c.down));
        EXPECT_EQ(b->labelPropertiesFor(ButtonState::Up)->textFormat, *theme->getTextFormat(c.format));
        EXPECT_EQ(b->labelPropertiesFor(ButtonState::Up)->wordWrap, c.wrap);
        EXPECT_EQ(b->gap(), c.gap);
        EXPECT_EQ(b->iconPosition(), Button::IconPosition::Left);
        EXPECT_EQ(b->horizontalAlign(), platform::ui::HorizontalAlign::Left);
        // Adding a half before floor sends halves up, so 36.5 would give 37. The minimum width is
        // thus a whole number even where the icon's width is not.
        const double side = std::floor(b->iconFor(ButtonState::Up)->width() + 0.5);
        EXPECT_EQ(b->minWidth(), side);
    }
    auto faq = theme->getBlockButtonFaqLink();
    // Selecting changes the button's state, so the icon is looked up through currentState and not
    // through a fixed state.
    faq->setSelected(true);
    EXPECT_EQ(textureOf(faq->iconFor(faq->currentState())), themeTexture("block-faq-button-icon-active"));
    auto video = theme->getBlockButtonVideoListLink();
    EXPECT_EQ(video->padding().top, 8);
    EXPECT_EQ(video->padding().bottom, 10);

    auto zoom = theme->getButtonZoom();
    // 44 x 1.3 = 57.2 is expected with its fraction; a size rounded to 57 would fail here.
    EXPECT_DOUBLE_EQ(zoom->explicitWidth(), 44 * 1.3);
    EXPECT_EQ(textureOf(zoom->skinFor(ButtonState::Down)), themeTexture("button-zoom-down"));
    auto big = theme->getButtonRoundRightBig();
    EXPECT_DOUBLE_EQ(big->explicitHeight(), 60 * 1.3);

    auto radio = theme->getRadioGray();
    EXPECT_DOUBLE_EQ(radio->minWidth(), 28 * 1.3);
    EXPECT_EQ(radio->gap(), 33);
    EXPECT_EQ(textureOf(radio->iconFor(ButtonState::SelectedUp)), themeTexture("radio-gray-selected"));
    EXPECT_TRUE(radio->labelPropertiesFor(ButtonState::Up)->wordWrap);
}

TEST_F(ThemeFactoriesTest, LabelsAreStyledByNameOrSetUpAtOnce)
{
    loadTheme();
    struct Case {
        std::shared_ptr<platform::ui::Label> label;
        const char* style;
    };
    const Case styled[] = {{theme->getLabelHeadlineContent(), "headline-content"},
                           {theme->getLabelHeadlineContent(true), "headline-content-centered"},
                           {theme->getLabelContentRegular(), "text-content-regular"},
                           {theme->getLabelContentRegular(true), "text-content-regular-centered"},
                           {theme->getLabelContentBold(), "text-content-bold"},
                           {theme->getLabelContentBold(true), "text-content-bold-centered"}};
    for (const Case& c : styled) {
        EXPECT_TRUE(c.label->hasStyleName(c.style));
        // The label carries only its style name so far. Word wrap comes with the style on the
        // stage, so it must still be off.
        EXPECT_FALSE(c.label->textProperties().wordWrap) << c.style;
    }
    const std::pair<std::shared_ptr<platform::ui::Label>, const char*> atOnce[] = {
        {theme->getProductSearchTileLabel(), "arial-bold-black-smooth"},
        {theme->getProductSearchHistoricSmallLabel(), "arial-blue"},
        {theme->getProductSearchHistoricBigLabel(), "arial-blue-bold"}};
    for (const auto& [label, format] : atOnce) {
        // These labels are not shown either, yet the format must already be there, so the getter
        // itself has to set the text properties.
        EXPECT_EQ(label->textProperties().textFormat, *theme->getTextFormat(format));
        EXPECT_TRUE(label->textProperties().wordWrap);
    }
}

TEST_F(ThemeFactoriesTest, TheTextInputSendsEnterAtTheReturnKey)
{
    loadTheme();
    auto input = show(theme->getTextInput());
    EXPECT_EQ(textureOf(input->backgroundSkin()), themeTexture("textinput-white"));
    EXPECT_EQ(input->editorFormat(), (platform::ui::TextEditorFormat{"Arial", 13, 0xB4B4B4, true, false, 20}));
    int enters = 0;
    input->addEventListener(platform::ui::TextInput::EVENT_ENTER,
                            platform::makeListener([&](platform::Event&) { ++enters; }));
    input->setFocus();
    // The key event has to reach a Qt line edit, which the native editor gives access to. Any
    // other editor type ends the test at the assertion.
    auto* editor = dynamic_cast<platform::ui::NativeTextEditor*>(input->editor());
    ASSERT_NE(editor, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the event before it returns and does not take ownership, so the event can
    // live on the stack and the count can be read straight away.
    QCoreApplication::sendEvent(editor->lineEdit(), &press);
    EXPECT_EQ(enters, 1);
}

TEST_F(ThemeFactoriesTest, ThePresetShowsUntilTypingAndComesBackOverBlanks)
{
    loadTheme();
    auto input = theme->getTextInputWithPreset("Your code");
    // Position and width are set while the input has no parent; the checks after show prove that
    // the preset takes them over. The later taps at (150, 210) fall 50 and 10 pixels inside this
    // corner.
    input->setPosition(100, 200);
    input->setWidth(300);
    EXPECT_EQ(input->parent(), nullptr);
    show(input);
    Button* preset = presetOf(*input);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->label(), "Your code");
    EXPECT_EQ(preset->x(), 100);
    EXPECT_EQ(preset->y(), 200);
    EXPECT_EQ(preset->width(), 300);
    EXPECT_EQ(preset->height(), input->height());
    EXPECT_EQ(preset->labelPropertiesFor(ButtonState::Up)->textFormat, *theme->getTextFormat("arial-bold-gray"));
    EXPECT_TRUE(preset->visible());

    // Focusing the input while the preset shows is refused.
    input->setFocus();
    EXPECT_FALSE(input->hasFocus());
    // A tap on the preset hides it and focuses the input.
    tap({150, 210});
    EXPECT_FALSE(preset->visible());
    EXPECT_TRUE(input->hasFocus());
    // Leaving it with blanks brings the preset back.
    input->setText("   \t");
    // The text is judged when the focus leaves, so it has to be set before this call. Spaces and a
    // tab count as nothing typed.
    input->clearFocus();
    EXPECT_TRUE(preset->visible());
    // With a typed text it stays away.
    tap({150, 210});
    // The second tap was needed because the preset had come back and would have refused a direct
    // setFocus again.
    input->setText(" 12-AB ");
    input->clearFocus();
    EXPECT_FALSE(preset->visible());
    // Blanks matter only for the decision about the preset. The text itself keeps its leading and
    // trailing space.
    EXPECT_EQ(input->text(), " 12-AB ");
}

TEST_F(ThemeFactoriesTest, ThePresetGoesForGoodWhenTheInputFirstLeavesTheStage)
{
    loadTheme();
    auto input = show(theme->getTextInputWithPreset("Code"));
    Button* preset = presetOf(*input);
    ASSERT_NE(preset, nullptr);
    // Taken while the preset still exists. After the removal its pointer must not be followed, but
    // the lifeline can still tell whether the object is alive.
    auto life = preset->lifeline();
    const int children = root->numChildren();
    input->removeFromParent();
    EXPECT_FALSE(life.alive());
    // One removal takes away two children, the input and the preset lying over it.
    EXPECT_EQ(root->numChildren(), children - 2);
    show(input);
    EXPECT_EQ(presetOf(*input), nullptr);
    input->setFocus();
    // With no preset over it, the input now accepts the direct focus that is refused while a
    // preset shows.
    EXPECT_TRUE(input->hasFocus());
    input->clearFocus();
    // The input was left empty, which would have brought back a hidden preset, but there is none
    // any more.
    EXPECT_EQ(presetOf(*input), nullptr);
}

/*
 * Checks the looks that the theme gives to widgets as they come onto the stage: buttons, picker
 * lists, item renderers, navigation lists, scroll containers and callouts, and also the defaults
 * that need no widget. A style name is set by a theme getter or by the test, and show then applies
 * the style, which may overwrite what the creator set before. A pop-up list gets a further frame
 * before its rows are read. Rows, skins and the picker's button are borrowed from the widget that
 * holds them, so they are used only while that widget is around.
 */
#include "support/screen/ThemeFixture.h"

#include "platform/core/Value.h"
#include "platform/display/Image.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/display/ThreeSliceImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/Label.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItem.h"
#include "platform/ui/PickerList.h"
#include "platform/ui/PopUpManager.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextEditor.h"
#include "screen/theme/VelmoThemeItemRenderer.h"
#include "screen/theme/VelmoThemePickerList.h"

using platform::Value;
using platform::ui::Button;
using platform::ui::ButtonState;
using platform::ui::ListItem;
using platform::ui::Padding;
using screen::theme::VelmoTheme;
using screen::theme::VelmoThemeItemRenderer;
using screen::theme::VelmoThemePickerList;

namespace {

class ThemeStylesTest : public themetest::ThemeFixture {
protected:
    // Each value becomes one item in the given order, so an index used in a test is the position
    // between the braces.
    std::vector<ListItem> items(std::initializer_list<Value> values)
    {
        std::vector<ListItem> out;
        for (const auto& v : values) out.emplace_back(v);
        return out;
    }

    // Returns a copy of the format. The pointer is followed unchecked, so the theme has to be
    // loaded and the name has to exist.
    platform::display::TextFormat named(const char* name) const { return *theme->getTextFormat(name); }
};

} // namespace

TEST_F(ThemeStylesTest, AStyledButtonHasNoLookBeforeItsFirstStageAddAndKeepsItsCreatorsWidth)
{
    loadTheme(1228, 960);
    auto button = theme->getButtonBlue();
    // Width and label must survive the styling. The padding of 0 and the minimum height of 1 are
    // set to see them replaced by it.
    button->setWidth(300);
    button->setLabel("Go ");
    button->setPadding(0);
    button->setMinHeight(1);
    EXPECT_EQ(button->skinFor(ButtonState::Up), nullptr);
    EXPECT_FALSE(button->isStyled());

    show(button);
    EXPECT_TRUE(button->isStyled());
    EXPECT_EQ(button->width(), 300);
    EXPECT_EQ(button->label(), "Go ");
    // 48 x 1.3 = 62.4 is rounded to 62. In the padding, 10 becomes 13, and 5 becomes 6.5 and is
    // rounded up to 7.
    EXPECT_EQ(button->minHeight(), 62);
    EXPECT_EQ(button->padding(), (Padding{0, 13, 7, 13}));
    auto* skin = dynamic_cast<platform::display::NineSliceImage*>(button->skinFor(ButtonState::Up));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->texture().get(), themeTexture("button-blue"));
    // The skin is scaled by the exact 1.3, while the sizes above are whole pixels.
    EXPECT_DOUBLE_EQ(skin->textureScale(), 1.3);
    EXPECT_EQ(textureOf(button->skinFor(ButtonState::Down)), themeTexture("button-blue-down"));
    EXPECT_EQ(button->labelPropertiesFor(ButtonState::Up)->textFormat, named("arial-bold-white"));
    EXPECT_EQ(button->labelPropertiesFor(ButtonState::Disabled)->textFormat, named("arial-bold-black-smooth"));

    // Off the stage and on again: not styled a second time.
    button->setPadding(3);
    button->removeFromParent();
    show(button);
    // A second styling would have put back the padding of 0, 13, 7 and 13, so the 3 proves that
    // the style ran only once.
    EXPECT_EQ(button->padding(), Padding::all(3));
}

TEST_F(ThemeStylesTest, ButtonStylesSetTheirSkinsFormatsPaddingsAndMinimum)
{
    loadTheme();
    struct Case {
        const char* style;
        const char* skin;
        const char* label;
        Padding padding;
        double minSize;
    };
    // The numbers are the base sizes: the minimum of 48 and the paddings of 10 and 5 are those
    // that become 62, 13 and 7 at a scale of 1.3.
    const Case cases[] = {
        {"button-default", "button-white", "arial-bold-gray", {0, 10, 0, 10}, 38},
        {"button-default-centered", "button-white", "arial-bold-gray-centered", {0, 10, 0, 10}, 38},
        {"button-blue-small", "button-blue-small", "arial-bold-white", {0, 10, 5, 10}, 34},
        {"button-red", "button-red", "arial-bold-white", {0, 10, 5, 10}, 48},
        {"button-red-small", "button-red-small", "arial-bold-white", {0, 10, 5, 10}, 34},
        {"button-notepad", "button-blue", "arial-bold-white", {0, 10, 5, 10}, 48},
        {"button-back", "button-back", "context-menu-button-back", {0, 10, 0, 20}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // A plain button with nothing but the style name set, which shows that the look comes from
        // the name and not from a getter.
        auto b = std::make_shared<Button>();
        b->setStyleName(c.style);
        show(b);
        EXPECT_EQ(textureOf(b->skinFor(ButtonState::Up)), themeTexture(c.skin));
        EXPECT_EQ(b->labelPropertiesFor(ButtonState::Up)->textFormat, named(c.label));
        EXPECT_FALSE(b->labelPropertiesFor(ButtonState::Up)->wordWrap);
        EXPECT_EQ(b->padding(), c.padding);
        EXPECT_EQ(b->minHeight(), c.minSize);
    }
    // A red button keeps its label format when disabled; the small blue one
    // has no pressed skin of its own.
    auto red = show(theme->getButtonRed());
    red->setEnabled(false);
    // The blue button in the test above changes to "arial-bold-black-smooth" in this state; the
    // red one must stay white.
    EXPECT_EQ(red->labelPropertiesFor(ButtonState::Disabled)->textFormat, named("arial-bold-white"));
    auto small = show(theme->getButtonBlueSmall());
    // This compares the objects and not just their textures: asking for the pressed state gives
    // the very skin of the up state.
    EXPECT_EQ(small->skinFor(ButtonState::Down), small->skinFor(ButtonState::Up));
    auto notepad = show(theme->getButtonNotepad());
    // The table above gives this button the same skin and label format as the blue one, so the
    // icon is what tells them apart.
    EXPECT_EQ(textureOf(notepad->iconFor(ButtonState::Up)), themeTexture("button-notepad-icon"));
    EXPECT_EQ(notepad->gap(), 10);
    EXPECT_EQ(notepad->labelPropertiesFor(ButtonState::Disabled)->textFormat, named("arial-bold-black-smooth"));
}

TEST_F(ThemeStylesTest, IconButtonsTakeTheirIconsSizeAsMinimum)
{
    loadTheme(2048, 1536);
    struct Case {
        const char* style;
        const char* icon;
        Button::IconPosition position;
        double gap;
        double minWidth, minHeight;
    };
    // The two minimums are taken from the icon separately, as the 60 by 40 of the eye button
    // shows.
    const Case cases[] = {
        {"button-rounded-right", "button-rounded-right-icon", Button::IconPosition::Right, 20, 60, 60},
        {"button-shop", "button-shop-icon", Button::IconPosition::Left, 16, 48, 48},
        {"button-eye", "button-eye-icon", Button::IconPosition::Right, platform::ui::Control::INF, 60, 40},
        {"button-download", "button-download-icon", Button::IconPosition::Right, platform::ui::Control::INF, 48, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto b = std::make_shared<Button>();
        b->setStyleName(c.style);
        show(b);
        EXPECT_EQ(textureOf(b->iconFor(ButtonState::Up)), themeTexture(c.icon));
        // The pressed icon is named after the normal one with "-down" added. The temporary string
        // lives until the whole expression is done, so its c_str stays valid during the call.
        EXPECT_EQ(textureOf(b->iconFor(ButtonState::Down)), themeTexture((std::string(c.icon) + "-down").c_str()));
        EXPECT_EQ(b->iconPosition(), c.position);
        EXPECT_EQ(b->gap(), c.gap);
        EXPECT_EQ(b->minWidth(), c.minWidth);
        EXPECT_EQ(b->minHeight(), c.minHeight);
    }
    auto eye = show(theme->getButtonEye());
    // This background is a plain coloured quad and has no texture to compare, so its type and
    // colour are checked.
    auto* fond = dynamic_cast<platform::display::Quad*>(eye->skinFor(ButtonState::Up));
    ASSERT_NE(fond, nullptr);
    EXPECT_EQ(fond->color(), VelmoTheme::COLOR_FOND_GRAY);
    EXPECT_EQ(eye->padding(), (Padding{20, 16, 14, 20}));
}

TEST_F(ThemeStylesTest, TheSearchButtonTakesItsSkinsSizeWhateverItsCreatorSet)
{
    loadTheme(1228, 960);
    auto search = theme->getButtonSearch();
    // One side is set too small and the other too large, and neither may survive. This differs
    // from the blue button, which keeps a width set before show.
    search->setSize(10, 200);
    show(search);
    // 44 pixels at 1.3.
    EXPECT_EQ(search->width(), 57);
    EXPECT_EQ(search->height(), 57);
}

TEST_F(ThemeStylesTest, APickerWithoutASelectionSwitchesItsLabelLookWithTheSelection)
{
    loadTheme();
    auto picker = theme->getPickerList();
    // Filling the list selects nothing, so the picker reaches the stage without a selection. That
    // decides which of the two button styles it gets.
    picker->setDataProvider(items({Value{{"text", "One"}}, Value{{"text", ""}}, Value{{"text", "Three"}}}));
    picker->setDefaultButtonLabel("Choose");
    show(picker);
    ASSERT_NE(picker->buttonObject(), nullptr);
    // One reference serves the whole test, which relies on the picker keeping this button while
    // the selection changes.
    Button& button = *picker->buttonObject();
    EXPECT_EQ(picker->buttonObjectName(), VelmoTheme::STYLE_PICKER_BUTTON);
    EXPECT_EQ(button.label(), "Choose");
    EXPECT_EQ(button.labelPropertiesFor(ButtonState::Up)->textFormat, named("arial-bold-italic-gray"));
    EXPECT_EQ(textureOf(button.iconFor(ButtonState::Up)), themeTexture("pickerlist-button-icon"));
    EXPECT_EQ(button.iconPosition(), Button::IconPosition::Right);
    EXPECT_EQ(textureOf(button.skinFor(ButtonState::Up)), themeTexture("button-white"));

    picker->setSelectedIndex(2);
    EXPECT_EQ(button.label(), "Three");
    // Dark gray marks a chosen item, italic gray the prompt. The format changes on the button
    // already shown, without a new style name.
    EXPECT_EQ(button.labelPropertiesFor(ButtonState::Up)->textFormat, named("arial-bold-darkgray"));
    // An item whose label is empty shows the default label.
    picker->setSelectedIndex(1);
    EXPECT_EQ(button.label(), "Choose");
    picker->setSelectedIndex(-1);
    EXPECT_EQ(button.label(), "Choose");
    // The label already read "Choose" for the item with the empty text, so only the format can
    // tell that the selection is gone.
    EXPECT_EQ(button.labelPropertiesFor(ButtonState::Up)->textFormat, named("arial-bold-italic-gray"));
}

TEST_F(ThemeStylesTest, APickerWithASelectionStartsDarkGrayAndStaysSo)
{
    loadTheme();
    auto picker = theme->getPickerList();
    picker->setDataProvider(items({Value{{"text", "One"}}, Value{{"text", "Two"}}}));
    // The selection is made before show, which is why the picker takes the dark gray button style
    // and not the one that switches.
    picker->setSelectedIndex(0);
    show(picker);
    EXPECT_EQ(picker->buttonObjectName(), VelmoTheme::STYLE_PICKER_BUTTON_DARKGRAY);
    Button& button = *picker->buttonObject();
    EXPECT_EQ(button.label(), "One");
    EXPECT_EQ(button.labelPropertiesFor(ButtonState::Up)->textFormat, named("arial-bold-darkgray"));
    picker->setSelectedIndex(-1);
    // Clearing the selection must not bring the italic gray of the other style here.
    EXPECT_EQ(button.labelPropertiesFor(ButtonState::Up)->textFormat, named("arial-bold-darkgray"));
}

TEST_F(ThemeStylesTest, PickerListsOfBothKindsOpenTheThemesPopUpList)
{
    loadTheme();
    // One plain PickerList and one made by the theme: the second only adds its own button
    // handling, and both must end up with the same margins and the same pop-up list.
    std::vector<std::shared_ptr<platform::ui::PickerList>> pickers{std::make_shared<platform::ui::PickerList>(),
                                                                   theme->getPickerList()};
    for (auto& picker : pickers) {
        picker->setDataProvider(items({Value{{"text", "One"}}, Value{{"text", "Two"}}}));
        show(picker);
        EXPECT_EQ(picker->popUpMargins(), (Padding{90, 170, 90, 170}));
        picker->openList();
        // The frame after opening lets the list lay itself out and make its rows before they are
        // read.
        frame();
        auto& list = *picker->list();
        EXPECT_EQ(list.padding(), Padding::all(12));
        EXPECT_EQ(list.verticalScrollPolicy(), platform::ui::ScrollPolicy::On);
        EXPECT_EQ(list.layout()->gap(), 5);
        auto* bg = dynamic_cast<platform::display::Quad*>(list.backgroundSkin());
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->color(), VelmoTheme::COLOR_FOND_GRAY);
        // The row's type matters as much as its style name, because the theme's renderer is what
        // acts on an item's "enabled" field.
        auto* row = dynamic_cast<VelmoThemeItemRenderer*>(list.rendererFor(0));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->hasStyleName(VelmoTheme::STYLE_PICKER_RENDERER));
        EXPECT_EQ(row->minHeight(), 50);
        EXPECT_EQ(row->padding(), (Padding{0, 32, 0, 32}));
        ASSERT_NE(list.verticalScrollBar(), nullptr);
        EXPECT_EQ(textureOf(list.verticalScrollBar()->thumb()), themeTexture("vertical-scroll-bar-thumb"));
        // Closing at the end of each round lets the next picker open its list with no other one on
        // the stage.
        picker->closeList();
    }
}

TEST_F(ThemeStylesTest, AnItemWithEnabledFalseCanBeNeitherPressedNorSelected)
{
    loadTheme();
    auto picker = theme->getPickerList();
    // The first and the third item have no "enabled" field and count as enabled; of these three
    // only the explicit false disables its row.
    picker->setDataProvider(
        items({Value{{"text", "On"}}, Value{{"text", "Off"}, {"enabled", false}}, Value{{"text", "Plain"}}}));
    show(picker);
    picker->openList();
    frame();
    auto& list = *picker->list();
    auto* off = list.rendererFor(1);
    auto* plain = list.rendererFor(2);
    ASSERT_TRUE(off && plain);
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(plain->isEnabled());
    auto* skin = dynamic_cast<platform::display::Quad*>(off->currentSkin());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->color(), 0xFBFBFBu);
    EXPECT_EQ(off->labelPropertiesFor(off->currentState())->textFormat.color, 0xCCCCCCu);

    // Touches are given in stage coordinates, so the point 10 pixels in and halfway down the row
    // is converted first.
    const QPointF at = off->localToGlobal({10, off->actualHeight() / 2});
    touches->touchBegan(1, at);
    clock.advance(50);
    // Checked while the touch is still held, since a press would be over once the touch has ended.
    EXPECT_FALSE(off->isDown());
    touches->touchEnded(1, at);
    frame();
    EXPECT_TRUE(picker->isOpen());
    // The picker's index and the row's own flag are checked separately, so a change in just one of
    // them would show.
    EXPECT_EQ(picker->selectedIndex(), -1);
    EXPECT_FALSE(off->isSelected());

    // A list that disables its renderers changes none of them.
    list.setEnabled(false);
    EXPECT_TRUE(plain->isEnabled());
    list.setEnabled(true);
    // Enabling the list again must not lift the false that comes from the item's own data.
    EXPECT_FALSE(off->isEnabled());

    // A selected enabled item shows white on the brand blue.
    const QPointF on = list.rendererFor(0)->localToGlobal({10, 10});
    tap(on);
    // A tap on an enabled row does select it, so the refusal above is the row's doing and not a
    // fault in how the test sends touches.
    EXPECT_EQ(picker->selectedIndex(), 0);
    picker->closeList();
}

TEST_F(ThemeStylesTest, ARendererReusedForAnItemWithoutTheFieldIsEnabled)
{
    loadTheme();
    auto list = std::make_shared<platform::ui::List>();
    // The list is set up by hand with the same renderer and style that a picker uses, so the reuse
    // of a row can be watched without opening a pop-up.
    list->setItemRendererFactory([] { return std::make_shared<VelmoThemeItemRenderer>(); });
    list->setCustomItemRendererStyleName(VelmoTheme::STYLE_PICKER_RENDERER);
    list->setDataProvider(items({Value{{"text", "Off"}, {"enabled", false}}}));
    show(list);
    auto* row = list->rendererFor(0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isEnabled());
    // The same renderer now shows an item without an "enabled" field.
    list->setDataProvider(items({Value{{"text", "Plain"}}}));
    frame();
    // The same pointer proves that the row was reused. A new renderer would start out enabled and
    // pass the checks below without showing anything, so the test stops in that case.
    ASSERT_EQ(list->rendererFor(0), row);
    EXPECT_EQ(row->label(), "Plain");
    EXPECT_TRUE(row->isEnabled());
    auto* skin = dynamic_cast<platform::display::Quad*>(row->currentSkin());
    ASSERT_NE(skin, nullptr);
    // The skin has to follow the state as well: white again, and not the 0xFBFBFB of a disabled
    // row.
    EXPECT_EQ(skin->color(), VelmoTheme::COLOR_WHITE);

    // The explicit setter is the only way in.
    auto& themed = static_cast<VelmoThemeItemRenderer&>(*row);
    themed.setEnabled(false);
    // The plain setter is ignored, so a list that passes its own state on to its rows cannot
    // override what the item says.
    EXPECT_TRUE(themed.isEnabled());
    themed.setEnabledExplicit(false);
    EXPECT_FALSE(themed.isEnabled());
}

TEST_F(ThemeStylesTest, NavigationListScrollContainersAndCalloutsAreStyled)
{
    loadTheme();
    auto nav = theme->getNavigationList();
    auto icon = std::make_shared<platform::display::Quad>(20, 20, 0xFF0000);
    ListItem item(Value{{"text", "Entry"}});
    // The icon is a display object, so it goes into the item's objects and not among its values.
    item.objects["icon"] = icon;
    nav->setDataProvider({item});
    show(nav);
    EXPECT_EQ(nav->maxHeight(), 384);
    EXPECT_FALSE(nav->hasElasticEdges());
    EXPECT_EQ(nav->horizontalScrollPolicy(), platform::ui::ScrollPolicy::Off);
    EXPECT_EQ(nav->layout()->verticalAlign(), platform::ui::VerticalAlign::Bottom);
    EXPECT_TRUE(nav->layout()->hasVariableItemDimensions());
    auto* row = nav->rendererFor(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->minWidth(), 242);
    EXPECT_EQ(row->minHeight(), 60);
    // Compared by address: the row shows the very object stored in the item, not a copy of it.
    EXPECT_EQ(row->currentIcon(), icon.get());
    EXPECT_EQ(row->gap(), 18);
    EXPECT_EQ(row->labelPropertiesFor(ButtonState::Up)->textFormat.color, 0xE8ECEFu);
    EXPECT_EQ(row->labelPropertiesFor(ButtonState::Up)->textFormat.size, 14);

    auto scroller = std::make_shared<platform::ui::ScrollContainer>();
    scroller->setSize(200, 100);
    // Content of 400 by 400 in a view of 200 by 100 overflows in both directions, so both scroll
    // bars are called for.
    scroller->addChild(std::make_shared<platform::display::Quad>(400, 400));
    show(scroller);
    ASSERT_NE(scroller->verticalScrollBar(), nullptr);
    ASSERT_NE(scroller->horizontalScrollBar(), nullptr);
    EXPECT_EQ(textureOf(scroller->horizontalScrollBar()->thumb()), themeTexture("horizontal-scroll-bar-thumb"));
    // Each bar has a padding of 4 on three sides and none on the fourth, and that side differs
    // between the two bars.
    EXPECT_EQ(scroller->verticalScrollBar()->padding(), (Padding{4, 4, 4, 0}));
    EXPECT_EQ(scroller->horizontalScrollBar()->padding(), (Padding{0, 4, 4, 4}));

    auto origin = show(std::make_shared<platform::display::Quad>(40, 40));
    // The origin gets its place before the callout is made. At 600 down there is ample room above
    // it for content 50 high.
    origin->setPosition(400, 600);
    auto callout = platform::ui::Callout::show(std::make_shared<platform::display::Quad>(100, 50), *origin,
                                               platform::ui::Callout::Direction::Up);
    frame();
    // The frame and the validation come first, so that the callout's side is settled and its arrow
    // can be read.
    callout->validate();
    EXPECT_EQ(callout->padding(), Padding::all(0));
    ASSERT_NE(callout->currentArrow(), nullptr);
    // The callout stands above its origin, so the arrow sits on its bottom edge.
    EXPECT_EQ(textureOf(callout->currentArrow()), themeTexture("callout-arrow-bottom-skin"));
    EXPECT_DOUBLE_EQ(callout->currentArrow()->alpha(), 0.85);
    EXPECT_EQ(platform::ui::Defaults::calloutStagePadding(), 16);
    callout->close();
}

TEST_F(ThemeStylesTest, TheDefaultsComeBeforeTheStyles)
{
    loadTheme();
    // The first call fetches the factory and the second one runs it. No widget has been shown
    // here, so the factory comes from loading the theme and not from a style.
    auto overlay = platform::ui::Defaults::modalOverlayFactory()();
    auto* quad = dynamic_cast<platform::display::Quad*>(overlay.get());
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->color(), 0x000000u);
    EXPECT_DOUBLE_EQ(quad->alpha(), 0.65);
    EXPECT_NE(platform::ui::Defaults::makeTextRenderer(), nullptr);
    // Headless there is no window: the editor exists but shows nowhere.
    EXPECT_NE(platform::ui::Defaults::makeTextEditor(), nullptr);
}

// The defaults and the named styles the theme gives the UI component set.
#include "screen/theme/VelmoTheme.h"

#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/DisplayWindowStage.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layout.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/NativeTextEditor.h"
#include "platform/ui/PickerList.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/StyleProvider.h"
#include "screen/theme/VelmoThemeItemRenderer.h"
#include "screen/theme/VelmoThemePickerList.h"

#include <cmath>

namespace screen::theme {

using platform::display::TextAlign;
using platform::ui::Button;
using platform::ui::ButtonState;
using platform::ui::Control;
using platform::ui::HorizontalAlign;
using platform::ui::Padding;
using platform::ui::StyleProvider;
using platform::ui::VerticalAlign;

namespace {

// The window text editors show in: the application's, none headless.
platform::display::DisplayWindow* applicationWindow()
{
    // Each step may come up empty: there may be no application yet, or its stage may be of a type
    // without a window. The cast works on a pointer, so a stage of another type gives null instead
    // of throwing.
    auto* application = application::core::Application::instance();
    auto* windowStage = application
                            ? dynamic_cast<application::core::DisplayWindowStage*>(&application->boot().nativeStage())
                            : nullptr;
    return windowStage ? &windowStage->window() : nullptr;
}

// Halves go up: 22.5 becomes 23 and 22.4 becomes 22. It differs from std::round below zero, where
// -2.5 becomes -2 and not -3.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

} // namespace

// Sets process-wide factories, which also serve components that no style of this theme touches.
// None of the lambdas captures the theme, so they may run after it is gone, while the styles below
// need the guard.
void VelmoTheme::_setDefaults() const
{
    using platform::ui::Defaults;
    Defaults::setTextRendererFactory([] { return std::make_shared<platform::display::TextField>(); });
    // The window is looked up each time an editor is made, not when the factory is set, so the
    // defaults can be set before the application's stage exists.
    Defaults::setTextEditorFactory(
        [] { return std::make_unique<platform::ui::NativeTextEditor>(applicationWindow()); });
    Defaults::setModalOverlayFactory([] { return Defaults::makeOverlay(Defaults::MODAL_OVERLAY_ALPHA); });
    Defaults::setCalloutStagePadding(16);
}

// Stores one function per component class and style name. The functions run later, when a
// component is styled, and look up skins and formats at that time. Only the few values worked out
// in this body, such as s5 and s10, are fixed at registration, so the theme's scale must be known
// before this is called.
void VelmoTheme::_registerStyles()
{
    StyleProvider& styles = StyleProvider::global();
    // Every style is tied to the theme: after its dispose none runs.
    auto reg = [this, &styles]<class C>(const std::string& name, auto fn) {
        // The wrapper made by guarded is what ties the function to this theme. Register new styles
        // through reg and not on the provider directly, or they could run on a destroyed theme.
        styles.setStyle<C>(name, std::function<void(C&)>(platform::guarded(*this, std::move(fn))));
    };

    // Labels, wrapped; the headlines fall back to the bold system font.
    auto headline = [this](platform::ui::Label& label, bool centred) {
        // A reference, so both calls below work on the label's own properties. The fallback runs
        // only when the named format could not be applied.
        auto& p = label.textProperties();
        if (!applyNamedFormatOnProperties(p, true, centred ? "headline-content-centered" : "headline-content"))
            applyNewFormatOnProperties(p, true, FONT_ARIAL, scaled(20), COLOR_FONT_GRAY_SMOOTH, true, std::nullopt,
                                       centred ? TextAlign::Center : TextAlign::Left, scaled(5));
    };
    // The helper is captured by copy, because headline is a local that ends with this method while
    // the style lives on. The class cannot be deduced from the arguments, hence the spelled-out
    // operator() call.
    reg.operator()<platform::ui::Label>("headline-content", [headline](platform::ui::Label& l) { headline(l, false); });
    reg.operator()<platform::ui::Label>("headline-content-centered",
                                        [headline](platform::ui::Label& l) { headline(l, true); });
    // Pairs of style name and text format. The style names are the ones getLabelContentRegular and
    // getLabelContentBold hand out.
    const std::pair<const char*, const char*> copyLabels[] = {
        {"text-content-regular", "arial-regular-darkgray"},
        {"text-content-regular-centered", "arial-regular-darkgray-centered"},
        {"text-content-bold", "arial-bold-darkgray"},
        {"text-content-bold-centered", "arial-bold-darkgray-centered"},
    };
    for (const auto& [style, format] : copyLabels) {
        // The format name is copied into a string the style owns, since the style runs long after
        // this loop has ended.
        reg.operator()<platform::ui::Label>(style, [this, format = std::string(format)](platform::ui::Label& l) {
            applyNamedFormatOnProperties(l.textProperties(), true, format);
        });
    }

    // Buttons. A skin pair, the label formats, paddings and a square minimum.
    struct Skinned {
        // The name the button getters pass to setStyleName.
        const char* style;
        const char* skin;
        // Null when the style has no pressed skin of its own; skinnedStyle then leaves the Down
        // state unset.
        const char* down;
        const char* label;
        // Null when the disabled state gets no label format of its own.
        const char* disabledLabel;
        // Already scaled when the table is built, unlike minSize.
        Padding padding;
        // Used for both width and height, in unscaled units; skinnedStyle scales it when the style
        // runs.
        int minSize;
    };
    // Held as whole numbers, so the table has to convert them: braces do not accept a non-constant
    // int where a double is expected.
    const int s5 = scaled(5), s10 = scaled(10);
    // The order of the rows matters: the picker button copies row 0 and the notepad button copies
    // row 2. Add new rows at the end, or adjust both indexes.
    const Skinned skinned[] = {
        {"button-default",
         "button-white",
         "button-white-down",
         "arial-bold-gray",
         nullptr,
         {0, double(s10), 0, double(s10)},
         38},
        {"button-default-centered",
         "button-white",
         "button-white-down",
         "arial-bold-gray-centered",
         nullptr,
         {0, double(s10), 0, double(s10)},
         38},
        {"button-blue",
         "button-blue",
         "button-blue-down",
         "arial-bold-white",
         "arial-bold-black-smooth",
         {0, double(s10), double(s5), double(s10)},
         48},
        {"button-blue-small",
         "button-blue-small",
         nullptr,
         "arial-bold-white",
         "arial-bold-black-smooth",
         {0, double(s10), double(s5), double(s10)},
         34},
        {"button-red",
         "button-red",
         "button-red-down",
         "arial-bold-white",
         nullptr,
         {0, double(s10), double(s5), double(s10)},
         48},
        {"button-red-small",
         "button-red-small",
         nullptr,
         "arial-bold-white",
         nullptr,
         {0, double(s10), double(s5), double(s10)},
         34},
    };
    // Applies one row of the table to a button. The picker and notepad styles call it first and
    // then override or add properties, so anything set here is only a starting point for them.
    auto skinnedStyle = [this](Button& b, const Skinned& s) {
        b.setDefaultSkin(_skin(s.skin));
        // _skin must not be called with a null name, since its std::string parameter cannot be
        // built from a null pointer.
        if (s.down) b.setSkin(ButtonState::Down, _skin(s.down));
        applyNamedFormatOnProperties(b.defaultLabelProperties(), false, s.label);
        if (s.disabledLabel)
            applyNamedFormatOnProperties(b.labelProperties(ButtonState::Disabled), false, s.disabledLabel);
        b.setPadding(s.padding);
        b.setMinWidth(scaled(s.minSize));
        b.setMinHeight(scaled(s.minSize));
    };
    // The row is copied into the style because the table is a local. Its char pointers stay valid,
    // as they point to string literals.
    for (const Skinned& s : skinned)
        reg.operator()<Button>(s.style, [skinnedStyle, s](Button& b) { skinnedStyle(b, s); });

    reg.operator()<Button>("button-search", [this](Button& b) {
        auto skin = _skin("button-search");
        // Measured before the move empties skin. Without the texture there is nothing to measure
        // and the button becomes 0 by 0.
        const double w = skin ? roundHalfUp(skin->width()) : 0, h = skin ? roundHalfUp(skin->height()) : 0;
        b.setDefaultSkin(std::move(skin));
        b.setSize(w, h);
    });
    // The blue button with an icon in front of its label. Copying row 2 means that a change to
    // button-blue in the table changes this button as well.
    reg.operator()<Button>("button-notepad", [this, skinnedStyle, blue = skinned[2]](Button& b) {
        skinnedStyle(b, blue);
        b.setDefaultIcon(_skin("button-notepad-icon"));
        b.setIconPosition(Button::IconPosition::Left);
        b.setGap(scaled(10));
    });

    // An icon (with its pressed variant) beside the label; the minimum size
    // is the icon's drawn size, rounded.
    auto iconButton = [this](Button& b, const std::string& icon, const char* label, Button::IconPosition position,
                             double gap) {
        // Unlike the images from _scaledImage, this may be null, hence the checks on the next
        // line. A missing icon leaves a minimum of 0, and the button is then sized by its label.
        auto normal = _skin(icon);
        const double w = normal ? roundHalfUp(normal->width()) : 0, h = normal ? roundHalfUp(normal->height()) : 0;
        b.setDefaultIcon(std::move(normal));
        // The pressed icon is found by suffix: button-shop-icon needs a texture named
        // button-shop-icon-down. If it is absent, _skin reports the name and null is set for the
        // state.
        b.setIcon(ButtonState::Down, _skin(icon + "-down"));
        applyNamedFormatOnProperties(b.defaultLabelProperties(), false, label);
        b.setIconPosition(position);
        // Taken as given, not scaled here, so that callers can pass Control::INF. Callers with an
        // ordinary gap scale it themselves.
        b.setGap(gap);
        b.setMinWidth(w);
        b.setMinHeight(h);
        // Returned for the eye and download styles, which need the same size for their background.
        return std::make_pair(w, h);
    };
    reg.operator()<Button>("button-rounded-right", [this, iconButton](Button& b) {
        iconButton(b, "button-rounded-right-icon", "arial-bold-gray-medium", Button::IconPosition::Right, scaled(10));
        // Keeps the label and the icon together at the right edge when the button is wider than
        // both.
        b.setHorizontalAlign(HorizontalAlign::Right);
    });
    reg.operator()<Button>("button-shop", [this, iconButton](Button& b) {
        iconButton(b, "button-shop-icon", "arial-bold-black-smooth", Button::IconPosition::Left, scaled(8));
    });
    // The icon at the right end and the label at the left end, on a fond.
    for (const char* style : {"button-eye", "button-download"}) {
        // The style name doubles as the stem of the texture names: button-eye leads to
        // button-eye-icon and button-eye-icon-down.
        const std::string icon = std::string(style) + "-icon";
        reg.operator()<Button>(style, [this, iconButton, icon](Button& b) {
            const auto [w, h] = iconButton(b, icon, "arial-bold-gray-medium", Button::IconPosition::Right,
                                           Control::INF);
            // The grey background starts at the icon's rounded size; getFond rounds again, which
            // changes nothing for whole numbers.
            b.setDefaultSkin(getFond(w, h));
            b.setPadding(Padding{double(scaled(10)), double(scaled(8)), double(scaled(7)), double(scaled(10))});
        });
    }
    // The skin's size is only a minimum here, so a long label can widen the button. The search
    // button, which has no label format, is fixed to its skin instead.
    reg.operator()<Button>("button-back", [this](Button& b) {
        auto skin = _skin("button-back");
        const double w = skin ? roundHalfUp(skin->width()) : 0, h = skin ? roundHalfUp(skin->height()) : 0;
        b.setDefaultSkin(std::move(skin));
        applyNamedFormatOnProperties(b.defaultLabelProperties(), false, "context-menu-button-back");
        b.setPadding(Padding{0, double(scaled(10)), 0, double(scaled(20))});
        b.setMinWidth(w);
        b.setMinHeight(h);
    });

    // Scroll bars of a thumb only, for every scroller the theme styles.
    auto scrollBars = [this](platform::ui::Scroller& scroller) {
        // The scroller keeps the two factories and may call them after the theme is destroyed. The
        // guard around the style does not cover them, so each checks this lifeline before it
        // touches the theme through this.
        auto life = lifeline();
        scroller.setVerticalScrollBarFactory([this, life]() -> std::shared_ptr<platform::ui::SimpleScrollBar> {
            // Without the theme there are no skins to build from, so the scroller gets no bar.
            if (!life.alive()) return nullptr;
            auto bar = std::make_shared<platform::ui::SimpleScrollBar>(
                platform::ui::SimpleScrollBar::Direction::Vertical);
            if (auto thumb = _skin("vertical-scroll-bar-thumb")) {
                // Set along the scroll direction only, before the move hands the thumb over. The
                // thickness stays as the skin has it.
                thumb->setHeight(scaled(10));
                bar->setThumbSkin(std::move(thumb));
            }
            // A double from the start, so the braces below need no conversion.
            const double p = scaled(4);
            bar->setPadding(Padding{p, p, p, 0});
            return bar;
        });
        // The mirror image of the vertical factory: the thumb's width is set instead of its
        // height, and the side without padding changes with the direction. Keep both in step when
        // changing one.
        scroller.setHorizontalScrollBarFactory([this, life]() -> std::shared_ptr<platform::ui::SimpleScrollBar> {
            if (!life.alive()) return nullptr;
            auto bar = std::make_shared<platform::ui::SimpleScrollBar>(
                platform::ui::SimpleScrollBar::Direction::Horizontal);
            if (auto thumb = _skin("horizontal-scroll-bar-thumb")) {
                thumb->setWidth(scaled(10));
                bar->setThumbSkin(std::move(thumb));
            }
            const double p = scaled(4);
            bar->setPadding(Padding{0, p, p, p});
            return bar;
        });
    };
    reg.operator()<platform::ui::ScrollContainer>("",
                                                  [scrollBars](platform::ui::ScrollContainer& c) { scrollBars(c); });
    // Plain lists get the scroll bars and nothing else. The named list styles below call
    // scrollBars themselves.
    reg.operator()<platform::ui::List>("", [scrollBars](platform::ui::List& l) { scrollBars(l); });

    // The navigation bar's picker list and its rows.
    reg.operator()<platform::ui::List>("list-navigation", [this, scrollBars](platform::ui::List& list) {
        auto layout = std::make_shared<platform::ui::VerticalLayout>();
        layout->setHorizontalAlign(HorizontalAlign::Justify);
        layout->setVerticalAlign(VerticalAlign::Bottom);
        layout->setUseVirtualLayout(true);
        // Rows may differ in height, so the layout must not take the height of one row for all of
        // them.
        layout->setHasVariableItemDimensions(true);
        list.setLayout(std::move(layout));
        list.setPadding(0);
        list.setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
        list.setVerticalScrollPolicy(platform::ui::ScrollPolicy::Auto);
        list.setHasElasticEdges(false);
        // The list may be styled while it is not on a stage; the theme's stored stage height then
        // stands in.
        const double stageHeight = list.stage() ? list.stage()->stageHeight() : _stageHeight;
        // The list covers at most half the stage and scrolls beyond that. A stage height of 1025
        // gives 512.5, rounded to 513.
        list.setMaxHeight(roundHalfUp(stageHeight / 2));
        // Must equal the name of the renderer style registered just below, which gives the rows
        // their look.
        list.setCustomItemRendererStyleName("navigation-list-renderer");
        scrollBars(list);
    });
    reg.operator()<platform::ui::ListItemRenderer>(
        "navigation-list-renderer", [this](platform::ui::ListItemRenderer& r) {
            applyNewFormatOnProperties(r.defaultLabelProperties(), false, FONT_ARIAL, scaled(14), 0xE8ECEF);
            auto skin = _skin("navigation-layer-button-skin");
            // The row height follows the skin artwork and is used for the touch area too, so the
            // two stay equal. Without the skin both minimums are 0 and the contents decide the
            // height.
            const double h = skin ? roundHalfUp(skin->height()) : 0;
            r.setDefaultSkin(std::move(skin));
            r.setIconPosition(Button::IconPosition::Left);
            r.setGap(scaled(18));
            r.setHorizontalAlign(HorizontalAlign::Left);
            r.setPadding(Padding{double(scaled(5)), double(scaled(21)), double(scaled(5)), double(scaled(21))});
            r.setMinWidth(scaled(242));
            r.setMinHeight(h);
            r.setMinTouchWidth(scaled(242));
            r.setMinTouchHeight(h);
            // The keys under which the rows look for their contents. Items put into the navigation
            // list have to use exactly these field names.
            r.setLabelField("text");
            r.setIconField("icon");
            r.setAccessoryField("accessory");
            r.setAccessoryGap(scaled(5));
        });

    // Picker lists: the pop-up list and its renderers; the plain picker and
    // the theme's own (styles go by exact class).
    auto pickerPopUp = [this](platform::ui::PickerList& picker) {
        // Distances kept free around the pop-up list, v above and below and h at the sides.
        const double v = scaled(90), h = scaled(170);
        picker.setPopUpMargins(Padding{v, h, v, h});
        picker.setCustomListStyleName(STYLE_PICKER_POPUP_LIST);
        // This renderer type is what makes an item's own enabled field count.
        // STYLE_PICKER_RENDERER is registered for exactly this class, so changing the type here
        // means changing that registration too. The factory captures nothing and can outlive the
        // theme.
        picker.setItemRendererFactory([] { return std::make_shared<VelmoThemeItemRenderer>(); });
        picker.setCustomItemRendererStyleName(STYLE_PICKER_RENDERER);
    };
    reg.operator()<platform::ui::PickerList>("", pickerPopUp);
    // Registered apart from PickerList because a style does not reach derived classes; the shared
    // part is therefore called by hand.
    reg.operator()<VelmoThemePickerList>("", [this, pickerPopUp](VelmoThemePickerList& picker) {
        pickerPopUp(picker);
        // With a selection already made, the picker is pointed at the dark grey button style and
        // gets no listener. The name has to be set before the button is built, as the button is
        // made with it.
        if (picker.selectedIndex() >= 0) {
            // Dark grey from the start; the label no longer changes its look.
            picker.setButtonObjectName(STYLE_PICKER_BUTTON_DARKGRAY);
            return;
        }
        // Light grey italics while nothing is selected, dark grey otherwise.
        picker.addEventListener(platform::ui::PickerList::EVENT_CHANGE,
                                platform::makeListener(platform::guarded(*this, [this, &picker](platform::Event&) {
                                    // A change can arrive before the picker has built its button,
                                    // and there is nothing to format then. The button's style
                                    // supplies the first look. Holding the picker by reference
                                    // works because the listener is registered on that same
                                    // picker.
                                    if (!picker.buttonObject()) return;
                                    // Only the label format is applied again; skin, icon and
                                    // paddings stay as the button style set them.
                                    applyNamedFormatOnProperties(picker.buttonObject()->defaultLabelProperties(), false,
                                                                 picker.selectedIndex() < 0 ? "arial-bold-italic-gray"
                                                                                            : "arial-bold-darkgray");
                                })));
    });
    // The style pickerPopUp names for the pop-up. It spaces the rows by a gap of 5 and keeps the
    // margin of 12 on the list itself, which is why the layout's own padding is set to 0.
    reg.operator()<platform::ui::List>(STYLE_PICKER_POPUP_LIST, [this, scrollBars](platform::ui::List& list) {
        auto layout = std::make_shared<platform::ui::VerticalLayout>();
        layout->setHorizontalAlign(HorizontalAlign::Justify);
        layout->setVerticalAlign(VerticalAlign::Bottom);
        layout->setUseVirtualLayout(true);
        layout->setGap(scaled(5));
        layout->setPadding(0);
        list.setLayout(std::move(layout));
        // On, where the navigation list uses Auto: here vertical scrolling does not depend on the
        // length of the content.
        list.setVerticalScrollPolicy(platform::ui::ScrollPolicy::On);
        list.setBackgroundSkin(std::make_shared<platform::display::Quad>(10, 10, COLOR_FOND_GRAY));
        list.setPadding(scaled(12));
        scrollBars(list);
    });
    // The default button, copied from row 0 of the table, with an arrow icon at its far end. Two
    // styles use it and differ only in the label format.
    auto pickerButton = [this, skinnedStyle, def = skinned[0]](Button& b, const char* label) {
        skinnedStyle(b, def);
        // Must follow skinnedStyle, which has just applied the plain grey format of row 0 to the
        // same properties.
        applyNamedFormatOnProperties(b.defaultLabelProperties(), false, label);
        b.setDefaultIcon(_skin("pickerlist-button-icon"));
        b.setIconPosition(Button::IconPosition::Right);
        // The unlimited gap pushes the icon to the right end while the label stays at the left,
        // however wide the button is.
        b.setGap(Control::INF);
        b.setHorizontalAlign(HorizontalAlign::Left);
    };
    reg.operator()<Button>(STYLE_PICKER_BUTTON,
                           [pickerButton](Button& b) { pickerButton(b, "arial-bold-italic-gray"); });
    reg.operator()<Button>(STYLE_PICKER_BUTTON_DARKGRAY,
                           [pickerButton](Button& b) { pickerButton(b, "arial-bold-darkgray"); });
    reg.operator()<VelmoThemeItemRenderer>(STYLE_PICKER_RENDERER, [this](VelmoThemeItemRenderer& r) {
        const int size = scaled(13);
        // Text and background are chosen in pairs per state: dark on white normally, pale grey on
        // near white when disabled, white on blue when selected. Change a text colour together
        // with the matching skin below, or the text may become hard to read.
        applyNewFormatOnProperties(r.defaultLabelProperties(), false, FONT_ARIAL, size, COLOR_FONT_BLACK_SMOOTH, true);
        applyNewFormatOnProperties(r.labelProperties(ButtonState::Disabled), false, FONT_ARIAL, size, 0xCCCCCC, true);
        applyNewFormatOnProperties(r.defaultSelectedLabelProperties(), false, FONT_ARIAL, size, COLOR_WHITE, true);
        r.setDefaultSkin(std::make_shared<platform::display::Quad>(10, 10, COLOR_WHITE));
        // Seen for items whose enabled field is false; VelmoThemeItemRenderer sets that state each
        // time it takes on an item.
        r.setSkin(ButtonState::Disabled, std::make_shared<platform::display::Quad>(10, 10, 0xFBFBFB));
        r.setDefaultSelectedSkin(std::make_shared<platform::display::Quad>(10, 10, COLOR_BLUE_VELMO));
        r.setSkin(ButtonState::Down, _skin("pickerlist-item-down"));
        r.setIconField("");
        r.setHorizontalAlign(HorizontalAlign::Left);
        // One value serves as minimum width and height and again for the touch area, so a row with
        // a short label can still be hit easily.
        const double side = scaled(32), min = scaled(50);
        r.setPadding(Padding{0, side, 0, side});
        r.setMinWidth(min);
        r.setMinHeight(min);
        r.setMinTouchWidth(min);
        r.setMinTouchHeight(min);
    });

    // Callouts: no visible background; only the arrow below is themed.
    reg.operator()<platform::ui::Callout>("", [this](platform::ui::Callout& callout) {
        // Set to alpha 0, so the callout has a background skin that cannot be seen.
        auto background = std::make_shared<platform::display::Quad>(10, 10, COLOR_WHITE);
        background->setAlpha(0);
        callout.setBackgroundSkin(std::move(background));
        callout.setPadding(0);
        // Only callouts using the bottom arrow show this skin. The slight transparency is set
        // before the move, since arrow is null afterwards.
        if (auto arrow = _skin("callout-arrow-bottom-skin")) {
            arrow->setAlpha(0.85);
            callout.setBottomArrowSkin(std::move(arrow));
        }
    });
}

// Builds a skin from the named texture at the theme's _definitionScale. It returns null for an
// unknown name after reporting it to _missing, so code that measures or resizes the result must
// check it first. Setters in this file receive the null as it is.
std::shared_ptr<platform::display::DisplayObject> VelmoTheme::_skin(const std::string& name) const
{
    const ThemeTexture* t = getTexture(name);
    if (!t) {
        _missing(name);
        return nullptr;
    }
    return t->makeSkin(_definitionScale);
}

} // namespace screen::theme

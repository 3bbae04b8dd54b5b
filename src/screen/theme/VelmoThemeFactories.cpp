// The factories of the styled controls the screens use.
#include "screen/theme/VelmoTheme.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/List.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ToggleButton.h"
#include "screen/theme/PresetInput.h"
#include "screen/theme/VelmoThemePickerList.h"

#include <cmath>

namespace screen::theme {

using platform::display::Image;
using platform::ui::Button;
using platform::ui::ButtonState;
using platform::ui::HorizontalAlign;
using platform::ui::Label;
using platform::ui::Padding;
using platform::ui::VerticalAlign;

// Looks the texture up by name and wraps it in a new Image. An unknown name is passed to _missing
// and then yields an Image over a null texture, so the result is never null and callers use it
// without a check. _skin differs here: it returns null for an unknown name.
std::shared_ptr<Image> VelmoTheme::_image(const std::string& name) const
{
    const ThemeTexture* t = getTexture(name);
    if (!t) _missing(name);
    return std::make_shared<Image>(t ? t->texture : nullptr);
}

// Sets the theme's _definitionScale on the image, so its width and height can be read as drawn
// sizes. The factories below that size a button by its icon or skin depend on this; the plain icon
// getters go through _image and set no scale.
std::shared_ptr<Image> VelmoTheme::_scaledImage(const std::string& name) const
{
    auto image = _image(name);
    image->setScale(_definitionScale);
    return image;
}

// This getter and the ones down to getTemplateProductSearchIconHintSmall differ only in the
// texture name. Each call makes a new Image, so one caller can move or scale its copy without
// touching another's. No scale is set, which leaves the sizing to the caller.
std::shared_ptr<Image> VelmoTheme::getLayerIconError() const
{
    return _image("layer-icon-error");
}
std::shared_ptr<Image> VelmoTheme::getSeparatorAlpha() const
{
    return _image("separator-alpha");
}
std::shared_ptr<Image> VelmoTheme::getShadowSeparator() const
{
    return _image("shadow-separator");
}
std::shared_ptr<Image> VelmoTheme::getShadowSeparatorWide() const
{
    return _image("shadow-separator-wide");
}
std::shared_ptr<Image> VelmoTheme::getShadowSeparatorDialogue() const
{
    return _image("shadow-separator-dialogue");
}
std::shared_ptr<Image> VelmoTheme::getShadowSeparatorDialogueAlpha() const
{
    return _image("shadow-separator-dialogue-alpha");
}
std::shared_ptr<Image> VelmoTheme::getShadowSeparatorTwoThird() const
{
    return _image("shadow-separator-two-third");
}
std::shared_ptr<Image> VelmoTheme::getShadowSeparatorFullWidth() const
{
    return _image("shadow-separator-full-width");
}
std::shared_ptr<Image> VelmoTheme::getIconClose() const
{
    return _image("icon-close");
}
// The texture name does not follow the getter's name here, so search for the string when replacing
// the artwork. The same goes for the scroller icons below, whose textures are named after the
// gallery block.
std::shared_ptr<Image> VelmoTheme::getIconVideo() const
{
    return _image("block-video-button-thumb");
}
std::shared_ptr<Image> VelmoTheme::getIconUpdateNotify() const
{
    return _image("icon-update-notify");
}
std::shared_ptr<Image> VelmoTheme::getIconArrowDown() const
{
    return _image("icon-arrow-down");
}
std::shared_ptr<Image> VelmoTheme::getLogo() const
{
    return _image("logo");
}
std::shared_ptr<Image> VelmoTheme::getBlockIconScrollerFullLeft() const
{
    return _image("block-gallery-full-left-button");
}
std::shared_ptr<Image> VelmoTheme::getBlockIconScrollerFullRight() const
{
    return _image("block-gallery-full-right-button");
}
std::shared_ptr<Image> VelmoTheme::getBlockIconScrollerMinLeft() const
{
    return _image("block-gallery-min-left-button");
}
std::shared_ptr<Image> VelmoTheme::getBlockIconScrollerMinRight() const
{
    return _image("block-gallery-min-right-button");
}
std::shared_ptr<Image> VelmoTheme::getBlockImageBrochureImageBackground() const
{
    return _image("block-brochure-image-background");
}
std::shared_ptr<Image> VelmoTheme::getBlockImageTolvoIconUser() const
{
    return _image("template-tolvo-icon-user");
}
std::shared_ptr<Image> VelmoTheme::getBlockImageTolvoContextLogout() const
{
    return _image("template-tolvo-context-logout");
}
std::shared_ptr<Image> VelmoTheme::getTemplateProductSearchFallback200x200() const
{
    return _image("template-productsearch-fallback-200x200");
}
std::shared_ptr<Image> VelmoTheme::getTemplateProductSearchIconHintBig() const
{
    return _image("template-productsearch-icon-hint-big");
}
std::shared_ptr<Image> VelmoTheme::getTemplateProductSearchIconHintSmall() const
{
    return _image("template-productsearch-icon-hint-small");
}

// The slice direction and the two regions come from the theme's texture entry. For an unknown name
// it still returns an object, built from a null texture, a horizontal direction and regions of 0.
// The scale goes to the constructor and is not set on the finished object as in _scaledImage.
std::shared_ptr<platform::display::ThreeSliceImage> VelmoTheme::getGradientGray() const
{
    const ThemeTexture* t = getTexture("gradient-gray");
    if (!t) _missing("gradient-gray");
    return std::make_shared<platform::display::ThreeSliceImage>(
        t ? t->texture : nullptr, t ? t->direction : platform::display::SliceDirection::Horizontal,
        t ? t->firstRegion : 0, t ? t->middleRegion : 0, _definitionScale);
}

// Works like getGradientGray, with the centre rectangle of the texture entry as the part between
// the borders. An unknown name gives a null texture and an empty rectangle, not a null result.
std::shared_ptr<platform::display::NineSliceImage> VelmoTheme::getProductSearchTileBackground() const
{
    const ThemeTexture* t = getTexture("product-search-tile-background");
    if (!t) _missing("product-search-tile-background");
    return std::make_shared<platform::display::NineSliceImage>(t ? t->texture : nullptr, t ? t->centre : QRectF(),
                                                               _definitionScale);
}

// Makes a plain grey quad and stretches it to the wanted size, rounded half up to whole pixels: a
// width of 47.5 becomes 48 and 47.4 becomes 47. The 100 by 100 at the start shows only on an axis
// the stretch leaves alone.
std::shared_ptr<platform::display::Quad> VelmoTheme::getFond(double width, double height) const
{
    auto fond = std::make_shared<platform::display::Quad>(100, 100, COLOR_FOND_GRAY);
    // NaN stays NaN through the rounding, and the stretch leaves that axis.
    application::utils::ScaleUtil::objectStretchDimension(*fond, std::floor(width + 0.5), std::floor(height + 0.5));
    return fond;
}

// Only names the style. The fonts and colours are set by the function _registerStyles has stored
// for Label under the same name, so a name changed here must be changed there too.
std::shared_ptr<Label> VelmoTheme::_styledLabel(const std::string& styleName) const
{
    auto label = std::make_shared<Label>();
    label->setStyleName(styleName);
    return label;
}

// Formats the label at once and needs no registered style. The true switches word wrap on, as the
// wrap argument does in _iconLink. The result of the format call is not used, so there is no
// fallback font as in getLabelPopupTitle.
std::shared_ptr<Label> VelmoTheme::_wrappedLabel(const std::string& formatName) const
{
    auto label = std::make_shared<Label>();
    applyNamedFormatOnProperties(label->textProperties(), true, formatName);
    return label;
}

std::shared_ptr<Label> VelmoTheme::getLabelHeadlineContent(bool centred) const
{
    return _styledLabel(centred ? "headline-content-centered" : "headline-content");
}

std::shared_ptr<Label> VelmoTheme::getLabelContentRegular(bool centred) const
{
    return _styledLabel(centred ? "text-content-regular-centered" : "text-content-regular");
}

std::shared_ptr<Label> VelmoTheme::getLabelContentBold(bool centred) const
{
    return _styledLabel(centred ? "text-content-bold-centered" : "text-content-bold");
}

// Tries the named format first. When that call returns false, the title is set in bold, centred
// white Arial with a scaled size of 20, so it stays readable on a theme without a popup-title
// format.
std::shared_ptr<Label> VelmoTheme::getLabelPopupTitle() const
{
    auto label = std::make_shared<Label>();
    if (!applyNamedFormatOnProperties(label->textProperties(), true, "popup-title"))
        applyNewFormatOnProperties(label->textProperties(), true, FONT_ARIAL, scaled(20), COLOR_WHITE, true,
                                   std::nullopt, platform::display::TextAlign::Center);
    return label;
}

std::shared_ptr<Label> VelmoTheme::getProductSearchTileLabel() const
{
    return _wrappedLabel("arial-bold-black-smooth");
}
std::shared_ptr<Label> VelmoTheme::getProductSearchHistoricSmallLabel() const
{
    return _wrappedLabel("arial-blue");
}
std::shared_ptr<Label> VelmoTheme::getProductSearchHistoricBigLabel() const
{
    return _wrappedLabel("arial-blue-bold");
}

// As with _styledLabel, the name is the only link to the look. Skins, paddings and minimum sizes
// are set by the Button style of that name in _registerStyles, and the strings in the getters
// below must match it exactly.
std::shared_ptr<Button> VelmoTheme::_styledButton(const std::string& styleName) const
{
    auto button = std::make_shared<Button>();
    button->setStyleName(styleName);
    return button;
}

// The two styles share skins, paddings and minimum size; they differ only in the label format.
std::shared_ptr<Button> VelmoTheme::getButton(bool centred) const
{
    return _styledButton(centred ? "button-default-centered" : "button-default");
}
std::shared_ptr<Button> VelmoTheme::getButtonBlue() const
{
    return _styledButton("button-blue");
}
std::shared_ptr<Button> VelmoTheme::getButtonBlueSmall() const
{
    return _styledButton("button-blue-small");
}
std::shared_ptr<Button> VelmoTheme::getButtonRed() const
{
    return _styledButton("button-red");
}
std::shared_ptr<Button> VelmoTheme::getButtonRedSmall() const
{
    return _styledButton("button-red-small");
}
std::shared_ptr<Button> VelmoTheme::getButtonSearch() const
{
    return _styledButton("button-search");
}
std::shared_ptr<Button> VelmoTheme::getButtonNotepad() const
{
    return _styledButton("button-notepad");
}
std::shared_ptr<Button> VelmoTheme::getButtonRoundRight() const
{
    return _styledButton("button-rounded-right");
}
std::shared_ptr<Button> VelmoTheme::getButtonEye() const
{
    return _styledButton("button-eye");
}
std::shared_ptr<Button> VelmoTheme::getButtonShop() const
{
    return _styledButton("button-shop");
}
std::shared_ptr<Button> VelmoTheme::getButtonDownload() const
{
    return _styledButton("button-download");
}
std::shared_ptr<Button> VelmoTheme::getButtonBack() const
{
    return _styledButton("button-back");
}

// Gives a button the shared look of the text links: an icon at the left, the label beside it, both
// centred vertically. It sets the properties directly and uses no style name. Callers add their
// pressed or selected icons and any paddings afterwards. The gap is given unscaled and is scaled
// here.
void VelmoTheme::_iconLink(Button& button, const std::string& icon, const std::string& format, int gap, bool wrap) const
{
    auto normal = _scaledImage(icon);
    // The size has to be read before the next line moves the pointer away, which leaves normal
    // null. Rounding half up keeps the minimum on whole pixels: an icon drawn 22.5 wide gives 23.
    const double w = std::floor(normal->width() + 0.5), h = std::floor(normal->height() + 0.5);
    button.setDefaultIcon(std::move(normal));
    applyNamedFormatOnProperties(button.defaultLabelProperties(), wrap, format);
    // The icon's size is a lower limit only, so a longer or wrapped label can still make the
    // button larger.
    button.setMinWidth(w);
    button.setMinHeight(h);
    button.setIconPosition(Button::IconPosition::Left);
    button.setGap(scaled(gap));
    button.setHorizontalAlign(HorizontalAlign::Left);
    button.setVerticalAlign(VerticalAlign::Middle);
}

// A link with one icon for all states: no pressed icon is set here or in
// getBlockButtonTolvoLostpassword, unlike the brochure link below.
std::shared_ptr<Button> VelmoTheme::getBlockButtonTolvoRegister() const
{
    auto b = std::make_shared<Button>();
    _iconLink(*b, "template-tolvo-icon-register", "arial-bold-darkgray", 8);
    return b;
}

std::shared_ptr<Button> VelmoTheme::getBlockButtonTolvoLostpassword() const
{
    auto b = std::make_shared<Button>();
    _iconLink(*b, "template-tolvo-icon-lostpassword", "arial-bold-darkgray", 8);
    return b;
}

std::shared_ptr<Button> VelmoTheme::getBlockButtonBrochureLink() const
{
    auto b = std::make_shared<Button>();
    _iconLink(*b, "block-brochure-button-icon", "arial-bold-black-smooth", 8);
    // The pressed icon goes through _scaledImage like the normal one. With plain _image it would
    // lack the scale and change size while the button is held down.
    b->setIcon(ButtonState::Down, _scaledImage("block-brochure-button-icon-down"));
    return b;
}

std::shared_ptr<Button> VelmoTheme::getBlockButtonVideoListLink() const
{
    auto b = std::make_shared<Button>();
    // The last argument turns on word wrap, so a long title runs over several lines beside the
    // icon instead of staying on one.
    _iconLink(*b, "block-video-list-button-icon", "arial-bold-black-smooth", 8, true);
    b->setIcon(ButtonState::Down, _scaledImage("block-video-list-button-icon-down"));
    // These paddings come on top of what _iconLink has set; it sets none itself, so the order of
    // the calls does not matter here.
    b->setPaddingTop(scaled(6));
    b->setPaddingBottom(scaled(8));
    return b;
}

std::shared_ptr<Button> VelmoTheme::getBlockButtonFaqLink() const
{
    auto b = std::make_shared<Button>();
    _iconLink(*b, "block-faq-button-icon", "arial-bold-black-smooth", 10, true);
    // Shown while the button is selected. The minimum size still comes from the unselected icon,
    // so artwork of another size for the active state does not change it.
    b->setDefaultSelectedIcon(_scaledImage("block-faq-button-icon-active"));
    return b;
}

std::shared_ptr<Button> VelmoTheme::getButtonArrowRight() const
{
    auto b = std::make_shared<Button>();
    _iconLink(*b, "button-arrow-right-icon", "arial-bold-black-smooth", 8);
    b->setIcon(ButtonState::Down, _scaledImage("button-arrow-right-icon-down"));
    return b;
}

// The skin is the whole button: there is no label or icon, and the size is fixed to the drawn size
// of the skin, without rounding.
std::shared_ptr<Button> VelmoTheme::getButtonRoundRightBig() const
{
    auto b = std::make_shared<Button>();
    auto skin = _scaledImage("button-rounded-right-big");
    // Read before the move below, after which skin is null.
    const double w = skin->width(), h = skin->height();
    b->setDefaultSkin(std::move(skin));
    b->setSize(w, h);
    return b;
}

std::shared_ptr<Button> VelmoTheme::getButtonZoom() const
{
    auto b = std::make_shared<Button>();
    auto skin = _scaledImage("button-zoom");
    const double w = skin->width(), h = skin->height();
    b->setDefaultSkin(std::move(skin));
    // The pressed skin has no say in the size, which is fixed from the normal skin on the next
    // line. Both textures should therefore have the same dimensions.
    b->setSkin(ButtonState::Down, _scaledImage("button-zoom-down"));
    b->setSize(w, h);
    return b;
}

// Follows the layout of _iconLink but does not call it, because the minimum size stays unrounded
// and a selected icon is added. An icon drawn 24.75 wide gives a minimum of 24.75 here, where
// _iconLink would set 25. Label text is left to the caller.
std::shared_ptr<platform::ui::Radio> VelmoTheme::getRadioGray() const
{
    auto radio = std::make_shared<platform::ui::Radio>();
    auto icon = _scaledImage("radio-gray");
    // The minimum is the icon's drawn size as it is, not rounded.
    const double w = icon->width(), h = icon->height();
    radio->setDefaultIcon(std::move(icon));
    radio->setDefaultSelectedIcon(_scaledImage("radio-gray-selected"));
    applyNamedFormatOnProperties(radio->defaultLabelProperties(), true, "arial-bold-gray-medium");
    radio->setMinWidth(w);
    radio->setMinHeight(h);
    radio->setIconPosition(Button::IconPosition::Left);
    radio->setGap(scaled(25));
    radio->setHorizontalAlign(HorizontalAlign::Left);
    radio->setVerticalAlign(VerticalAlign::Middle);
    return radio;
}

// The list-navigation style supplies the layout, the scroll policies, the height limit and the row
// renderer. Data and event handling are left to the caller.
std::shared_ptr<platform::ui::List> VelmoTheme::getNavigationList() const
{
    auto list = std::make_shared<platform::ui::List>();
    list->setStyleName("list-navigation");
    return list;
}

// No style name is set: the look comes from the nameless style registered for exactly this class.
// A plain PickerList has a registration of its own.
std::shared_ptr<VelmoThemePickerList> VelmoTheme::getPickerList() const
{
    return std::make_shared<VelmoThemePickerList>();
}

// Sets everything directly, without a style. getTextInputWithPreset builds on the result, so a
// change to the sizes or side paddings here has to be matched there.
std::shared_ptr<platform::ui::TextInput> VelmoTheme::getTextInput() const
{
    auto input = std::make_shared<platform::ui::TextInput>();
    input->setBackgroundSkin(_skin("textinput-white"));
    input->setMinWidth(scaled(44));
    input->setMinHeight(scaled(44));
    input->setPadding(Padding{double(scaled(12)), double(scaled(10)), double(scaled(5)), double(scaled(10))});
    platform::ui::TextEditorFormat format;
    // The bare family name: the editor is a native field.
    format.font = "Arial";
    format.size = scaled(13);
    format.bold = true;
    format.leading = scaled(20);
    format.color = COLOR_FONT_GRAY;
    input->setEditorFormat(format);
    return input;
}

// Lays a button with the preset text over a normal text input and lets PresetInput link the two.
// The caller gets just the input back and has no handle on the button.
std::shared_ptr<platform::ui::TextInput> VelmoTheme::getTextInputWithPreset(const std::string& defaultText) const
{
    auto input = getTextInput();
    auto preset = std::make_shared<Button>();
    // Fully transparent, so the white skin of the input shows through behind the preset text.
    auto clear = std::make_shared<platform::display::Quad>(10, 10, COLOR_WHITE);
    clear->setAlpha(0);
    preset->setDefaultSkin(std::move(clear));
    applyNamedFormatOnProperties(preset->defaultLabelProperties(), false, "arial-bold-gray");
    // The minimum size and the second and fourth paddings repeat those of getTextInput. That keeps
    // the preset text in line with the text typed into the field.
    preset->setMinWidth(scaled(44));
    preset->setMinHeight(scaled(44));
    preset->setPadding(Padding{double(scaled(5)), double(scaled(10)), double(scaled(5)), double(scaled(10))});
    preset->setHorizontalAlign(HorizontalAlign::Left);
    preset->setLabel(defaultText);
    // Done last, when the button has its look and text. The input is passed without a move because
    // it is still returned below, while preset is null after this call.
    PresetInput::attach(input, std::move(preset));
    return input;
}

// Runs from 1 to 100 and starts at the minimum, so a percentage can be set as the value from 1
// upwards. The paddings are multiplied by _scale without rounding: at a scale of 0.75 the values 2
// and 3 become 1.5 and 2.25.
std::shared_ptr<platform::ui::ProgressBar> VelmoTheme::getProgressBar() const
{
    auto bar = std::make_shared<platform::ui::ProgressBar>();
    bar->setMinimum(1);
    bar->setMaximum(100);
    bar->setValue(1);
    bar->setBackgroundSkin(_skin("progressbar-background-skin"));
    // Fractions of a pixel, as they are.
    bar->setPadding(Padding{2 * _scale, 2 * _scale, 3 * _scale, 2 * _scale});
    // _skin returns null for an unknown texture, so without this check the width call would go
    // through a null pointer. The bar then simply gets no fill skin. The width must be set first,
    // since the move empties fill.
    if (auto fill = _skin("progressbar-fill-skin")) {
        fill->setWidth(scaled(14));
        bar->setFillSkin(std::move(fill));
    }
    return bar;
}

} // namespace screen::theme

/*
 * Lays the theme's controls out by hand as one scene, in four columns side by side over a grey
 * strip. build() first makes its sprite the stage's root, so whatever is added afterwards joins
 * the stage at once. A Column keeps a running y in stage pixels: add() and row() put objects at it
 * and move it down by the height they measure. A control must therefore have its text and width
 * before it is added, because a later change of height does not move what stands below it. The
 * parts a caller may want to drive are handed back at the end.
 */
#include "theme-gallery/ThemeGallery.h"

#include "platform/core/Value.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/ThreeSliceImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItem.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ToggleButton.h"
#include "platform/ui/ToggleGroup.h"
#include "screen/theme/VelmoTheme.h"
#include "screen/theme/VelmoThemePickerList.h"

#include <functional>

namespace themegallery {

using platform::display::DisplayObject;
using platform::ui::Button;
using platform::ui::Control;
using screen::theme::VelmoTheme;

namespace {

// Places objects one under another in a column, `gap` apart (design pixels).
class Column {
public:
    // The design pixels of the arguments are scaled once here, so the fields hold stage pixels and
    // only gaps are scaled later. The column keeps references to the root and the theme and must
    // not outlive them.
    Column(platform::display::Sprite& root, const VelmoTheme& theme, int x, int y, int width)
        : _root(root), _theme(theme), _x(theme.scaled(x)), _y(theme.scaled(y)), _width(theme.scaled(width))
    {
    }

    // Returns the object with its own type, so a caller can place it and go on setting it up in
    // one statement. `gap` is the space below the object, not above it.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object, bool fullWidth = true, int gap = 8)
    {
        // Placed before it reaches the stage, as screens do (the preset
        // input takes its place then).
        object->setPosition(_x, _y);
        // Only controls have a layout to settle. The width goes in first because wrapped text
        // takes its height from it, and validate() runs once the control is on the stage, so that
        // height() below reads the finished size.
        if (auto* c = dynamic_cast<Control*>(object.get())) {
            if (fullWidth) c->setWidth(_width);
            _root.addChild(object);
            c->validate();
        } else {
            // Images and plain sprites keep the size they came with; `fullWidth` has no effect on
            // them.
            _root.addChild(object);
        }
        _y += object->height() + _theme.scaled(gap);
        return object;
    }

    // Objects side by side on one line of the column.
    void row(std::vector<std::shared_ptr<DisplayObject>> objects, int gap = 10)
    {
        // Unlike add(), this gives no object the column's width. Each is validated before its
        // width is read, since that width decides where the next one starts. The tallest one sets
        // how far the column moves down: with heights of 20, 32 and 24, y grows by 32 and the
        // scaled 8. `gap` counts only between neighbours.
        double x = _x, tallest = 0;
        for (auto& o : objects) {
            _root.addChild(o);
            if (auto* c = dynamic_cast<Control*>(o.get())) c->validate();
            o->setPosition(x, _y);
            x += o->width() + _theme.scaled(gap);
            tallest = std::max(tallest, o->height());
        }
        _y += tallest + _theme.scaled(8);
    }

    // Leaves extra space; the value is in design pixels, like every distance given to a column.
    void skip(int design) { _y += _theme.scaled(design); }

private:
    platform::display::Sprite& _root;
    const VelmoTheme& _theme;
    double _x;
    double _y;
    double _width;
};

// Sets the text and hands the same label back, so that the call fits inside Column::add(), which
// needs the text in place to measure the height.
std::shared_ptr<platform::ui::Label> labelled(std::shared_ptr<platform::ui::Label> label, const char* text)
{
    label->setText(text);
    return label;
}

// The same for buttons. Derived buttons come back as plain Button pointers, which still offer the
// enabled and selected states used below.
std::shared_ptr<Button> labelled(std::shared_ptr<Button> button, const char* text)
{
    button->setLabel(text);
    return button;
}

// Entries shared by both pickers. Each call builds a new vector, so the pickers do not share
// items.
std::vector<platform::ui::ListItem> choices()
{
    std::vector<platform::ui::ListItem> out;
    for (const char* t : {"Bathroom", "Kitchen", "Spare parts", "Wellness"})
        out.emplace_back(platform::Value{{"text", t}});
    // The third entry, "Spare parts", is turned off so that the opened list shows a disabled row
    // too.
    out[2].fields["enabled"] = false;
    return out;
}

} // namespace

ThemeGallery::Parts ThemeGallery::build(VelmoTheme& theme, platform::display::Stage& stage)
{
    Parts parts;
    parts.root = std::make_shared<platform::display::Sprite>();
    stage.setColor(0xFFFFFF);
    stage.setRoot(parts.root);
    auto& root = *parts.root;
    const double ds = theme.definitionScale();
    // Brings a picture to the theme's scale and returns it as a DisplayObject, the element type
    // that row() takes. The cast shares ownership with the pointer passed in.
    auto scaledImage = [ds](std::shared_ptr<platform::display::Image> image) {
        image->setScale(ds);
        return std::static_pointer_cast<DisplayObject>(image);
    };

    // The grey fond behind the first column.
    auto fond = theme.getFond(theme.scaled(320), stage.stageHeight());
    // Added before everything else, so it lies beneath the first column. Its 320 design pixels are
    // the column's 288 with a margin of 16 on both sides; the stage's height is already in stage
    // pixels and is not scaled.
    root.addChild(fond);

    // Labels: every style, and those set up at once.
    Column labels(root, theme, 16, 16, 288);
    // A `true` argument asks the factory for the centred variant, which shows only because the
    // column gives the label its full width.
    labels.add(labelled(theme.getLabelHeadlineContent(), "Headline content"));
    labels.add(labelled(theme.getLabelHeadlineContent(true), "Headline, centred"));
    labels.add(
        labelled(theme.getLabelContentRegular(), "Regular copy text in dark grey, wrapped over more than one line."));
    labels.add(labelled(theme.getLabelContentRegular(true), "Regular copy, centred"));
    labels.add(labelled(theme.getLabelContentBold(), "Bold copy text"));
    labels.add(labelled(theme.getLabelContentBold(true), "Bold copy, centred"));
    labels.add(labelled(theme.getProductSearchTileLabel(), "Tile label: washbasin 60 cm"));
    labels.add(labelled(theme.getProductSearchHistoricSmallLabel(), "Historic, small"));
    labels.add(labelled(theme.getProductSearchHistoricBigLabel(), "Historic, big"));
    // The popup title is white: on the brand blue.
    auto band = std::make_shared<platform::display::Sprite>();
    band->addChild(
        std::make_shared<platform::display::Quad>(theme.scaled(288), theme.scaled(40), VelmoTheme::COLOR_BLUE_VELMO));
    auto title = labelled(theme.getLabelPopupTitle(), "Popup title");
    // The band is a sprite, so the column neither sets widths inside it nor validates its
    // children. The title gets both by hand here.
    title->setWidth(theme.scaled(288));
    band->addChild(title);
    title->validate();
    labels.add(band, false);
    auto separator = theme.getShadowSeparator();
    // The width is set here because the add() below is told not to apply the column's own.
    separator->setWidth(theme.scaled(288));
    labels.add(separator, false);
    labels.add(scaledImage(theme.getLogo()), false);
    labels.row({scaledImage(theme.getIconClose()), scaledImage(theme.getIconUpdateNotify()),
                scaledImage(theme.getIconArrowDown()), scaledImage(theme.getLayerIconError()),
                scaledImage(theme.getIconVideo())});
    labels.row({scaledImage(theme.getBlockIconScrollerFullLeft()), scaledImage(theme.getBlockIconScrollerFullRight()),
                scaledImage(theme.getBlockIconScrollerMinLeft()), scaledImage(theme.getBlockIconScrollerMinRight()),
                scaledImage(theme.getBlockImageTolvoIconUser())});
    auto gradient = theme.getGradientGray();
    // Sized directly in stage pixels instead of going through scaledImage, so only its width is
    // changed.
    gradient->setWidth(theme.scaled(40));
    labels.row({scaledImage(theme.getTemplateProductSearchIconHintBig()),
                scaledImage(theme.getTemplateProductSearchIconHintSmall()), gradient,
                theme.getProductSearchTileBackground()});

    // Buttons styled by name, with their disabled looks.
    Column styled(root, theme, 336, 16, 170);
    styled.add(labelled(theme.getButton(), "Default "));
    styled.add(labelled(theme.getButton(true), "Centred "));
    // Kept so that the caller can hold this button down; the scene itself leaves it unpressed.
    parts.pressable = styled.add(labelled(theme.getButtonBlue(), "Blue "));
    auto blueOff = styled.add(labelled(theme.getButtonBlue(), "Blue, disabled "));
    // Disabled only after the add, so the column has measured it in its enabled state.
    blueOff->setEnabled(false);
    styled.add(labelled(theme.getButtonBlueSmall(), "Blue small "));
    styled.add(labelled(theme.getButtonRed(), "Red "));
    auto redOff = styled.add(labelled(theme.getButtonRed(), "Red, disabled "));
    redOff->setEnabled(false);
    styled.add(labelled(theme.getButtonRedSmall(), "Red small "));
    styled.add(labelled(theme.getButtonNotepad(), "Notepad 3 "));
    // Keeps its natural width instead of filling the column.
    styled.add(labelled(theme.getButtonBack(), "Back "), false);
    styled.row({theme.getButtonSearch(), labelled(theme.getButtonShop(), "Shop ")});

    // The columns leave 16 design pixels between them: 336 + 170 = 506, then 522 + 170 = 692, then
    // 708 + 300 = 1008, which leaves 16 at the right edge of a stage 1024 wide.
    Column styled2(root, theme, 522, 16, 170);
    styled2.add(labelled(theme.getButtonRoundRight(), "More "));
    styled2.add(labelled(theme.getButtonEye(), "View "));
    styled2.add(labelled(theme.getButtonDownload(), "Download "));
    // Set up at once.
    styled2.add(labelled(theme.getBlockButtonTolvoRegister(), "Register"));
    styled2.add(labelled(theme.getBlockButtonTolvoLostpassword(), "Lost password"));
    styled2.add(labelled(theme.getBlockButtonBrochureLink(), "Brochure "));
    styled2.add(labelled(theme.getBlockButtonVideoListLink(), "Video list link "));
    styled2.add(labelled(theme.getBlockButtonFaqLink(), "Question, closed "));
    auto faqOpen = styled2.add(labelled(theme.getBlockButtonFaqLink(), "Question, open "));
    // Both question buttons come from the same factory; the selected state alone makes this one
    // the open variant.
    faqOpen->setSelected(true);
    styled2.add(labelled(theme.getButtonArrowRight(), "Arrow right "));
    styled2.row({theme.getButtonRoundRightBig(), theme.getButtonZoom()});
    auto radios = std::make_shared<platform::ui::ToggleGroup>();
    auto radioA = theme.getRadioGray();
    radioA->setLabel("Radio, on ");
    radioA->setToggleGroup(radios);
    auto radioB = theme.getRadioGray();
    radioB->setLabel("Radio, off ");
    radioB->setToggleGroup(radios);
    // Both radios join the group before one is selected, so the group is complete when the choice
    // is made.
    radioA->setSelected(true);
    styled2.add(radioA);
    styled2.add(radioB);
    parts.radios = radios;

    // Pickers, inputs, progress and the loader.
    Column others(root, theme, 708, 16, 300);
    auto unselected = theme.getPickerList();
    // No index is set on this picker, so the default label is what it has to show.
    unselected->setDataProvider(choices());
    unselected->setDefaultButtonLabel("Pick a room ");
    others.add(unselected);
    parts.picker = unselected;
    auto selected = theme.getPickerList();
    selected->setDataProvider(choices());
    // The index refers to the entries set just before, so the order matters: 1 is "Kitchen".
    selected->setSelectedIndex(1);
    others.add(selected);
    auto input = theme.getTextInput();
    input->setText("Typed text");
    others.add(input);
    parts.presetInput = others.add(theme.getTextInputWithPreset("Preset: your code"));
    auto bar = theme.getProgressBar();
    bar->setValue(60);
    others.add(bar);
    auto nav = theme.getNavigationList();
    std::vector<platform::ui::ListItem> entries;
    for (const char* t : {"Catalogue", "Spare parts"}) entries.emplace_back(platform::Value{{"text", t}});
    nav->setDataProvider(entries);
    others.add(nav);
    parts.loader = theme.getLoaderAnimation();
    // Scaled by hand because scaledImage would return a plain DisplayObject, while `parts` needs
    // the movie clip itself.
    parts.loader->setScale(ds);
    others.row({parts.loader, scaledImage(theme.getBlockImageTolvoContextLogout()),
                scaledImage(theme.getTemplateProductSearchFallback200x200())});
    return parts;
}

} // namespace themegallery

/*
 * Builds a scene of the plain platform::ui controls, with skins and icons painted at run time by
 * QPainter, so no picture files are needed. build() registers the styles first, makes its sprite
 * the stage's root and then fills four columns that are already on the stage. Controls take their
 * style as they join it, so settings made after addChild() come on top of the style. One shared
 * set of textures serves all skins, while each use gets its own image object. The callout comes
 * near the end because it needs a measured origin; the modal dialog is built anew on each tap of
 * its button.
 */
#include "ui-gallery/ComponentGallery.h"

#include "platform/display/Image.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/ThreeSliceImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/PickerList.h"
#include "platform/ui/PopUpManager.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StyleProvider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ToggleButton.h"
#include "platform/ui/ToggleGroup.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <string>

namespace uigallery {

using namespace platform;
using namespace platform::ui;
using display::DisplayObject;
using display::NineSliceImage;
using display::Quad;
using display::Texture;

namespace {

// Placeholder pictures: rounded boxes, round knobs and simple glyphs.
std::shared_ptr<Texture> box(QRgb fill, QRgb border, int size = 24, int radius = 6)
{
    // A new QImage holds undefined pixels, so it is cleared first; the corners outside the rounded
    // shape stay transparent.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The colours in this file carry no alpha bits. QColor::fromRgb ignores alpha and makes them
    // opaque, so 0xFFFFFF paints solid white.
    p.setPen(QPen(QColor::fromRgb(border), 2));
    p.setBrush(QColor::fromRgb(fill));
    // The outline is centred on the rectangle's edge, so the 1 pixel inset keeps the 2 pixel pen
    // inside the picture: at size 24 the rectangle runs from 1 to 23 and the stroke from 0 to 24.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), radius, radius);
    return Texture::fromImage(image);
}

// `kind` picks the shape, and any value other than 0 to 3 draws a dash. The ring, dot and square
// follow `size`, but the arrow and the dash use fixed coordinates meant for a picture of 20
// pixels.
std::shared_ptr<Texture> glyph(QRgb color, int kind, int size = 20)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgb(color), 2.5));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0: p.drawEllipse(QRectF(3, 3, size - 6, size - 6)); break; // ring
    case 1: p.drawPolyline(QPolygonF{{6.0, 4.0}, {14.0, 10.0}, {6.0, 16.0}}); break; // arrow right
    case 2: // filled dot in a ring (selected radio)
        // The ring is drawn while the brush is still off, so it stays hollow. At size 20 it spans
        // 3 to 17 and the dot 7 to 13; the pen adds 1.25 on each side of both lines, which leaves
        // a gap of 1.5 between them.
        p.drawEllipse(QRectF(3, 3, size - 6, size - 6));
        p.setBrush(QColor::fromRgb(color));
        p.drawEllipse(QRectF(7, 7, size - 14, size - 14));
        break;
    case 3: // star-ish icon
        p.setBrush(QColor::fromRgb(color));
        p.drawRect(QRectF(5, 5, size - 10, size - 10));
        break;
    default: p.drawLine(QPointF(4, 10), QPointF(16, 10)); break;
    }
    return Texture::fromImage(image);
}

// The rim is always the same grey; only the fill varies, which is how the image-only button gets
// its darker pressed look.
std::shared_ptr<Texture> knob(QRgb color, int size = 22)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgb(0x555555), 1.5));
    p.setBrush(QColor::fromRgb(color));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return Texture::fromImage(image);
}

std::shared_ptr<Texture> arrowDown(QRgb color)
{
    QImage image(24, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(color));
    // The triangle fills the whole picture, with its base along the top and its tip at (12, 12).
    // Without a pen nothing is cut off at the edges.
    p.drawPolygon(QPolygonF{{0.0, 0.0}, {24.0, 0.0}, {12.0, 12.0}});
    return Texture::fromImage(image);
}

// The default initialisers paint every texture when the struct is constructed, so making one is
// the costly part and copying the pointers is cheap.
struct Skins {
    std::shared_ptr<Texture> up = box(0xFFFFFF, 0xA0A0A0);
    std::shared_ptr<Texture> down = box(0xD8D8D8, 0x707070);
    std::shared_ptr<Texture> disabled = box(0xF4F4F4, 0xD0D0D0);
    std::shared_ptr<Texture> selected = box(0x2D6FB5, 0x1C4A7A);
    std::shared_ptr<Texture> field = box(0xFFFFFF, 0xB4B4B4, 24, 4);
    std::shared_ptr<Texture> panel = box(0xFAFAFA, 0xC8C8C8, 24, 8);
    // Only 8 pixels wide, too small for slice(), so the scroll bars cut it with a ThreeSliceImage
    // instead.
    std::shared_ptr<Texture> thumbBar = box(0x808080, 0x808080, 8, 4);
    std::shared_ptr<Texture> ring = glyph(0x333333, 0);
    std::shared_ptr<Texture> arrow = glyph(0x333333, 1);
    std::shared_ptr<Texture> dot = glyph(0x2D6FB5, 2);
    std::shared_ptr<Texture> square = glyph(0x2D6FB5, 3);
    // Inside the struct the member hides the function of the same name, hence the qualified call.
    std::shared_ptr<Texture> knob = uigallery::knob(0xFFFFFF);
    std::shared_ptr<Texture> callArrow = arrowDown(0x2D6FB5);

    // Makes a new image over the shared texture, so each control and each state has its own. The
    // stretched centre starts 8 pixels in from each edge: a texture of 24 gives a centre of 8 x 8
    // and four fixed corners of 8 x 8. Textures must be larger than 16 pixels both ways, or no
    // centre is left.
    static std::shared_ptr<NineSliceImage> slice(const std::shared_ptr<Texture>& t)
    {
        return std::make_shared<NineSliceImage>(t, QRectF(8, 8, t->pixelWidth() - 16, t->pixelHeight() - 16));
    }
};

// The textures are painted on the first call and live until the program ends, so the style
// functions and scroll bar factories can call this at any later time without holding a reference.
Skins& skins()
{
    static Skins s;
    return s;
}

display::TextFormat format(int size = 13, std::uint32_t color = 0x333333, bool bold = false)
{
    display::TextFormat f;
    f.font = "_sans";
    f.size = size;
    f.color = color;
    f.bold = bold;
    return f;
}

// Takes the base class so that buttons and toggle buttons share one look. The selected skin and
// label matter to both, as plain buttons can be selected too. Callers that want a different gap or
// label format must set it after this has run.
void skinButton(Button& b)
{
    auto& s = skins();
    b.setDefaultSkin(Skins::slice(s.up));
    b.setSkin(ButtonState::Down, Skins::slice(s.down));
    b.setSkin(ButtonState::Disabled, Skins::slice(s.disabled));
    b.setDefaultSelectedSkin(Skins::slice(s.selected));
    // Down has a skin of its own but no label format, so this default covers it; only the disabled
    // and the selected text differ.
    b.defaultLabelProperties().textFormat = format(13, 0x333333, true);
    b.labelProperties(ButtonState::Disabled).textFormat = format(13, 0xB4B4B4, true);
    b.defaultSelectedLabelProperties().textFormat = format(13, 0xFFFFFF, true);
    b.setPadding({6, 10, 6, 10});
    b.setGap(8);
    b.setMinHeight(36);
}

std::shared_ptr<Label> heading(const std::string& text)
{
    auto l = std::make_shared<Label>();
    l->setText(text);
    l->setTextFormat(format(16, 0x1C4A7A, true));
    return l;
}

// Sets only the style name; the look follows from skinButton() once the button is added. Naming it
// here, at creation, spares every caller from minding that order.
std::shared_ptr<Button> button(const std::string& label)
{
    auto b = std::make_shared<Button>();
    b->setStyleName("gallery");
    b->setLabel(label);
    return b;
}

// Returns the base type, as skins, icons and accessories are all passed as display objects. Each
// call gives a separate image, so one texture can appear in many places.
std::shared_ptr<DisplayObject> image(const std::shared_ptr<Texture>& t)
{
    return std::make_shared<display::Image>(t);
}

// Position and gap are plain stage pixels; nothing in this gallery is scaled. The column is
// returned without a parent, and the caller adds it to the root before filling it.
std::shared_ptr<LayoutGroup> column(double x, double y, double gap)
{
    auto g = std::make_shared<LayoutGroup>();
    auto layout = std::make_shared<VerticalLayout>();
    layout->setGap(gap);
    g->setLayout(layout);
    g->setPosition(x, y);
    return g;
}

// Centres its children vertically, so the small round button lines up with the taller toggles
// beside it.
std::shared_ptr<LayoutGroup> row(double gap)
{
    auto g = std::make_shared<LayoutGroup>();
    auto layout = std::make_shared<HorizontalLayout>();
    layout->setGap(gap);
    layout->setVerticalAlign(VerticalAlign::Middle);
    g->setLayout(layout);
    return g;
}

std::shared_ptr<TextInput> input(const std::string& text, bool password, bool enabled)
{
    auto in = std::make_shared<TextInput>();
    in->setBackgroundSkin(Skins::slice(skins().field));
    in->setPadding({10, 8, 6, 8});
    // The text colour is chosen once from `enabled`. The disabled grey matches the one of disabled
    // button labels.
    in->setEditorFormat({"_sans", 14, enabled ? 0x333333u : 0xB4B4B4u, false, false, 0});
    in->setWidth(220);
    in->setText(text);
    in->setDisplayAsPassword(password);
    in->setEnabled(enabled);
    return in;
}

// Writes to the global provider, so it must run before any control of the scene is added. Buttons
// are matched by style name, while lists, their rows and the callout use default styles and need
// no name.
void registerStyles()
{
    auto& provider = StyleProvider::global();
    // Styles go by exact class: toggles need their own.
    provider.setStyle<Button>("gallery", [](Button& b) { skinButton(b); });
    provider.setStyle<ToggleButton>("gallery", [](ToggleButton& b) { skinButton(b); });
    // The picker creates its button itself, so its look can only be given through the name the
    // picker assigns.
    provider.setStyle<Button>(PickerList::DEFAULT_CHILD_STYLE_NAME_BUTTON, [](Button& b) {
        skinButton(b);
        b.setDefaultIcon(image(skins().arrow));
        b.setIconPosition(Button::IconPosition::Right);
        // Replaces the gap of 8 that skinButton() just set, so this line must follow it. The
        // infinite gap pushes the label and the arrow to opposite ends.
        b.setGap(Control::INF);
        b.labelProperties(ButtonState::Up).textFormat = format(13, 0x797979, false);
    });
    provider.setDefaultStyle<ListItemRenderer>([](ListItemRenderer& r) {
        // Flat colours need no fixed corners, so quads of a nominal 10 x 10 serve as skins.
        r.setDefaultSkin(std::make_shared<Quad>(10, 10, 0xFFFFFF));
        r.setSkin(ButtonState::Down, std::make_shared<Quad>(10, 10, 0xE0E8F0));
        r.setSkin(ButtonState::Disabled, std::make_shared<Quad>(10, 10, 0xFBFBFB));
        r.setDefaultSelectedSkin(std::make_shared<Quad>(10, 10, 0x2D6FB5));
        r.defaultLabelProperties().textFormat = format(13, 0x575757, true);
        r.labelProperties(ButtonState::Disabled).textFormat = format(13, 0xCCCCCC, true);
        r.defaultSelectedLabelProperties().textFormat = format(13, 0xFFFFFF, true);
        // Lets a long item run onto a second line. The taller row this gives depends on the list
        // layout accepting rows of different heights, which listLook turns on.
        r.defaultLabelProperties().wordWrap = true;
        r.setPadding({8, 12, 8, 12});
        r.setGap(10);
        r.setAccessoryGap(8);
        r.setMinHeight(36);
    });
    // The look common to plain lists and the list a picker opens.
    auto listLook = [](List& l) {
        l.setBackgroundSkin(std::make_shared<Quad>(10, 10, 0xF5F5F5));
        l.setPadding(4);
        l.layout()->setGap(2);
        l.layout()->setHasVariableItemDimensions(true);
        l.setVerticalScrollBarFactory([] {
            auto bar = std::make_shared<SimpleScrollBar>();
            // Along the thumb, the 8 pixels of the texture split into a fixed 3, a stretched 2 and
            // the remaining fixed 3, so the rounded ends keep their shape at any thumb length.
            // Each call of the factory makes a new bar and thumb.
            bar->setThumbSkin(std::make_shared<display::ThreeSliceImage>(skins().thumbBar, display::SliceDirection::Vertical, 3, 2));
            bar->setPadding({4, 4, 4, 0});
            return bar;
        });
        l.setScrollBarDisplayMode(ScrollBarDisplayMode::Fixed);
    };
    provider.setDefaultStyle<List>(listLook);
    // The provider keeps this function after registerStyles() has returned, so listLook is
    // captured by value. The padding and gap set below must come after it, as they replace its 4
    // and 2 with 12 and 5.
    provider.setStyle<List>(PickerList::DEFAULT_CHILD_STYLE_NAME_LIST, [listLook](List& l) {
        listLook(l);
        l.setPadding(12);
        l.layout()->setGap(5);
    });
    provider.setDefaultStyle<Callout>([](Callout& c) {
        c.setBackgroundSkin(Skins::slice(skins().panel));
        c.setPadding(10);
        // Only the bottom arrow has a skin, which suits a callout that opens upwards and points
        // down at its origin. Other directions would need their own.
        c.setBottomArrowSkin(image(skins().callArrow));
    });
}

} // namespace

// Assembles the dialog, adds it as a pop-up and only then measures it, because the button gets its
// style on the stage. The background lies outside the layout group, so it neither counts as a row
// nor affects the measured size.
void ComponentGallery::openDialog(display::Stage& stage)
{
    auto dialog = std::make_shared<LayoutGroup>();
    auto layout = std::make_shared<VerticalLayout>();
    layout->setGap(14);
    layout->setPadding(20);
    layout->setHorizontalAlign(HorizontalAlign::Center);
    dialog->setLayout(layout);
    // The size is provisional; the quad is fitted to the laid-out content further down.
    auto background = std::make_shared<Quad>(360, 150, 0xFFFFFF);
    auto holder = std::make_shared<display::Sprite>();
    holder->addChild(background);
    auto title = heading("A modal dialog");
    auto copy = std::make_shared<Label>();
    copy->setText("The overlay beneath takes every touch; tap Close.");
    copy->setTextFormat(format(13));
    auto close = button("Close");
    close->setWidth(120);
    dialog->addChild(title);
    dialog->addChild(copy);
    dialog->addChild(close);
    holder->addChild(dialog);
    // A strong pointer in the listener would close a ring from holder to dialog to button to
    // listener and back, and keep the dialog alive. If the holder is already gone, lock() gives
    // null and the tap does nothing. The stage is held as a raw pointer and must outlive the
    // button.
    std::weak_ptr<display::Sprite> weak = holder;
    display::Stage* s = &stage;
    close->addEventListener(Button::EVENT_TRIGGERED, makeListener([weak, s](Event&) {
        if (auto h = weak.lock()) PopUpManager::forStage(*s).removePopUp(h.get(), true);
    }));
    // The content has no final size yet, so centring is left to the last line. The factory
    // supplies the overlay that lies beneath the dialog.
    PopUpManager::forStage(stage).addPopUp(holder, true, false, [] { return Defaults::makeOverlay(0.75); });
    // Settles the layout so that the actual sizes are known. The background takes them before
    // centring, since the holder's extent includes the background.
    dialog->validate();
    background->setWidth(dialog->actualWidth());
    background->setHeight(dialog->actualHeight());
    PopUpManager::forStage(stage).centerPopUp(*holder);
}

// The order is fixed: styles, root, columns, validation, callout. The returned parts are owned
// pointers, but the stage is only borrowed and must outlive the scene's listeners.
ComponentGallery::Parts ComponentGallery::build(display::Stage& stage)
{
    registerStyles();
    auto& s = skins();
    Parts parts;
    stage.setColor(0xE9ECEF);
    parts.root = std::make_shared<display::Sprite>();
    stage.setRoot(parts.root);

    // Buttons, toggles, radios.
    auto buttons = parts.root->addChild(column(20, 20, 10));
    // The column is already on the stage here, so each addChild() below styles its control at once
    // and the lines after it override that style. Adding the column last would turn this round and
    // let the style win.
    buttons->addChild(heading("Buttons"));
    auto up = buttons->addChild(button("Up"));
    up->setWidth(200);
    // The label only names the state; the button looks pressed once the caller holds it down.
    parts.pressable = buttons->addChild(button("Down (held)"));
    parts.pressable->setWidth(200);
    auto disabled = buttons->addChild(button("Disabled"));
    disabled->setWidth(200);
    disabled->setEnabled(false);
    auto selected = buttons->addChild(button("Selected"));
    selected->setWidth(200);
    selected->setSelected(true);
    auto iconLeft = buttons->addChild(button("Icon left"));
    iconLeft->setDefaultIcon(image(s.square));
    auto iconRight = buttons->addChild(button("Icon right, far end"));
    iconRight->setWidth(200);
    iconRight->setDefaultIcon(image(s.arrow));
    iconRight->setIconPosition(Button::IconPosition::Right);
    // Overrides the gap of 8 from the style, so the arrow sits at the far end of the 200 pixels.
    iconRight->setGap(Control::INF);
    auto iconTop = buttons->addChild(button("Icon on top"));
    iconTop->setDefaultIcon(image(s.square));
    iconTop->setIconPosition(Button::IconPosition::Top);
    auto wrapped = buttons->addChild(button("A long label that wraps beside its icon"));
    wrapped->setDefaultIcon(image(s.ring));
    wrapped->setWidth(200);
    wrapped->setHorizontalAlign(HorizontalAlign::Left);
    // Wrapping needs the width of 200 set above; without a limit the label would have no place to
    // break.
    wrapped->defaultLabelProperties().wordWrap = true;
    // Has no style name, so skinButton() does not touch it and the knob pictures are its whole
    // look.
    auto imageOnly = std::make_shared<Button>();
    imageOnly->setDefaultSkin(image(s.knob));
    imageOnly->setSkin(ButtonState::Down, image(uigallery::knob(0xCCCCCC)));
    auto toggles = buttons->addChild(row(10));
    toggles->addChild(imageOnly);
    // Style names go on before the stage add that styles the control.
    auto toggleOff = std::make_shared<ToggleButton>();
    toggleOff->setStyleName("gallery");
    toggleOff->setLabel("Toggle");
    toggles->addChild(toggleOff);
    auto toggleOn = std::make_shared<ToggleButton>();
    toggleOn->setStyleName("gallery");
    toggleOn->setLabel("On");
    toggleOn->setSelected(true);
    toggles->addChild(toggleOn);
    auto group = std::make_shared<ToggleGroup>();
    // The radios carry no style name either and get their icons and text here. The second joins
    // the group before it is selected, so "Radio 2" is the group's choice.
    for (int i = 0; i < 3; ++i) {
        auto r = buttons->addChild(std::make_shared<Radio>());
        r->setLabel("Radio " + std::to_string(i + 1));
        r->setDefaultIcon(image(s.ring));
        r->setDefaultSelectedIcon(image(s.dot));
        r->setGap(10);
        r->defaultLabelProperties().textFormat = format(13, 0x666666, true);
        r->setToggleGroup(group);
        if (i == 1) r->setSelected(true);
    }
    // Handing the group out keeps it alive after the local pointer goes, which matters because
    // radios hold their group weakly.
    parts.radios = group;

    // Labels, inputs, slider, progress.
    auto texts = parts.root->addChild(column(260, 20, 10));
    texts->addChild(heading("Labels"));
    auto plain = texts->addChild(std::make_shared<Label>());
    plain->setText("A plain label");
    plain->setTextFormat(format());
    auto para = texts->addChild(std::make_shared<Label>());
    para->setText("A wrapped label: its width is set, so its lines break there and the text stays in its column.");
    para->setTextFormat(format(13, 0x797979));
    para->setWordWrap(true);
    // Width and word wrap belong together: the width gives the line length, the flag allows the
    // breaks.
    para->setWidth(220);
    auto html = texts->addChild(std::make_shared<Label>());
    // Set before the text, so that the tags are read as markup.
    html->setIsHTML(true);
    html->setText("<b>HTML</b> mode: <font color=\"#E13024\">colour</font>,<br><i>italics</i> and <u>underline</u>");
    html->setTextFormat(format());
    texts->addChild(heading("Text inputs"));
    parts.input = texts->addChild(input("", false, true));
    texts->addChild(input("Typed text", false, true));
    texts->addChild(input("password", true, true));
    texts->addChild(input("Disabled", false, false));
    texts->addChild(heading("Slider and progress"));
    auto slider = texts->addChild(std::make_shared<Slider>());
    slider->setMinimumTrackSkin(std::make_shared<Quad>(10, 8, 0x2D6FB5));
    slider->setMaximumTrackSkin(std::make_shared<Quad>(10, 8, 0x5C5C5C));
    slider->setThumbSkin(image(s.knob));
    // Minus half the knob's 22 pixels, so its centre can reach both ends of the track: at the
    // lowest value the knob spans -11 to 11.
    slider->setMinimumPadding(-11);
    slider->setMaximumPadding(-11);
    slider->setSize(220, 8);
    // The maximum goes first, so that 30 is in range when it is set.
    slider->setMaximum(100);
    slider->setValue(30);
    // The bars keep their default range, so the values are fractions: 30 and 80 percent full.
    for (double v : {0.3, 0.8}) {
        auto bar = texts->addChild(std::make_shared<ProgressBar>());
        bar->setBackgroundSkin(Skins::slice(s.field));
        bar->setFillSkin(Skins::slice(s.selected));
        bar->setPadding({2, 2, 3, 2});
        bar->setSize(220, 20);
        bar->setValue(v);
    }

    // Lists and pickers.
    auto lists = parts.root->addChild(column(500, 20, 10));
    lists->addChild(heading("List"));
    parts.list = lists->addChild(std::make_shared<List>());
    parts.list->setSize(240, 300);
    std::vector<ListItem> items;
    const char* names[] = {"Icon, text and accessory", "Selected item", "Disabled item",
                           "A longer item whose text wraps onto a second line", "Fifth", "Sixth",
                           "Seventh", "Eighth", "Ninth", "Tenth", "Eleventh", "Twelfth"};
    // The bound must match the number of names. Even items get the square icon and odd ones the
    // ring; items 0 and 3 also get an arrow at the end, and item 2 is disabled. Each item gets
    // images of its own.
    for (int i = 0; i < 12; ++i) {
        ListItem item(Value{{"text", names[i]}});
        item.objects["icon"] = image(i % 2 ? s.ring : s.square);
        if (i == 0 || i == 3) item.objects["accessory"] = image(s.arrow);
        if (i == 2) item.fields["enabled"] = false;
        items.push_back(std::move(item));
    }
    // The items are moved out, so the vector must not be used afterwards. The selection follows
    // because its index refers to these items: 1 is "Selected item".
    parts.list->setDataProvider(std::move(items));
    parts.list->setSelectedIndex(1);
    lists->addChild(heading("Picker lists"));
    // -1 means no selection, so the first picker shows its prompt; 2 selects "Showers" in the
    // second. Only the first is handed back in `parts`.
    for (int selectedIndex : {-1, 2}) {
        auto picker = lists->addChild(std::make_shared<PickerList>());
        picker->setWidth(240);
        picker->setPrompt("Choose a product group");
        picker->setPopUpMargins({90, 170, 90, 170});
        std::vector<ListItem> entries;
        for (const char* e : {"Basins", "Toilets", "Showers", "Bath tubs", "Fittings", "Spare parts"})
            entries.emplace_back(Value{{"text", e}});
        picker->setDataProvider(std::move(entries));
        picker->setSelectedIndex(selectedIndex);
        if (selectedIndex < 0) parts.picker = picker;
    }
    parts.dialogButton = lists->addChild(button("Open a modal dialog"));
    parts.dialogButton->setWidth(240);
    // The listener copies this raw pointer and uses it on each tap, so the stage must live as long
    // as the button.
    display::Stage* stagePtr = &stage;
    parts.dialogButton->addEventListener(Button::EVENT_TRIGGERED,
                                         makeListener([stagePtr](Event&) { openDialog(*stagePtr); }));

    // Scrolling and layouts.
    auto scrolling = parts.root->addChild(column(770, 20, 10));
    scrolling->addChild(heading("Scroll container"));
    parts.scroller = scrolling->addChild(std::make_shared<ScrollContainer>());
    parts.scroller->setSize(230, 200);
    parts.scroller->setBackgroundSkin(std::make_shared<Quad>(10, 10, 0xFFFFFF));
    auto vertical = std::make_shared<VerticalLayout>();
    vertical->setGap(6);
    vertical->setPadding({8, 16, 8, 8});
    // Stretches the rows to the width of the container, so the buttons need none of their own.
    vertical->setHorizontalAlign(HorizontalAlign::Justify);
    parts.scroller->setLayout(vertical);
    // Twelve rows at least 36 high with gaps of 6 come to 12 * 36 + 11 * 6 = 498, well over the
    // height of 200, so there is something to scroll.
    for (int i = 0; i < 12; ++i) {
        auto b = parts.scroller->addChild(button("Row " + std::to_string(i + 1) + " in the scroller"));
        b->setHorizontalAlign(HorizontalAlign::Left);
    }
    // The scroll bar set up in registerStyles() applies to lists only, so the container needs its
    // own factory.
    parts.scroller->setVerticalScrollBarFactory([] {
        auto bar = std::make_shared<SimpleScrollBar>();
        bar->setThumbSkin(
            std::make_shared<display::ThreeSliceImage>(skins().thumbBar, display::SliceDirection::Vertical, 3, 2));
        bar->setPadding({4, 4, 4, 0});
        return bar;
    });
    parts.scroller->setScrollBarDisplayMode(ScrollBarDisplayMode::Fixed);
    // Starts part of the way down, so the picture shows content cut off at both ends. The 298 or
    // more pixels of scroll range leave room for 130.
    parts.scroller->setVerticalScrollPosition(130);

    scrolling->addChild(heading("Layouts"));
    auto horizontal = scrolling->addChild(row(8));
    for (QRgb c : {0xE13024u, 0xF2A516u, 0x4E9A06u, 0x2D6FB5u}) horizontal->addChild(std::make_shared<Quad>(44, 30, c));
    auto stacked = scrolling->addChild(std::make_shared<LayoutGroup>());
    auto stackedLayout = std::make_shared<VerticalLayout>();
    stackedLayout->setGap(4);
    // Right alignment shows only because the group is wider than its children: in 230 pixels the
    // quad of 140 starts at 90.
    stackedLayout->setHorizontalAlign(HorizontalAlign::Right);
    stacked->setLayout(stackedLayout);
    stacked->setWidth(230);
    for (double w : {200.0, 140.0, 80.0}) stacked->addChild(std::make_shared<Quad>(w, 14, 0x797979));

    // Added to the root at a fixed place, so the callout's origin does not shift when the columns
    // change. Its x and width match the text column above it.
    auto anchor = parts.root->addChild(button("Callout origin"));
    anchor->setWidth(220);
    anchor->setPosition(260, 690);

    // Everything measured before the callout finds its origin.
    for (auto& c : parts.root->children())
        if (auto* control = dynamic_cast<Control*>(c.get())) control->validate();

    auto calloutText = std::make_shared<Label>();
    calloutText->setText("A callout opening upwards,\nits arrow over the origin.");
    calloutText->setTextFormat(format(13, 0x333333));
    // Relies on the anchor having been validated just before, as the callout is placed from its
    // bounds. The result may be null, so it is checked here and users of `parts.callout` must do
    // the same. With closing on outside touches turned off, the callout stays while other controls
    // are tried.
    parts.callout = Callout::show(calloutText, *anchor, Callout::Direction::Up, false);
    if (parts.callout) parts.callout->setCloseOnTouchBeganOutside(false);

    auto note = std::make_shared<Label>();
    note->setText("Drag the list and the scroller, tap the controls; the back key (Esc) closes pop-ups.");
    note->setTextFormat(format(12, 0x797979));
    note->setPosition(20, 748);
    parts.root->addChild(note);
    return parts;
}

} // namespace uigallery

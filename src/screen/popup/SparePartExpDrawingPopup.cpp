/*
 * Shows an exploded drawing, a spare-parts table, or both side by side. _initialize builds the
 * table and a loader animation once, so the opener's fields must be set before the popup reaches
 * the stage. start then requests the bitmap, and its callbacks replace the loader with the drawing
 * or, on failure, move the table towards the middle. _drawingState decides whether start may load,
 * while _ticket lets stop, dispose and the destructor abort a pending load.
 */
#include "screen/popup/SparePartExpDrawingPopup.h"

#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/ScreenMath.h"
#include "screen/component/TableObject.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::popup {

using application::utils::BitmapLoader;
using platform::Value;

namespace {

// Pairs a text key with the wording used when translations does not hold that key.
struct DefaultText {
    const char* key;
    const char* text;
};

constexpr DefaultText DEFAULTS[] = {
    {SparePartExpDrawingPopup::KEY_HEADER_POS, "Pos.-nr."},
    {SparePartExpDrawingPopup::KEY_HEADER_DESCRIPTION, "Prod. Beschreibung"},
    {SparePartExpDrawingPopup::KEY_HEADER_NUMBER, "Best.-Nr."},
    {SparePartExpDrawingPopup::KEY_HEADER_VPE, "VPE"},
    {SparePartExpDrawingPopup::KEY_ACCESSORY_SPECIAL, "Sonderzubehör:"},
    {SparePartExpDrawingPopup::KEY_FOOTER_AVAILABILITY, "* Verfügbarkeit auf Anfrage"},
};

std::string defaultText(const char* key)
{
    // The string_view makes this a comparison of characters rather than of pointers. An unknown
    // key gives an empty text.
    for (const auto& d : DEFAULTS)
        if (std::string_view(d.key) == key) return d.text;
    return {};
}

// A cell of a spare-part row: a text as it is, a number written out, nothing
// for anything else.
std::optional<std::string> cellText(const Value& row, const char* column)
{
    const Value& value = platform::member(row, column);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number()) {
        // Whole values lose their fraction, so 12.0 becomes "12", while 2.5 is written by dump.
        // The finite check and the 1e15 bound keep the cast within the range of a 64-bit integer.
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(std::int64_t(d));
        return value.dump();
    }
    return std::nullopt;
}

// -1 in "replaced", as a number or as text, marks a part available on request.
bool onRequest(const Value& row)
{
    const Value& value = platform::member(row, "replaced");
    if (value.is_number()) return value.get<double>() == -1;
    if (value.is_string()) return value.get<std::string>() == "-1";
    return false;
}

} // namespace

SparePartExpDrawingPopup::SparePartExpDrawingPopup() = default;

// Covers a popup destroyed without dispose; after dispose the ticket is empty and nothing is
// aborted again.
SparePartExpDrawingPopup::~SparePartExpDrawingPopup()
{
    if (_ticket) BitmapLoader::abort(*_ticket);
}

// A key that is present with an empty text returns that empty text; the default applies only when
// the key is absent. The header loop in _initialize handles empty titles itself.
std::string SparePartExpDrawingPopup::text(const char* key) const
{
    if (translations) {
        if (const std::string* t = translations->find(key)) return *t;
    }
    return defaultText(key);
}

double SparePartExpDrawingPopup::contentWidth() const
{
    return _content ? _content->explicitWidth() : 0;
}

void SparePartExpDrawingPopup::_initialize()
{
    // The base call comes first because it creates _content, whose explicit size drives the layout
    // below.
    Popup::_initialize();
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    const double s = theme->scale();
    const double C = contentWidth();
    _contentHeight = _content ? _content->explicitHeight() : 0;
    const double H = _contentHeight;
    const bool hasParts = spareParts && !spareParts->empty();

    if (expDrawing) {
        _loader = theme->getLoaderAnimation();
        _loader->setScale(s);
        double x = (C - _loader->width()) / 2;
        // Moves the loader to the middle of the left half when a table takes the right. With C
        // 1000 and a loader 100 wide, x goes from 450 to 200, centring it on 250.
        if (hasParts) x -= std::floor(C * 0.5) / 2;
        _loader->setPosition(x, (H - _loader->height()) / 2);
        _content->addChild(_loader);
    }

    if (hasParts) {
        // With C 1000 and scale 1 the table is 480 wide. Its height of H - 68 matches its y of 68,
        // so it ends at the bottom of the content.
        _table = std::make_shared<component::TableObject>(std::floor(C * 0.5 - 20 * s), H - 68, s);
        // The table refuses empty titles: an empty header text keeps its default.
        for (const char* key : {KEY_HEADER_POS, KEY_HEADER_DESCRIPTION, KEY_HEADER_NUMBER, KEY_HEADER_VPE}) {
            std::string title = text(key);
            _table->addColumn(title.empty() ? defaultText(key) : title);
        }
        bool accessoryAdded = false;
        bool anyOnRequest = false;
        for (const Value& row : *spareParts) {
            // The heading goes in once, before the first row marked "Z". Rows keep their given
            // order, so later ones appear beneath it whatever their own mark.
            if (!accessoryAdded && platform::member(row, "accessory").is_string() &&
                platform::member(row, "accessory").get<std::string>() == "Z") {
                accessoryAdded = true;
                _table->addRow(std::vector<component::TableObject::Cell>{"", text(KEY_ACCESSORY_SPECIAL), "", ""});
            }
            auto number = cellText(row, "spare_part");
            if (onRequest(row)) {
                anyOnRequest = true;
                // The star refers to the footer added after the loop: "4711" becomes "4711 *", and
                // a row without a number shows just " *".
                number = number.value_or("") + " *";
            }
            _table->addRow(std::vector<component::TableObject::Cell>{cellText(row, "position"), cellText(row, "name"),
                                                                     number, cellText(row, "unit")});
        }
        if (anyOnRequest) _table->addFooter(text(KEY_FOOTER_AVAILABILITY));
        // Beside a drawing the table starts at the half, 500 for C 1000; alone it starts at 250,
        // which puts its roughly half-wide body near the middle.
        _table->setPosition(expDrawing ? std::ceil(C * 0.5) : roundHalfUp(C * 0.25), 68);
        _content->addChild(_table);
    }
}

void SparePartExpDrawingPopup::removeLoader()
{
    if (!_loader) return;
    _loader->removeFromParent();
    _loader->dispose();
    _loader.reset();
}

void SparePartExpDrawingPopup::start()
{
    // Tested before Popup::start, which switches the state and so makes _isStartable false.
    // Requiring NotLoaded means a restart after success or failure does not load again.
    if (_isStartable() && expDrawing && _drawingState == DrawingState::NotLoaded) {
        auto theme = screen::theme::VelmoTheme::current();
        const double C = contentWidth();
        const bool hasParts = spareParts && !spareParts->empty();
        // The box leaves 10 at each side and 68 above and below: C 1000 with parts and a height of
        // 700 give 480 x 564.
        const double boxWidth = (hasParts ? C * 0.5 : C) - 20;
        const double boxHeight = _contentHeight - 136;
        const double maxFactor = theme && theme->definition() == screen::theme::VelmoTheme::DEFINITION_HD ? 4 : 2;
        _drawingState = DrawingState::Loading;
        _ticket = BitmapLoader::load(
            *expDrawing,
            platform::guarded(*this,
                              [this, boxWidth, boxHeight, maxFactor](const BitmapLoader::Bitmap& bitmap) {
                                  _ticket.reset();
                                  removeLoader();
                                  _drawingState = DrawingState::Loaded;
                                  _drawingTexture = bitmap.texture;
                                  _drawing = bitmap.image;
                                  const double w = _drawing->width();
                                  const double h = _drawing->height();
                                  if (w > 0 && h > 0) {
                                      // The smallest factor fits both sides and limits
                                      // enlargement. In a 480 x 564 box a 960 x 600 drawing gets
                                      // 0.5, while a 100 x 100 one stops at 2, or at 4 in the HD
                                      // definition. The check above avoids dividing by zero.
                                      const double f = std::min({boxWidth / w, boxHeight / h, maxFactor});
                                      _drawing->setScale(f);
                                  }
                                  _drawing->setPosition(10 + (boxWidth - _drawing->width()) / 2,
                                                        68 + (boxHeight - _drawing->height()) / 2);
                                  _content->addChild(_drawing);
                              }),
            platform::guarded(*this, [this] {
                _ticket.reset();
                removeLoader();
                _drawingState = DrawingState::Failed;
                // With no drawing to sit beside, the table takes the x it would have had if no
                // drawing had been set.
                if (_table) _table->setX(roundHalfUp(contentWidth() * 0.25));
            }));
    }
    Popup::start();
}

void SparePartExpDrawingPopup::stop()
{
    // Only a pending load is reset. The loader animation stays in place for the next start, and a
    // loaded or failed drawing keeps its state.
    if (_drawingState == DrawingState::Loading) {
        if (_ticket) BitmapLoader::abort(*_ticket);
        _ticket.reset();
        _drawingState = DrawingState::NotLoaded;
    }
    Popup::stop();
}

void SparePartExpDrawingPopup::dispose()
{
    if (_drawingTexture) _drawingTexture->dispose();
    _drawingTexture.reset();
    _drawing.reset();
    if (_table) _table->dispose();
    _table.reset();
    _loader.reset();
    translations.reset();
    expDrawing.reset();
    spareParts.reset();
    // Aborted before Popup::dispose releases _content, to which the success callback adds the
    // drawing.
    if (_ticket) BitmapLoader::abort(*_ticket);
    _ticket.reset();
    Popup::dispose();
}

} // namespace screen::popup

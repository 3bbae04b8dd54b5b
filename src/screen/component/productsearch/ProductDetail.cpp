/*
 * Lays out one product record as a page of two columns with download buttons below them. Nothing
 * is built until the object first reaches the stage; _initialize then works from top to bottom,
 * handing each building step the y at which it starts. Positions rest on measured heights, so a
 * label gets its width and text before it is measured. Taps end either in a popup, which goes out
 * through push(), or in the app's notepad. The base address of the documents and the popup sink
 * are shared by all instances.
 */
#include "screen/component/productsearch/ProductDetail.h"

#include "app/KolApp.h"
#include "app/Notepad.h"
#include "application/core/Application.h"
#include "kol/BuildSettings.h"
#include "platform/display/Gesture.h"
#include "platform/display/HtmlText.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/file/FilePath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/Dispatcher.h"
#include "screen/popup/ImagePopup.h"
#include "screen/popup/PdfOnlinePopup.h"
#include "screen/popup/SparePartExpDrawingPopup.h"
#include "screen/theme/VelmoTheme.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::component::productsearch {

using platform::Value;
namespace ui = platform::ui;

namespace {

constexpr std::uint32_t TEXT_DARK = 0x333333;
constexpr std::uint32_t SEPARATOR_COLOUR = 0xDEDEDE;

// Being local to the function, the value is set at first use, whatever the order of static
// initialisation. A later setTpiBaseUrl() affects pages built after it; pages already built keep
// the addresses stored in their downloads.
std::string& tpiBase()
{
    static std::string base = kol::build::TPI_BASE_URL;
    return base;
}

std::function<void(std::shared_ptr<screen::popup::PopupBase>)>& popupSink()
{
    static std::function<void(std::shared_ptr<screen::popup::PopupBase>)> sink;
    return sink;
}

// Plain ASCII ranges keep the test independent of the locale, and the bytes of a non-ASCII UTF-8
// character all fail it.
bool isDocumentIdCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// A control is validated first, so that its height takes in the width and text just set. Other
// display objects are read as they are.
double heightOf(platform::display::DisplayObject& object)
{
    if (auto* control = dynamic_cast<ui::Control*>(&object)) control->validate();
    return object.height();
}

std::shared_ptr<ui::Label> arialLabel(int size, bool bold, bool wrap)
{
    auto label = std::make_shared<ui::Label>();
    ui::TextRendererProperties properties;
    properties.textFormat.font = screen::theme::VelmoTheme::FONT_ARIAL;
    properties.textFormat.size = size;
    properties.textFormat.bold = bold;
    properties.textFormat.color = TEXT_DARK;
    properties.wordWrap = wrap;
    label->setTextProperties(properties);
    return label;
}

} // namespace

// A configuration that is not an object, null included, becomes an empty one, so the spare parts
// flag then counts as not set.
ProductDetail::ProductDetail(double width, model::base::TextTable translations, Value record,
                             std::vector<TpiDocument> documents, std::optional<std::vector<Value>> spareParts,
                             Value configuration)
    : _width(width), _translations(std::move(translations)), _record(std::move(record)),
      _documents(std::move(documents)), _spareParts(std::move(spareParts)),
      _configuration(configuration.is_object() ? std::move(configuration) : Value::object())
{
}

ProductDetail::~ProductDetail() = default;

const std::string& ProductDetail::tpiBaseUrl()
{
    return tpiBase();
}

void ProductDetail::setTpiBaseUrl(std::string base)
{
    tpiBase() = std::move(base);
}

void ProductDetail::setPopupSink(std::function<void(std::shared_ptr<screen::popup::PopupBase>)> sink)
{
    popupSink() = std::move(sink);
}

// The suffix is matched with its case. "a-12_B.pdf" gives the base followed by
// "/lib/1/tpi/a-12_B.pdf", while "a.PDF", "a/b.pdf" and a bare ".pdf" give none.
std::optional<std::string> ProductDetail::tpiAddress(const std::string& file)
{
    constexpr std::string_view suffix = ".pdf";
    if (!file.ends_with(suffix)) return std::nullopt;
    const std::string id = file.substr(0, file.size() - suffix.size());
    // The id comes from the database and goes into a path: anything that
    // could change which document is fetched ("/", "?", "%"...) is refused.
    if (id.empty() || !std::all_of(id.begin(), id.end(), isDocumentIdCharacter)) return std::nullopt;
    return tpiBase() + "/lib/1/tpi/" + file;
}

std::string ProductDetail::zoomTitle(const std::string& headingHtml)
{
    QString plain = platform::display::toPlainString(platform::display::parseHtmlText(headingHtml, {}));
    // The pair is replaced before the single characters. Otherwise "A\r\nB" would get two dashes
    // instead of becoming "A - B".
    plain.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
    plain.replace(QChar(u'\r'), QStringLiteral(" - "));
    plain.replace(QChar(u'\n'), QStringLiteral(" - "));
    return plain.toStdString();
}

// The number 17 and the string " 17 " both give 17. A string such as "12a", an empty string and
// any other type leave the value at NaN and so give none. The last test also refuses strings that
// parse as infinity.
std::optional<double> ProductDetail::notepadId(const Value& record)
{
    const Value& id = platform::member(record, "id");
    double value = std::nan("");
    if (id.is_number()) {
        value = id.get<double>();
    } else if (id.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(id.get<std::string>()).trimmed().toDouble(&ok);
        if (ok) value = parsed;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A sink, once set, takes every popup. Without one, the popup is dropped silently when there is no
// application or its dispatcher is not a screen::Dispatcher.
void ProductDetail::push(std::shared_ptr<screen::popup::PopupBase> popup)
{
    if (popupSink()) return popupSink()(std::move(popup));
    auto* app = application::core::Application::instance();
    if (!app) return;
    if (auto root = std::dynamic_pointer_cast<screen::Dispatcher>(app->dispatcher())) root->pushPopup(std::move(popup));
}

// A missing table or key gives an empty string, so callers can join the result without a test.
std::string ProductDetail::text(const std::string& key) const
{
    if (_translations) {
        if (const std::string* t = _translations->find(key)) return *t;
    }
    return {};
}

// Gives none when the column holds no usable file name, when there is no app, or when the app
// cannot resolve the name to a file. buildDownloads treats all three alike, as no file.
std::optional<std::string> ProductDetail::fileOf(const char* column) const
{
    const std::string value = ProductSearchResult::fieldText(_record, column);
    if (!ProductSearchResult::isFileSet(value)) return std::nullopt;
    const auto* kol = app::KolApp::instance();
    const auto file = kol ? kol->resolveRelativeFile(value) : std::nullopt;
    if (!file) return std::nullopt;
    return platform::file::toUrl(*file);
}

void ProductDetail::onAddedToStage()
{
    Sprite::onAddedToStage();
    // Returning to the stage must not add the children a second time.
    if (_built) return;
    _built = true;
    _initialize();
}

void ProductDetail::_initialize()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    // Kept in a member because buildMetaPanel and buildDownloads read it; it has to be set before
    // either is called.
    _s = theme->scale();
    const double s = _s;
    const double W = _width;
    // With s = 1 and a width of 1000, the margin is 42, the right column is 430 wide and starts at
    // 528, and the left column is 476 wide. It ends at 518, which leaves a gap of 10.
    const double margin = std::round(42 * s);
    const double top = std::round(28 * s);
    const double rightWidth = std::round(0.43 * W);
    const double rightX = W - margin - rightWidth;
    const double leftWidth = rightX - std::round(10 * s) - margin;

    auto left = std::make_shared<platform::display::Sprite>();
    left->setPosition(margin, top);
    left->setTouchable(false);
    addChild(left);
    _headingText = ProductSearchResult::_getProductTeaserText(_record);
    _headline = theme->getLabelContentBold();
    _headline->setIsHTML(true);
    _headline->setWidth(leftWidth);
    _headline->setText(_headingText + " ");
    left->addChild(_headline);
    // The width and text decide how the headline wraps, so its height is read only now, and the
    // description is hung below it.
    const double headlineHeight = heightOf(*_headline);
    _description = theme->getLabelContentRegular();
    _description->setIsHTML(true);
    _description->setWidth(leftWidth);
    _description->setY(std::round(headlineHeight + 13 * s));
    _description->setText(ProductSearchResult::fieldText(_record, "text_long"));
    left->addChild(_description);
    const double leftBottom = top + _description->y() + heightOf(*_description);

    // The picture box at the top of the right column.
    const double box = std::round(300 * s);
    // Centres the box in the right column: with s = 1, a column at 528 that is 430 wide puts a box
    // of 300 at 593.
    const double boxX = std::round(rightX + (rightWidth - box) / 2);
    const double boxY = top;
    _pictureUrl = ProductSearchResult::_getProductImage(_record);
    ProductPicture::Options options;
    options.maxWidth = box;
    options.maxHeight = box;
    options.loaderWidth = std::round(100 * s);
    options.loaderHeight = std::round(100 * s);
    // The numbers are captured by value, so the function stays usable after _initialize has
    // returned. It serves loader and picture alike: a picture 200 wide in a box of 300 is set 50
    // in from the box's left edge.
    auto centre = [boxX, boxY, box](platform::display::DisplayObject& o) {
        o.setPosition(std::round(boxX + (box - o.width()) / 2), std::round(boxY + (box - o.height()) / 2));
    };
    options.placeLoader = centre;
    options.placePicture = centre;
    // Both ways to zoom are set up here and nowhere else, so zoomButton() is null until this has
    // run. The button is validated before its width is used to align it with the box's right edge.
    options.loaded = [this, theme, boxX, boxY, box](platform::display::Image& image) {
        _pictureTap = std::make_shared<platform::display::TapGesture>(image);
        _pictureTap->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                                      platform::makeListener(platform::guarded(*this, [this](platform::Event&) { openZoom(); })));
        _zoomButton = theme->getButtonZoom();
        addChild(_zoomButton);
        _zoomButton->validate();
        _zoomButton->setPosition(std::round(boxX + box - _zoomButton->width()), boxY);
        _zoomButton->addEventListener(ui::Button::EVENT_TRIGGERED,
                                      platform::makeListener(platform::guarded(*this, [this](platform::Event&) { openZoom(); })));
    };
    _picture.show(*this, _pictureUrl, s, std::move(options));

    // The panel hangs from the box and not from the picture, so a small, late or missing picture
    // moves nothing below it.
    const double panelBottom = buildMetaPanel(rightX, boxY + box, rightWidth);

    // This is the column's end without a notepad button; with one, the button's lower edge takes
    // its place.
    double rightBottom = panelBottom + std::round(10 * s);
    _notepadId = notepadId(_record);
    const auto* kol = app::KolApp::instance();
    // Only a finite numeric id can be noted: NaN would equal nothing and the
    // notepad would grow at every tap.
    if (kol && kol->notepad() && _notepadId) {
        _notepadButton = theme->getButtonNotepad();
        _notepadButton->setPosition(rightX, std::round(panelBottom + 10 * s));
        _notepadButton->setWidth(rightWidth);
        // The label is set before the button is measured below, so the height is that of the
        // labelled button.
        updateNotepadLabel();
        _notepadButton->addEventListener(ui::Button::EVENT_TRIGGERED, platform::makeListener(platform::guarded(
                                                                          *this, [this](platform::Event&) { toggleNotepad(); })));
        addChild(_notepadButton);
        rightBottom = _notepadButton->y() + heightOf(*_notepadButton);
    }
    // The downloads span both columns and so start below the longer one: with s = 1, a left end of
    // 620 and a right end of 580 give 655.
    buildDownloads(std::round(std::max(leftBottom, rightBottom) + 35 * s));
}

// Fills the panel from the top and adds its background last, since the height is known only when
// the optional parts have been measured. "lowest" tracks the lower edge inside the panel, while
// the result is in this object's coordinates: y = 328, lowest = 100 and s = 1 give a height of 106
// and a result of 434.
double ProductDetail::buildMetaPanel(double x, double y, double width)
{
    auto theme = screen::theme::VelmoTheme::current();
    const double s = _s;
    auto panel = std::make_shared<platform::display::Sprite>();
    panel->setPosition(x, y);
    panel->setTouchable(false);
    addChild(panel);

    const double pad = std::round(12 * s);
    const double labelWidth = width - 2 * pad;
    std::string meta;
    const std::string colourName = ProductSearchResult::fieldText(_record, "color_name");
    const std::string article = ProductSearchResult::fieldText(_record, "article");
    const std::string colourCode = ProductSearchResult::fieldText(_record, "color_code");
    // The colour code follows the article number and is left out without one. Colour "White",
    // article "123" and code "45" give a line ending in "White" and a second ending in "123 45".
    // With neither colour nor article the label stays empty.
    if (!colourName.empty()) meta = "<b>" + text("product-detail-color") + "</b> " + colourName;
    if (!article.empty()) {
        if (!meta.empty()) meta += "<br>";
        meta += "<b>" + text("product-detail-ref-no") + "</b> " + article;
        if (!colourCode.empty()) meta += " " + colourCode;
    }
    _metaLabel = theme->getLabelContentRegular();
    _metaLabel->setIsHTML(true);
    _metaLabel->setPosition(pad, std::round(6 * s));
    _metaLabel->setWidth(labelWidth);
    _metaLabel->setText(meta);
    panel->addChild(_metaLabel);
    double lowest = _metaLabel->y() + heightOf(*_metaLabel);

    const auto status = ProductSearchResult::_historicCheck(_record);
    const std::string price = ProductSearchResult::fieldText(_record, "price_app");
    // A status outranks the price, so a product that has one shows the hint and no price. With
    // neither, the separator is left out too and the panel ends below the meta label.
    const bool showsPrice = status == ProductSearchResult::Status::None && !price.empty();
    if (status != ProductSearchResult::Status::None || showsPrice) {
        // At a scale of 0.4 the rounded thickness would be 0 and the line would vanish, hence the
        // minimum of 1.
        _separator = std::make_shared<platform::display::Quad>(labelWidth, std::max(1.0, std::round(s)), SEPARATOR_COLOUR);
        _separator->setPosition(pad, std::round(lowest + 6 * s));
        panel->addChild(_separator);
        const double below = _separator->y() + _separator->height();
        if (status != ProductSearchResult::Status::None) {
            auto icon = theme->getTemplateProductSearchIconHintBig();
            icon->setScale(theme->definitionScale());
            icon->setPosition(pad, std::round(below + 10 * s));
            panel->addChild(icon);
            _hintLabel = theme->getProductSearchHistoricBigLabel();
            const double hintX = std::round(icon->x() + icon->width() + 5 * s);
            _hintLabel->setX(hintX);
            _hintLabel->setWidth(labelWidth - hintX);
            // Any status other than None and Discontinued gets the historic text.
            const char* key =
                status == ProductSearchResult::Status::Discontinued ? "product-discontinued" : "product-historic";
            _hintLabel->setText(text(key) + " ");
            panel->addChild(_hintLabel);
            const double hintHeight = heightOf(*_hintLabel);
            // A hint taller than the icon moves up by half the excess; a shorter one is not moved
            // down. With s = 1, an icon 40 high at y = 100 and a hint 60 high, the hint goes to
            // 100 + 4 - 10 = 94. It then ends at 154, below the icon's 140, and so sets "lowest".
            _hintLabel->setY(std::round(icon->y() + 4 * s - std::max(0.0, (hintHeight - icon->height()) / 2)));
            lowest = std::max(icon->y() + icon->height(), _hintLabel->y() + hintHeight);
        } else {
            _priceLabel = arialLabel(int(std::round(18 * s)), true, false);
            _priceLabel->setPosition(pad, std::round(below + 5 * s));
            _priceLabel->setText(price);
            panel->addChild(_priceLabel);
            // Measuring also validates the price label, which has to happen before its width
            // places the suffix beside it.
            const double priceHeight = heightOf(*_priceLabel);
            lowest = _priceLabel->y() + priceHeight;
            const std::string suffix = ProductSearchResult::fieldText(_record, "price_app_suffix");
            if (!suffix.empty()) {
                _suffixLabel = arialLabel(int(std::round(13 * s)), false, true);
                _suffixLabel->setX(std::round(_priceLabel->x() + _priceLabel->width() + 5 * s));
                // A price wider than the panel leaves the suffix a width of 0 instead of a
                // negative one.
                _suffixLabel->setWidth(std::max(0.0, labelWidth - _priceLabel->width()));
                _suffixLabel->setText(suffix + " ");
                panel->addChild(_suffixLabel);
                const double suffixHeight = heightOf(*_suffixLabel);
                // Centres the suffix on the price but never lifts it above the price's top. Beside
                // a price 30 high, a suffix of 20 sits 5 lower, while one of 50 starts level with
                // the price and extends the panel.
                _suffixLabel->setY(std::round(std::max(_priceLabel->y(), _priceLabel->y() + (priceHeight - suffixHeight) / 2)));
                lowest = std::max(lowest, _suffixLabel->y() + suffixHeight);
            }
        }
    }
    const double height = std::round(lowest + 6 * s);
    // Index 0 puts the background behind the parts already added.
    panel->addChildAt(theme->getFond(width, height), 0);
    return y + height;
}

// Gathers all entries first, in the order they are shown, and makes the buttons afterwards. The
// vector therefore no longer grows once the listeners have taken their indices into it.
void ProductDetail::buildDownloads(double start)
{
    auto theme = screen::theme::VelmoTheme::current();
    const double s = _s;
    const double W = _width;
    const double margin = std::round(42 * s);
    using Kind = Download::Kind;

    if (auto dim = fileOf("image_dimdrawing"))
        _downloads.push_back({Kind::DimensionDrawing, text("product-detail-download-dimdrawing") + " ", dim, nullptr});
    const Value& flag = platform::member(_configuration, ProductSearchResult::CONFIG_SPARE_PARTS);
    // Only a boolean true turns the entry on; a number 1 or a string "true" does not.
    const bool spareTable = flag.is_boolean() && flag.get<bool>();
    const auto exploded = fileOf("image_expdrawing");
    const bool hasParts = _spareParts && !_spareParts->empty();
    // Spare parts alone are enough for this entry, so its target can be none. The other kinds are
    // added only with a target, which is why the tap handler may dereference theirs but passes
    // this one on as an optional.
    if (spareTable && (exploded || hasParts))
        _downloads.push_back(
            {Kind::ExplodedDrawing, text("product-detail-download-expdrawing-sparepart") + " ", exploded, nullptr});
    if (auto pq = fileOf("pq")) _downloads.push_back({Kind::FlowPressure, text("product-detail-download-pq") + " ", pq, nullptr});
    for (const auto& document : _documents) {
        // A document whose file name tpiAddress refuses gets no button at all.
        if (auto address = tpiAddress(document.file))
            _downloads.push_back({Kind::Document, document.name.value_or("") + " ", address, nullptr});
    }

    // Without entries y stays at the start, and the spacer follows there directly.
    double y = start;
    if (!_downloads.empty()) {
        auto separator = theme->getShadowSeparatorWide();
        // Scaled before its width and height are read for centring it and placing the headline.
        separator->setScale(theme->definitionScale());
        separator->setPosition(std::round((W - separator->width()) / 2), start);
        separator->setTouchable(false);
        addChild(separator);
        _downloadsHeadline = theme->getLabelHeadlineContent();
        _downloadsHeadline->setPosition(margin, std::round(start + separator->height() + 30 * s));
        _downloadsHeadline->setWidth(W - 2 * margin);
        _downloadsHeadline->setText(text("product-detail-download-headline") + " ");
        _downloadsHeadline->setTouchable(false);
        addChild(_downloadsHeadline);
        y = _downloadsHeadline->y() + heightOf(*_downloadsHeadline) + std::round(15 * s);
        for (std::size_t i = 0; i < _downloads.size(); ++i) {
            auto& d = _downloads[i];
            d.button = d.kind == Kind::Document ? theme->getButtonDownload() : theme->getButtonEye();
            d.button->setLabel(d.label);
            d.button->setPosition(margin, std::round(y));
            d.button->setWidth(W - 2 * margin);
            addChild(d.button);
            // The listener holds an index and reads the entry at the time of the tap. Entries must
            // therefore not be reordered or removed while their buttons are in use.
            d.button->addEventListener(
                ui::Button::EVENT_TRIGGERED, platform::makeListener(platform::guarded(*this, [this, i](platform::Event&) {
                    const Download& download = _downloads[i];
                    if (download.kind == Kind::ExplodedDrawing) {
                        auto popup = std::make_shared<screen::popup::SparePartExpDrawingPopup>();
                        popup->expDrawing = download.target;
                        if (_spareParts && !_spareParts->empty()) popup->spareParts = _spareParts;
                        popup->translations = _translations;
                        popup->title = download.label;
                        push(popup);
                    } else if (download.kind == Kind::Document) {
                        push(std::make_shared<screen::popup::PdfOnlinePopup>(*download.target));
                    } else {
                        auto popup = std::make_shared<screen::popup::ImagePopup>(*download.target);
                        popup->title = download.label;
                        push(popup);
                    }
                })));
            // The gap goes between buttons and not after the last, which gets its distance below
            // the loop. With s = 1, two buttons 50 high from y = 100 lie at 100 and 160, the
            // second ends at 210, and the spacer goes to 220.
            y = d.button->y() + heightOf(*d.button) + (i + 1 < _downloads.size() ? std::round(10 * s) : 0);
        }
        y = std::round(y + 10 * s);
    }
    _spacer = std::make_shared<platform::display::Quad>(W, std::round(28 * s), 0xFFFFFF);
    _spacer->setY(y);
    addChild(_spacer);
}

// Serves both the tap on the picture and the zoom button. The title is made from the stored
// heading, without the space that the headline label has added.
void ProductDetail::openZoom()
{
    if (!_pictureUrl) return;
    auto popup = std::make_shared<screen::popup::ImagePopup>(*_pictureUrl);
    popup->title = zoomTitle(_headingText);
    push(popup);
}

void ProductDetail::updateNotepadLabel()
{
    const auto* kol = app::KolApp::instance();
    if (!_notepadButton || !kol || !kol->notepad() || !_notepadId) return;
    // No flag is kept here: the notepad is asked at the build and after each toggle, so the label
    // follows what it really holds.
    const bool noted = kol->notepad()->hasProduct(*_notepadId);
    _notepadButton->setLabel(text(noted ? "product-detail-notepad-remove" : "product-detail-notepad-add") + " ");
}

void ProductDetail::toggleNotepad()
{
    // The notepad is fetched at each tap and not kept from the build, because the app may hold a
    // different one by then.
    const auto* kol = app::KolApp::instance();
    if (!kol || !kol->notepad() || !_notepadId) return;
    if (kol->notepad()->hasProduct(*_notepadId)) {
        kol->notepad()->removeProduct(*_notepadId);
    } else {
        kol->notepad()->addProduct(*_notepadId);
    }
    updateNotepadLabel();
}

// The tap gesture is not a child of this sprite, so it is disposed here by itself. For labels and
// buttons only the references are dropped; the display tree is left to Sprite::dispose(), which
// comes last. _built stays true, so a disposed object is not built again from its emptied record.
void ProductDetail::dispose()
{
    _picture.dispose();
    if (_pictureTap) _pictureTap->dispose();
    _pictureTap.reset();
    _record = nullptr;
    _documents.clear();
    _spareParts.reset();
    _downloads.clear();
    _headline.reset();
    _description.reset();
    _metaLabel.reset();
    _hintLabel.reset();
    _priceLabel.reset();
    _suffixLabel.reset();
    _separator.reset();
    _notepadButton.reset();
    _zoomButton.reset();
    _downloadsHeadline.reset();
    _spacer.reset();
    Sprite::dispose();
}

} // namespace screen::component::productsearch

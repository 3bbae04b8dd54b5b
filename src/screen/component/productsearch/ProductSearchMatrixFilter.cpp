/*
 * Draws the filter side panel: a keyword search on top and, in a scroll area below, pickers for
 * sector, programme and option layers with a submit button. setFilter() clears the pickers and the
 * state and selects a view; the options view calls the programme view, which calls the sector
 * view, and the outer ones add their controls below the height returned. A picker choice goes
 * through _rebuild(), which draws the whole stack again from the new values. The views open one
 * shared connection, and a guard closes it when they end. Keywords and filter choices leave the
 * panel as events.
 */
#include "screen/component/productsearch/ProductSearchMatrixFilter.h"

#include "application/core/Application.h"
#include "application/device/Device.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "platform/display/Image.h"
#include "platform/runtime/Runtime.h"
#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListItem.h"
#include "platform/ui/PickerList.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"
#include "screen/component/productsearch/ProductSearchMatrix.h"
#include "screen/component/productsearch/ProductSearchStructureConverter.h"
#include "screen/theme/VelmoTheme.h"
#include "screen/theme/VelmoThemePickerList.h"
#include "util/Translator.h"

#include <cmath>
#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>

namespace screen::component::productsearch {

using platform::Value;
namespace ui = platform::ui;

namespace {

constexpr const char* KEY_SECTOR_LABEL = "product-matrix.sidebar.areas.name";
constexpr const char* KEY_PROGRAM_LABEL = "product-matrix.sidebar.product-area.name";
constexpr const char* KEY_PROGRAM_CURRENT = "product-matrix.sidebar.product-area.actual-products.name";
constexpr const char* KEY_PROGRAM_HISTORICAL = "product-matrix.sidebar.product-area.suspended-products.name";
constexpr const char* KEY_PROGRAM_ALL = "product-matrix.sidebar.product-area.all-products.name";
constexpr const char* KEY_FILTER_GROUP = "product-matrix.sidebar.filter.name";
constexpr const char* CONDITION_TEXT_KEYS[] = {"A407", "A426", "C511"};

// Takes the first parameter of the type and accepts it only with a plain name as text, because
// table names are written into SQL text and cannot be bound. Otherwise it throws, which makes the
// constructor fail.
std::string requiredTable(const model::tmpl::ModelTemplateProductSearch* model, const char* type)
{
    if (model && model->parameters) {
        const auto params = model->parameters->getParam(type);
        if (!params.empty() && params.front()->text() && platform::sql::isPlainName(*params.front()->text())) {
            return *params.front()->text();
        }
    }
    throw std::invalid_argument(std::string("Missing or invalid table parameter ") + type);
}

// NaN stands for "not set" in sector and programme values. NaN is unequal even to itself, so the
// test has to be isnan and not a comparison.
bool isSet(double value)
{
    return !std::isnan(value);
}

std::string textOf(const Value& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Closes the connection when a build step ends, however it ends.
struct CloseAtEnd {
    // Replaceable, so a step that has closed the connection itself can swap in an empty function.
    std::function<void()> close;
    ~CloseAtEnd() { close(); }
};

} // namespace

// Checks the table names and creates the connection object without opening it; the controls are
// built later, when the panel reaches the stage. A NaN scale counts as 1. At scale 2 and width 600
// the padding is 30 and the element width 540.
ProductSearchMatrixFilter::ProductSearchMatrixFilter(std::shared_ptr<const model::tmpl::ModelTemplateProductSearch> model,
                                                     std::string databaseFile, double width, double height, double scale)
    : _model(std::move(model)), _sqlDbFile(std::move(databaseFile)), _vWidth(width), _vHeight(height),
      _vScale(std::isnan(scale) ? 1 : scale)
{
    _tableProducts = requiredTable(_model.get(), "table-products");
    _tableMatrix = requiredTable(_model.get(), "table-matrix");
    _tableTranslations = requiredTable(_model.get(), "table-translations");
    _sqlConn = std::make_shared<platform::sql::Connection>();
    _pad = std::round(15 * _vScale);
    _elementWidth = std::round(_vWidth - 2 * _pad);
}

ProductSearchMatrixFilter::~ProductSearchMatrixFilter()
{
    if (_sqlConn) _sqlConn->close();
}

void ProductSearchMatrixFilter::onAddedToStage()
{
    Sprite::onAddedToStage();
    // Being added to a stage again must not build the controls twice, and after dispose() there is
    // no connection left to build with.
    if (_initialized || !_sqlConn) return;
    _initialized = true;
    _initialize();
}

std::shared_ptr<screen::theme::VelmoTheme> ProductSearchMatrixFilter::_theme() const
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    return theme;
}

double ProductSearchMatrixFilter::_scaled(double n) const
{
    return std::round(n * _vScale);
}

// Controls are validated first because their layout, and so their height, may still be pending.
double ProductSearchMatrixFilter::_heightOf(platform::display::DisplayObject& object) const
{
    if (auto* control = dynamic_cast<ui::Control*>(&object)) control->validate();
    return object.height();
}

double ProductSearchMatrixFilter::_addPicker(std::vector<ui::ListItem> entries, const std::string& prompt, int selected,
                                             double y, std::function<void(const ui::ListItem&)> chosen)
{
    auto picker = _theme()->getPickerList();
    picker->setDataProvider(std::move(entries));
    picker->setDefaultButtonLabel(prompt);
    picker->setSelectedIndex(selected);
    picker->setPosition(_pad, y);
    picker->setWidth(_elementWidth);
    // A raw pointer, since a shared one inside the picker's own listener would keep the picker
    // alive in a cycle.
    ui::PickerList* raw = picker.get();
    // Attached after the initial index is set, so a change sent during that call finds no listener
    // and triggers no rebuild.
    picker->addEventListener(ui::PickerList::EVENT_CHANGE,
                             platform::makeListener(platform::guarded(*this, [raw, chosen](platform::Event&) {
                                 if (const ui::ListItem* item = raw->selectedItem()) chosen(*item);
                             })));
    _scroller->addChild(picker);
    return _heightOf(*picker);
}

// Returns the y for the next control: from y 100, with a label 20.4 high at scale 1, it is 100 +
// round(25.4) = 125.
double ProductSearchMatrixFilter::_addLabel(const std::string& text, double y)
{
    auto label = _theme()->getLabelContentBold();
    label->setText(text);
    label->setPosition(_pad, y);
    label->setWidth(_elementWidth);
    _scroller->addChild(label);
    return y + std::round(_heightOf(*label) + _scaled(5));
}

std::string ProductSearchMatrixFilter::_text(const std::string& key) const
{
    if (_model && _model->translations) {
        if (const std::string* text = _model->translations->find(key)) return *text;
    }
    return {};
}

bool ProductSearchMatrixFilter::isConnectionOpen() const
{
    return _sqlConn && _sqlConn->isOpen();
}

void ProductSearchMatrixFilter::_sqlOpen()
{
    if (_sqlConn && !_sqlConn->isOpen()) _sqlConn->openReadOnly(_sqlDbFile);
}

void ProductSearchMatrixFilter::_sqlClose()
{
    if (_sqlConn && _sqlConn->isOpen()) _sqlConn->close();
}

// Builds the part that setFilter() leaves alone: headline, search row, separator, and the scroll
// area with its own headline. Until it has run there is no scroll area, and setFilter() returns at
// once.
void ProductSearchMatrixFilter::_initialize()
{
    auto theme = _theme();
    // Shares the panel's connection, so texts are loaded inside the steps that hold it open.
    _translator = std::make_shared<util::Translator>(_sqlConn, _sqlDbFile, _tableTranslations);

    auto headline = theme->getLabelHeadlineContent();
    headline->setText(_text("headline") + " ");
    headline->setPosition(_pad, _pad);
    headline->setWidth(_elementWidth);
    headline->setTouchable(false);
    addChild(headline);

    const double rowY = _pad + std::round(_heightOf(*headline) + _pad);
    _searchButton = theme->getButtonSearch();
    addChild(_searchButton);
    // The width is needed to align the button to the right edge, so the button is validated before
    // it is placed.
    _searchButton->validate();
    _searchButton->setPosition(std::round(_vWidth - _pad - _searchButton->width()), rowY);
    _searchButton->addEventListener(ui::Button::EVENT_TRIGGERED,
                                    platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _search(); })));

    // The hint is put into the field as ordinary text, so the focus handlers and _search()
    // recognise it by comparison.
    _hint = _text("input-search") + " ";
    _input = theme->getTextInput();
    _input->setPosition(_pad, rowY);
    // Leaves a gap of 10 scaled units before the button, as the field itself starts at the
    // padding.
    _input->setWidth(std::round(_searchButton->x() - _pad - _scaled(10)));
    _input->setText(_hint);
    const auto* app = application::core::Application::instance();
    const bool ios = app && app->device() && app->device()->isIOS();
    _input->setReturnKeyLabel(ios ? ui::TextEditor::RETURN_KEY_DONE : ui::TextEditor::RETURN_KEY_GO);
    _input->addEventListener(ui::TextInput::EVENT_FOCUS_IN, platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                 if (_input->text() == _hint) _input->setText("");
                             })));
    _input->addEventListener(ui::TextInput::EVENT_FOCUS_OUT, platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                 if (_input->text().empty()) _input->setText(_hint);
                             })));
    _input->addEventListener(ui::TextInput::EVENT_ENTER,
                             platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _search(); })));
    addChild(_input);

    auto separator = theme->getShadowSeparator();
    separator->setScale(theme->definitionScale());
    // The picture may be wider than the panel; it would lie over the results.
    if (separator->width() > _vWidth) separator->setWidth(_vWidth);
    separator->setPosition(0, rowY + _searchButton->height() + _pad);
    separator->setTouchable(false);
    addChild(separator);

    _scroller = std::make_shared<ui::ScrollContainer>();
    _scroller->setPosition(0, separator->y());
    _scroller->setWidth(_vWidth);
    _scroller->setHeight(std::round(_vHeight - separator->y()));
    _scroller->setHorizontalScrollPolicy(ui::ScrollPolicy::Off);
    _scroller->setVerticalScrollPolicy(ui::ScrollPolicy::Auto);
    addChild(_scroller);

    _advancedHeadline = theme->getLabelHeadlineContent();
    _advancedHeadline->setText(_text("advanced-headline") + " ");
    _advancedHeadline->setPosition(_pad, _pad);
    _advancedHeadline->setWidth(_elementWidth);
    _advancedHeadline->setTouchable(false);
    // Has to be the first child: setFilter() removes from index 1 on and thereby keeps it.
    _scroller->addChild(_advancedHeadline);
}

// Reached from the button and from the enter key. Empty input and the untouched hint send nothing.
void ProductSearchMatrixFilter::_search()
{
    if (!_input) return;
    const std::string text = _input->text();
    if (text.empty() || text == _hint) return;
    dispatchEventWith(EVENT_SEARCH, false, Value{{"keyword", text}});
}

// The given values decide the view: no sector gives the sector list, a sector without a programme
// the programme view, both together the options view. The state is cleared first, and the views
// set sector and programme again once they are found in the data.
void ProductSearchMatrixFilter::setFilter(double sector, double program, const Value& options, bool dispatch)
{
    if (!_scroller) return;
    _scroller->removeChildren(1, -1, true);
    _submitButton.reset();
    _sector = NONE;
    _program = NONE;
    _availablePrograms = NONE;
    // Callers must not pass _options itself, because it is emptied here before the argument is
    // read.
    _options = nullptr;
    _sectorStructure = nullptr;

    if (!isSet(sector)) {
        _renderSectorView(NONE, false);
    } else if (!isSet(program)) {
        _renderSectorProgramView(sector, NONE, false);
    } else {
        _renderSectorProgramOptionsView(sector, program, options);
    }
    if (dispatch) _triggerFilter();
    if (platform::Runtime::hasCurrent()) platform::Runtime::current().requestGarbageCollection();
}

// Used by the picker listeners. An exception ends here, with the connection closed, instead of
// leaving the event handler; controls drawn up to that point stay.
void ProductSearchMatrixFilter::_rebuild(double sector, double program, const Value& options, bool dispatch)
{
    try {
        setFilter(sector, program, options, false);
        if (dispatch) _triggerFilter();
    } catch (const std::exception&) {
        _sqlClose();
    }
}

// Adds the sector picker and returns the y below it. The programme view suppresses the teaser
// texts, since its own picker takes their place.
double ProductSearchMatrixFilter::_renderSectorView(double sector, bool suppressTeaser)
{
    auto theme = _theme();
    double y = std::round(_advancedHeadline->y() + _heightOf(*_advancedHeadline) + _pad);
    // Declared before the connection opens, so an exception in a query or a text load closes it
    // too.
    CloseAtEnd guard{[this] { _sqlClose(); }};
    _sqlOpen();
    const auto rows = _sqlConn->query("SELECT `id`, `ident` FROM " + platform::sql::quoteIdentifier(_tableMatrix));
    if (rows.empty()) return y;

    // The keys of the sectors and the label are collected first and then loaded together; a key
    // without a text is shown as the key itself.
    for (const auto& row : rows) _translator->collectText("product-matrix.sidebar." + row.text("ident") + ".name");
    _translator->collectText(KEY_SECTOR_LABEL);
    _translator->loadCollectedTexts();

    y = _addLabel(_translator->getText(KEY_SECTOR_LABEL).value_or(KEY_SECTOR_LABEL) + " ", y);

    std::vector<ui::ListItem> entries;
    int selected = -1;
    for (const auto& row : rows) {
        const std::string key = "product-matrix.sidebar." + row.text("ident") + ".name";
        const auto id = row.at(std::string_view("id")).number();
        entries.emplace_back(Value{{"id", id ? Value(*id) : Value()}, {"ident", row.text("ident")},
                                   {"text", _translator->getText(key).value_or(key) + " "}});
        // The sector is taken over only when a row has that id, so an unknown one stays unset.
        if (id && isSet(sector) && *id == sector) {
            selected = int(entries.size()) - 1;
            _sector = *id;
        }
    }
    const double height = _addPicker(std::move(entries), _text("choose-productgroup-picker-default"), selected, y,
                                     [this](const ui::ListItem& item) {
                                         const Value& id = item.fields["id"];
                                         if (!id.is_number()) return;
                                         const double chosen = id.get<double>();
                                         // Choosing the sector already shown would otherwise reset
                                         // programme and options.
                                         if (isSet(_sector) && chosen == _sector) return;
                                         _rebuild(chosen, NONE, nullptr, false);
                                     });
    y += std::round(height);

    if (!suppressTeaser) {
        y += _scaled(25);
        auto headline = theme->getLabelContentBold(true);
        headline->setText(" " + _text("choose-productgroup-headline") + " ");
        headline->setPosition(2 * _pad, y);
        headline->setWidth(std::round(_elementWidth - 2 * _pad));
        _scroller->addChild(headline);
        y += _heightOf(*headline) + 10 * _vScale;
        auto copy = theme->getLabelContentRegular(true);
        copy->setText(" " + _text("choose-productgroup-copy") + " ");
        copy->setPosition(2 * _pad, y);
        copy->setWidth(std::round(_elementWidth - 2 * _pad));
        _scroller->addChild(copy);
        y += _heightOf(*copy);
    } else {
        y += _scaled(10);
    }
    return y;
}

// Returns the next y, or -1 after it has restarted the drawing with a default programme. The
// options view passes suppressTeaser as true, so it never receives -1.
double ProductSearchMatrixFilter::_renderSectorProgramView(double sector, double program, bool suppressTeaser)
{
    double y = _renderSectorView(sector, true);
    auto theme = _theme();
    // The sector view's guard has closed the connection by now, so it is opened again here.
    CloseAtEnd guard{[this] { _sqlClose(); }};
    _sqlOpen();
    for (const char* key : {KEY_PROGRAM_LABEL, KEY_PROGRAM_CURRENT, KEY_PROGRAM_HISTORICAL, KEY_PROGRAM_ALL}) {
        _translator->collectText(key);
    }
    _translator->loadCollectedTexts();

    _availablePrograms = 0;
    const auto rows = _sqlConn->query("SELECT `data` FROM " + platform::sql::quoteIdentifier(_tableMatrix) + " WHERE `id` = ?",
                                      {sector}, 1);
    if (rows.empty()) throw std::runtime_error("No sector " + std::to_string(sector));
    auto record = platform::parseJson(rows.front().text("data"));
    if (!record) throw std::runtime_error("Sector data is not JSON");
    _sectorStructure = std::move(*record);
    // Read before reduce() removes the nodes of the other programme.
    const int flags = ProductSearchMatrix::availablePrograms(_sectorStructure);
    _availablePrograms = flags;
    if (flags == 0) return y;

    std::vector<ui::ListItem> entries;
    const auto text = [this](const char* key) { return _translator->getText(key).value_or(key) + " "; };
    // Flags 1 give one entry with id 1; flags 3 give ids 1, 2 and 3, the last for all products.
    if (flags & ProductSearchMatrix::FLAG_CURRENT) entries.emplace_back(Value{{"id", 1}, {"text", text(KEY_PROGRAM_CURRENT)}});
    if (flags & ProductSearchMatrix::FLAG_HISTORICAL) entries.emplace_back(Value{{"id", 2}, {"text", text(KEY_PROGRAM_HISTORICAL)}});
    if (flags == (ProductSearchMatrix::FLAG_CURRENT | ProductSearchMatrix::FLAG_HISTORICAL)) {
        entries.emplace_back(Value{{"id", 3}, {"text", text(KEY_PROGRAM_ALL)}});
    }
    int selected = -1;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        // An id that is not among the entries leaves _program unset; the options view then stops
        // after the pickers and no filter event is sent.
        if (isSet(program) && entries[n].fields["id"].get<double>() == program) {
            selected = int(n);
            _program = program;
        }
    }
    if (!suppressTeaser && selected < 0) {
        const double first = entries.front().fields["id"].get<double>();
        // setFilter() opens and closes the connection itself, so it is released now and the guard
        // emptied. That call leads to the options view, which suppresses the teaser, so there is
        // no second restart.
        guard.close();
        guard.close = [] {};
        setFilter(sector, first);
        return -1;
    }

    y = _addLabel(text(KEY_PROGRAM_LABEL), y);

    const double height = _addPicker(std::move(entries), _text("choose-productprogram-picker-default"), selected, y,
                                     [this, sector](const ui::ListItem& item) {
                                         // The options chosen under the old programme are dropped.
                                         // No event is sent until an option is chosen or the
                                         // button is pressed.
                                         _rebuild(sector, item.fields["id"].get<double>(), nullptr, false);
                                     });
    y += std::round(height) + _scaled(10);
    return y;
}

// With the idents "doors", "size", "width" and "small" an item's key is
// "product-matrix.sidebar.doors.size.width.small.name". An empty group ident drops that step from
// the keys below it. An item without an ident uses its condition column, so item 12 with "A407"
// gets "sap.A407.12.name"; with neither it is left unnamed.
void ProductSearchMatrixFilter::_nameStructure()
{
    const std::string prefix = "product-matrix.sidebar." + textOf(platform::member(_sectorStructure, "ident")) + ".";
    struct Named {
        // Pointers into the structure hold because nothing in it is changed until the nodes have
        // been collected.
        Value* node;
        std::string key;
    };
    std::vector<Named> named;
    if (!_sectorStructure.is_object() || !_sectorStructure.contains("children") || !_sectorStructure["children"].is_object()) return;
    for (auto& [groupKey, group] : _sectorStructure["children"].items()) {
        if (!group.is_object()) continue;
        const std::string groupIdent = textOf(platform::member(group, "ident"));
        const std::string g = groupIdent.empty() ? "" : groupIdent + ".";
        // Parents are listed before their children, which the reversed pass at the end relies on.
        named.push_back({&group, groupIdent.empty() ? std::string(KEY_FILTER_GROUP) : prefix + g + "name"});
        if (!group.contains("children") || !group["children"].is_object()) continue;
        for (auto& [childKey, child] : group["children"].items()) {
            if (!child.is_object()) continue;
            const std::string childIdent = textOf(platform::member(child, "ident"));
            named.push_back({&child, prefix + g + childIdent + ".name"});
            if (!child.contains("children") || !child["children"].is_object()) continue;
            for (auto& [itemKey, item] : child["children"].items()) {
                if (!item.is_object()) continue;
                const std::string itemIdent = textOf(platform::member(item, "ident"));
                if (!itemIdent.empty()) {
                    named.push_back({&item, prefix + g + childIdent + "." + itemIdent + ".name"});
                    continue;
                }
                const Value& sap = platform::member(item, "sap");
                for (const char* key : CONDITION_TEXT_KEYS) {
                    if (sap.is_object() && sap.contains(key)) {
                        named.push_back({&item, "sap." + std::string(key) + "." + itemKey + ".name"});
                        // The first matching column in the fixed order decides.
                        break;
                    }
                }
            }
        }
    }
    for (const auto& n : named) _translator->collectText(n.key);
    _translator->loadCollectedTexts();
    // Deepest first: adding a member to an object may copy the members it
    // already has, so a node is named only after everything below it.
    for (auto n = named.rbegin(); n != named.rend(); ++n) (*n->node)["name"] = _translator->getText(n->key).value_or(n->key);
}

// The order of steps matters: reduce() goes first so that texts and queries cover just what the
// programme shows, relationLists() has to precede available(), which expects plain lists, and the
// conversion comes last to work on the named, reduced structure.
double ProductSearchMatrixFilter::_renderSectorProgramOptionsView(double sector, double program, const Value& options)
{
    double y = _renderSectorProgramView(sector, program, true);
    auto theme = _theme();
    CloseAtEnd guard{[this] { _sqlClose(); }};
    _sqlOpen();
    if (!isSet(_program)) return y;
    const int chosenProgram = int(_program);
    ProductSearchMatrix::reduce(_sectorStructure, chosenProgram);
    // Null stands for no choice, whatever empty form came in; available() then returns none and
    // the pickers enable their whole lists.
    _options = options.is_object() && !options.empty() ? options : Value(nullptr);
    _nameStructure();
    ProductSearchMatrix::relationLists(_sectorStructure, chosenProgram);
    const auto available = ProductSearchMatrix::available(_sectorStructure, _options, *_sqlConn, _tableProducts);
    const Value converted = ProductSearchStructureConverter::convert(_sectorStructure);

    for (const auto& group : converted["children"]) {
        y = _addLabel(ProductSearchMatrix::keyText(platform::member(group, "name")) + " ", y);
        const Value& children = platform::member(group, "children");
        if (children.is_array()) {
            for (const auto& child : children) {
                // Children of another type get no picker.
                if (platform::member(child, "type") == "layer") _addOptionPicker(child, available, y);
            }
        }
        y += _scaled(5);
    }
    y += _scaled(5);
    _submitButton = theme->getButtonBlue();
    _submitButton->setLabel(" " + _text("button-submit") + " ");
    _submitButton->setPosition(_pad, y);
    _submitButton->setWidth(_elementWidth);
    _submitButton->addEventListener(ui::Button::EVENT_TRIGGERED,
                                    platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _triggerFilter(); })));
    _scroller->addChild(_submitButton);
    y += std::round(_heightOf(*_submitButton) + _scaled(10));
    return y;
}

// Moves y past the picker it adds. Entry 0 resets the layer, so the first item has index 1. Items
// ruled out by `available` are listed but disabled.
void ProductSearchMatrixFilter::_addOptionPicker(const Value& layer, const std::optional<std::vector<std::string>>& available,
                                                 double& y)
{
    auto theme = _theme();
    const std::string layerKey = textOf(platform::member(layer, "id"));
    const Value& chosen = platform::member(_options, layerKey);
    std::vector<ui::ListItem> entries;
    const std::string* all = _model && _model->translations ? _model->translations->find("choose-option-picker-all") : nullptr;
    entries.emplace_back(Value{{"type", "reset"}, {"text", (all ? *all : std::string("All")) + " "}, {"enabled", true}});
    int selected = -1;
    const Value& items = platform::member(layer, "children");
    if (items.is_array()) {
        for (const auto& item : items) {
            const std::string key = ProductSearchMatrix::keyText(platform::member(item, "id"));
            const bool enabled = !available || std::find(available->begin(), available->end(), key) != available->end();
            entries.emplace_back(Value{{"type", "item"},
                                       {"id", key},
                                       {"text", ProductSearchMatrix::keyText(platform::member(item, "name")) + " "},
                                       {"relation", platform::member(item, "relation")},
                                       {"enabled", enabled}});
            // A disabled item is not preselected, even if it was chosen before. Among several
            // chosen items the last in list order wins.
            if (!enabled || !chosen.is_array()) continue;
            for (const auto& c : chosen) {
                if (ProductSearchMatrix::keyText(c) == key) selected = int(entries.size()) - 1;
            }
        }
    }
    const double height = _addPicker(std::move(entries), ProductSearchMatrix::keyText(platform::member(layer, "name")),
                                     selected, y, [this, layerKey](const ui::ListItem& item) {
                                         // A copy, because the rebuild disposes the picker that
                                         // holds the item.
                                         const Value entry = item.fields;
                                         _onOptionChosen(layerKey, entry);
                                     });
    y += std::round(height + _scaled(5));
}

// A pick replaces the layer's list: with {"w": ["5"]}, picking 7 gives {"w": ["7"]}, and the reset
// entry removes "w".
void ProductSearchMatrixFilter::_onOptionChosen(const std::string& layerKey, const Value& entry)
{
    Value options = _options.is_object() ? _options : Value::object();
    if (platform::member(entry, "type") == "reset") {
        options.erase(layerKey);
    } else {
        options[layerKey] = Value::array({platform::member(entry, "id")});
    }
    _rebuild(_sector, _program, options, true);
}

void ProductSearchMatrixFilter::_triggerFilter()
{
    // Listeners can rely on both numbers being present; `options` is null when nothing is chosen.
    if (!isSet(_sector) || !isSet(_program)) return;
    dispatchEventWith(EVENT_FILTER, false, Value{{"sector", _sector}, {"program", _program}, {"options", _options}});
}

// Read from the scroll area's children, so the order is that of adding: sector, programme, then
// the layers.
std::vector<std::shared_ptr<screen::theme::VelmoThemePickerList>> ProductSearchMatrixFilter::pickers() const
{
    std::vector<std::shared_ptr<screen::theme::VelmoThemePickerList>> list;
    if (!_scroller) return list;
    for (const auto& child : _scroller->children()) {
        if (auto picker = std::dynamic_pointer_cast<screen::theme::VelmoThemePickerList>(child)) list.push_back(picker);
    }
    return list;
}

// Null unless the options view has been drawn.
std::shared_ptr<platform::ui::Button> ProductSearchMatrixFilter::submitButton() const
{
    return _submitButton;
}

// Leaves the filter part inert: without a scroll area setFilter() returns, and without a
// connection opening and closing do nothing. The base class comes last, after the panel has let go
// of these parts.
void ProductSearchMatrixFilter::dispose()
{
    if (_sqlConn) _sqlConn->close();
    _sqlConn.reset();
    if (_translator) _translator->dispose();
    _translator.reset();
    _scroller.reset();
    _advancedHeadline.reset();
    _submitButton.reset();
    _sector = NONE;
    _program = NONE;
    _availablePrograms = NONE;
    _options = nullptr;
    _sectorStructure = nullptr;
    Sprite::dispose();
}

} // namespace screen::component::productsearch

/*
 * Offers a search panel for questions and answers stored in a database: a text field and, if
 * categories could be read, a category picker, an optional subcategory picker and a search button.
 * On first reaching the stage it builds the field, loads the category tree and then renders the
 * pickers from it. User actions update _term, _category and _subcategory, and _triggerSearch turns
 * these three into one SQL query. The rows found leave the panel as the data of an EVENT_RESULT
 * event; the panel doesn't display them itself.
 */
#include "screen/component/faq/FaqSearchFilter.h"

#include "application/core/Application.h"
#include "application/device/Device.h"
#include "model/base/ModelParameter.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "platform/file/FilePath.h"
#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListItem.h"
#include "platform/ui/PickerList.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/Scroller.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"
#include "screen/theme/VelmoTheme.h"
#include "screen/theme/VelmoThemePickerList.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <set>
#include <stdexcept>

namespace screen::component::faq {

using platform::Value;
namespace ui = platform::ui;
using model::tmpl::faq::ModelFaqEntry;

namespace {

// A fixed set of ASCII blanks. Unlike std::isspace it does not depend on the locale, and it
// accepts the negative char values that bytes of UTF-8 text can have.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string textOrEmpty(const platform::sql::SqlValue& value)
{
    return value.isNull() ? std::string() : trimmed(value.toText());
}

// The layout code stacks items by their heights, so a control is validated first to make its
// height fit the text and width just set. Other display objects are measured as they are.
double heightOf(platform::display::DisplayObject& object)
{
    if (auto* control = dynamic_cast<ui::Control*>(&object)) control->validate();
    return object.height();
}

} // namespace

// A scale that is NaN counts as 1. _pad has to be set before _elementWidth, which is computed from
// it: a width of 640 at scale 2 gives a pad of 30 and elements 580 wide. The connection is only
// created here; _initializeData opens it.
FaqSearchFilter::FaqSearchFilter(std::shared_ptr<const model::tmpl::faq::ModelTemplateFaq> model, double width,
                                 double height, double scale)
    : _model(std::move(model)), _width(width), _height(height), _scale(std::isnan(scale) ? 1 : scale)
{
    _pad = _s(15);
    _elementWidth = std::round(_width - 2 * _pad);
    _connection = std::make_shared<platform::sql::Connection>();
}

FaqSearchFilter::~FaqSearchFilter()
{
    if (_connection) _connection->close();
}

double FaqSearchFilter::_s(double n) const
{
    return std::round(n * _scale);
}

std::shared_ptr<screen::theme::VelmoTheme> FaqSearchFilter::_theme() const
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    return theme;
}

// A key without a translation, or a model without translations, gives an empty string, so the
// panel is still built with blank captions.
std::string FaqSearchFilter::_text(const std::string& key) const
{
    if (_model && _model->translations) {
        if (const std::string* text = _model->translations->find(key)) return *text;
    }
    return {};
}

bool FaqSearchFilter::isConnectionOpen() const
{
    return _connection && _connection->isOpen();
}

void FaqSearchFilter::onAddedToStage()
{
    Sprite::onAddedToStage();
    // dispose drops the connection, so a panel disposed before it reached the stage is not built
    // afterwards.
    if (_initialized || !_connection) return;
    _initialized = true;
    _initialize();
}

void FaqSearchFilter::_initialize()
{
    auto theme = _theme();
    auto heading = theme->getLabelHeadlineContent();
    heading->setText(_text("headline") + " ");
    heading->setPosition(_pad, _pad);
    heading->setWidth(_elementWidth);
    heading->setTouchable(false);
    addChild(heading);

    const double y2 = _pad + std::round(heightOf(*heading) + _pad);
    // The prompt is real text in the field, not a separate layer. fieldTerm therefore compares the
    // text with _default to tell an untouched field from a typed term, and both must keep the same
    // trailing space.
    _default = _text("input-search") + " ";
    _input = theme->getTextInput();
    _input->setPosition(_pad, y2);
    _input->setWidth(_elementWidth);
    _input->setText(_default);
    const auto* app = application::core::Application::instance();
    const bool ios = app && app->device() && app->device()->isIOS();
    _input->setReturnKeyLabel(ios ? ui::TextEditor::RETURN_KEY_DONE : ui::TextEditor::RETURN_KEY_GO);
    _input->addEventListener(ui::TextInput::EVENT_FOCUS_IN, platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                 if (_input->text() == _default) _input->setText("");
                             })));
    // Only a completely empty field gets its prompt back. A field holding just spaces keeps them,
    // and fieldTerm trims them to no term.
    _input->addEventListener(ui::TextInput::EVENT_FOCUS_OUT, platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                 if (_input->text().empty()) _input->setText(_default);
                             })));
    _input->addEventListener(ui::TextInput::EVENT_ENTER,
                             platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _onEnter(); })));
    addChild(_input);

    const double y3 = y2 + heightOf(*_input) + _pad;
    _scroller = std::make_shared<ui::ScrollContainer>();
    _scroller->setPosition(0, y3);
    // The scroller takes the height left under the search field, so the field stays in place while
    // the pickers and hints scroll.
    _scroller->setSize(_width, std::round(_height - y3));
    _scroller->setHorizontalScrollPolicy(ui::ScrollPolicy::Off);
    _scroller->setVerticalScrollPolicy(ui::ScrollPolicy::Auto);
    addChild(_scroller);

    // The data comes first, because _render decides from _topLevel whether there is anything to
    // show below the field.
    _initializeData();
    _render();
}

void FaqSearchFilter::_initializeData()
{
    std::vector<CategoryRow> rows;
    try {
        std::string location;
        if (_model && _model->parameters) {
            const auto params = _model->parameters->getParam("database");
            if (!params.empty() && params.front()->text()) location = *params.front()->text();
        }
        // A location that does not convert from a URL is used as a path unchanged.
        const std::string path = platform::file::fromUrl(location).value_or(location);
        _connection->openReadOnly(path);
        // Rows with the same parent arrive in their "order" value. _resolveCategories keeps the
        // row order, so this sorting is also the order of the picker entries.
        const auto result = _connection->query(
            "SELECT \"id\", \"id_parent\", \"name\", \"children\" AS \"hasChildren\" FROM \"faq_categories\" "
            "ORDER BY \"id_parent\" ASC, \"order\" ASC");
        for (const auto& row : result) {
            CategoryRow r;
            r.id = row.at("id").number().value_or(0);
            if (!row.at("id_parent").isNull()) r.parent = row.at("id_parent").number();
            r.name = row.at("name").isNull() ? std::string() : row.at("name").toText();
            r.hasChildren = row.at("hasChildren").number() == 1.0;
            rows.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        // Without a database that opens the panel offers its search field
        // alone; every search then finds nothing.
        std::cerr << "FAQ database: " << e.what() << '\n';
        // Also covers a query that fails after the database was opened. Rows read up to then are
        // dropped with the local vector, and _triggerSearch sees a closed connection and sends an
        // empty result.
        _connection->close();
        return;
    }
    _resolveCategories(rows);
}

// Turns the flat rows into a tree held in _categories, with the top level first and the children
// added level by level. Links are indexes into that vector, not pointers, because push_back may
// move its elements. Rows 1 (no parent, with children), 2 and 3 (parent 1) become indexes 0, 1 and
// 2; _topLevel is {0} and the children of index 0 are {1, 2}.
void FaqSearchFilter::_resolveCategories(const std::vector<CategoryRow>& rows)
{
    // Each category id is taken once, however often rows repeat it or point
    // back up the tree, so a malformed table cannot send the walk round.
    std::set<double> taken;
    std::vector<std::size_t> pending;
    for (const auto& row : rows) {
        if (row.parent || taken.count(row.id)) continue;
        taken.insert(row.id);
        _categories.push_back({row.id, row.name, row.hasChildren, {}});
        _topLevel.push_back(_categories.size() - 1);
        // Only a category flagged as having children is queued, so rows that name an unflagged one
        // as their parent are not attached to it.
        if (row.hasChildren) pending.push_back(_categories.size() - 1);
    }
    // pending grows while it is walked, so the loop tests its size anew on each pass and uses an
    // index, which stays valid when the vector reallocates.
    for (std::size_t next = 0; next < pending.size(); ++next) {
        const std::size_t parent = pending[next];
        const double parentId = _categories[parent].id;
        for (const auto& row : rows) {
            if (!row.parent || *row.parent != parentId || taken.count(row.id)) continue;
            taken.insert(row.id);
            _categories.push_back({row.id, row.name, row.hasChildren, {}});
            _categories[parent].children.push_back(_categories.size() - 1);
            if (row.hasChildren) pending.push_back(_categories.size() - 1);
        }
    }
}

std::shared_ptr<platform::display::Sprite> FaqSearchFilter::makeHint(const std::string& headline,
                                                                     const std::string& copy)
{
    auto theme = _theme();
    auto hint = std::make_shared<platform::display::Sprite>();
    // Hints are indented by two pads on both sides: with a panel 640 wide and a pad of 30 the text
    // starts at 60, is 520 wide and ends at 580.
    const double width = std::round(_elementWidth - 2 * _pad);
    auto head = theme->getLabelContentBold(true);
    head->setText(headline);
    head->setPosition(2 * _pad, 0);
    head->setWidth(width);
    hint->addChild(head);
    auto body = theme->getLabelContentRegular(true);
    body->setText(copy);
    body->setPosition(2 * _pad, std::round(heightOf(*head) + 10 * _scale));
    body->setWidth(width);
    hint->addChild(body);
    hint->setTouchable(false);
    return hint;
}

void FaqSearchFilter::_render()
{
    _scroller->removeChildren(0, -1, true);
    // Without categories the pickers, the search button and the hints stay null. The Enter key is
    // then the way to start a search.
    if (_topLevel.empty()) return;
    auto theme = _theme();

    auto label = theme->getLabelContentBold();
    label->setText(_text("category") + " ");
    label->setPosition(_pad, 0);
    label->setWidth(_elementWidth);
    _scroller->addChild(label);
    const double a = std::round(heightOf(*label) + 5 * _scale);

    std::vector<ui::ListItem> entries;
    // Each entry carries the category id as a number under "value". _onCategoryChosen reads it
    // back from there, so the visible text plays no part in the lookup.
    for (std::size_t index : _topLevel)
        entries.emplace_back(Value{{"text", _categories[index].name + " "}, {"value", _categories[index].id}});
    _categoryPicker = theme->getPickerList();
    _categoryPicker->setDataProvider(std::move(entries));
    _categoryPicker->setDefaultButtonLabel(_text("input-default-category"));
    // Starts with nothing selected, so the default label shows. This is set before the listener is
    // attached, since _onCategoryChosen uses the areas and hints that are created further down.
    _categoryPicker->setSelectedIndex(-1);
    _categoryPicker->setPosition(_pad, a);
    _categoryPicker->setWidth(_elementWidth);
    _categoryPicker->addEventListener(ui::PickerList::EVENT_CHANGE, platform::makeListener(platform::guarded(
                                                                        *this, [this](platform::Event&) { _onCategoryChosen(); })));
    _scroller->addChild(_categoryPicker);

    // Kept in a field because _onCategoryChosen measures from it again whenever the subcategory
    // picker comes or goes. The area is empty at first, so the button sits just 7 scaled units
    // below its top.
    _subcategoryAreaY = a + std::round(heightOf(*_categoryPicker) + 10 * _scale);
    _subcategoryArea = std::make_shared<platform::display::Sprite>();
    _subcategoryArea->setPosition(0, _subcategoryAreaY);
    _scroller->addChild(_subcategoryArea);

    _searchButton = theme->getButtonBlue();
    _searchButton->setLabel(" " + _text("button-submit") + " ");
    _searchButton->setPosition(_pad, _subcategoryAreaY + _s(7));
    _searchButton->setWidth(_elementWidth);
    _searchButton->addEventListener(ui::Button::EVENT_TRIGGERED, platform::makeListener(platform::guarded(
                                                                     *this, [this](platform::Event&) { _triggerControl(); })));
    _scroller->addChild(_searchButton);

    _hintArea = std::make_shared<platform::display::Sprite>();
    _hintArea->setPosition(0, _searchButton->y() + std::round(heightOf(*_searchButton) + 25 * _scale));
    _categoryHint = makeHint(_text("teaser-category-headline"), _text("teaser-category-copy"));
    _subcategoryHint = makeHint(_text("teaser-subcategory-headline"), _text("teaser-subcategory-copy"));
    _subcategoryHint->setVisible(false);
    _hintArea->addChild(_categoryHint);
    _hintArea->addChild(_subcategoryHint);
    _scroller->addChild(_hintArea);
}

// Looks through the top level only. The pointer refers into _categories and stays good because
// that vector is not changed between _resolveCategories and dispose.
const FaqSearchFilter::Category* FaqSearchFilter::_getCategory(double id) const
{
    for (std::size_t index : _topLevel)
        if (_categories[index].id == id) return &_categories[index];
    return nullptr;
}

// Finds an id only among the children of the category now chosen, so an id from another branch
// gives null.
const FaqSearchFilter::Category* FaqSearchFilter::_getSubcategory(double id) const
{
    const Category* category = _category ? _getCategory(*_category) : nullptr;
    if (!category) return nullptr;
    for (std::size_t index : category->children)
        if (_categories[index].id == id) return &_categories[index];
    return nullptr;
}

void FaqSearchFilter::_onCategoryChosen()
{
    const ui::ListItem* item = _categoryPicker ? _categoryPicker->selectedItem() : nullptr;
    // Both choices are dropped before the new one is looked up, so a subcategory of the previous
    // category cannot end up in the next query.
    _category.reset();
    _subcategory.reset();
    const Category* category = nullptr;
    if (item && item->fields.contains("value") && item->fields["value"].is_number())
        category = _getCategory(item->fields["value"].get<double>());
    if (!category) {
        _categoryHint->setVisible(true);
        _subcategoryHint->setVisible(false);
        return;
    }
    _category = category->id;
    _subcategoryArea->removeChildren(0, -1, true);
    _subcategoryPicker.reset();
    auto theme = _theme();
    if (category->hasChildren) {
        // 0 means all subcategories, the same value as the picker's first entry. For a category
        // without children _subcategory stays unset.
        _subcategory = 0;
        auto label = theme->getLabelContentBold();
        label->setText(_text("subcategory") + " ");
        label->setPosition(_pad, 0);
        label->setWidth(_elementWidth);
        _subcategoryArea->addChild(label);
        const double c = std::round(heightOf(*label) + 5 * _scale);
        std::vector<ui::ListItem> entries;
        entries.emplace_back(Value{{"text", _text("input-default-subcategory")}, {"value", 0}});
        for (std::size_t index : category->children)
            entries.emplace_back(Value{{"text", _categories[index].name + " "}, {"value", _categories[index].id}});
        _subcategoryPicker = theme->getPickerList();
        _subcategoryPicker->setDataProvider(std::move(entries));
        // Selected before the listener is attached, so that building the picker does not start a
        // search of its own; the one at the end of _onCategoryChosen is enough.
        _subcategoryPicker->setSelectedIndex(0);
        _subcategoryPicker->setPosition(_pad, c);
        _subcategoryPicker->setWidth(_elementWidth);
        _subcategoryPicker->addEventListener(
            ui::PickerList::EVENT_CHANGE,
            platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _onSubcategoryChosen(); })));
        _subcategoryArea->addChild(_subcategoryPicker);
        // The button moves below the new picker, whose y inside the area is c. With the area at
        // 100, c at 30, a picker 40 high and scale 1, the button goes to 187.
        _searchButton->setY(std::round(_subcategoryAreaY + c + std::round(heightOf(*_subcategoryPicker)) + 17 * _scale));
        _categoryHint->setVisible(false);
        _subcategoryHint->setVisible(true);
    } else {
        _searchButton->setY(std::round(_subcategoryAreaY + 7 * _scale));
        _categoryHint->setVisible(true);
        _subcategoryHint->setVisible(false);
    }
    // The hints hang below the button, so they are placed after it has moved.
    _hintArea->setY(std::round(_searchButton->y() + heightOf(*_searchButton) + 25 * _scale));
    // Choosing a category searches at once, together with any term in the field.
    _triggerControl();
}

void FaqSearchFilter::_onSubcategoryChosen()
{
    const ui::ListItem* item = _subcategoryPicker ? _subcategoryPicker->selectedItem() : nullptr;
    if (!item || !item->fields.contains("value") || !item->fields["value"].is_number()) return;
    const double value = item->fields["value"].get<double>();
    if (value == 0) {
        _subcategory = 0;
    } else if (const Category* sub = _getSubcategory(value)) {
        _subcategory = sub->id;
    }
    _triggerControl();
}

// Gives the trimmed text, or nothing if the field is not built, still shows its prompt or holds
// only blanks. A returned term is thus never empty.
std::optional<std::string> FaqSearchFilter::fieldTerm() const
{
    if (!_input) return std::nullopt;
    const std::string& text = _input->text();
    if (text == _default) return std::nullopt;
    std::string term = trimmed(text);
    if (term.empty()) return std::nullopt;
    return term;
}

void FaqSearchFilter::_triggerControl()
{
    _term = fieldTerm();
    // A category alone is enough for the button and the pickers, while _onEnter insists on a term.
    // Both read the field anew, so _term matches what it shows when the search starts.
    if (_term || _category) _triggerSearch();
}

void FaqSearchFilter::_onEnter()
{
    _term = fieldTerm();
    if (_term) _triggerSearch();
}

std::vector<std::string> FaqSearchFilter::words(const std::string& term)
{
    // The escaping has to fit the ESCAPE '\' clause that _triggerSearch writes after each LIKE.
    const std::string escaped = platform::sql::escapeLike(trimmed(term));
    std::vector<std::string> result;
    std::string word;
    for (char c : escaped) {
        if (c == ' ') {
            // Empty words are skipped, so two spaces in a row do no harm: "reset  pin" gives
            // "reset" and "pin". An empty word would become the pattern %%, which matches any
            // text.
            if (!word.empty()) result.push_back(std::move(word));
            // A string that was moved from has an unspecified value, so it is cleared before the
            // next word is collected.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) result.push_back(std::move(word));
    return result;
}

void FaqSearchFilter::_triggerSearch()
{
    if (!_term && !_category) return;
    std::string wordCondition;
    std::vector<platform::sql::SqlValue> values;
    if (_term) {
        // An item matches if any word occurs in its question or its answer. Each word adds two
        // placeholders and two values, so "reset pin" binds four.
        for (const auto& word : words(*_term)) {
            if (!wordCondition.empty()) wordCondition += " OR ";
            wordCondition += "i.\"question\" LIKE ? ESCAPE '\\' OR i.\"answer\" LIKE ? ESCAPE '\\'";
            values.emplace_back("%" + word + "%");
            values.emplace_back("%" + word + "%");
        }
    }
    std::string sql;
    if (_category) {
        // The chosen category itself is always in the set, next to its matching children. For
        // category 3 with children 7 and 8, subcategory 0 gives 3, 7, 8 and subcategory 7 gives 3,
        // 7. Deeper levels are not added.
        std::vector<double> set{*_category};
        if (const Category* category = _getCategory(*_category); category && _subcategory) {
            for (std::size_t index : category->children) {
                if (*_subcategory == 0 || _categories[index].id == *_subcategory) set.push_back(_categories[index].id);
            }
        }
        std::string marks;
        for (double id : set) {
            marks += marks.empty() ? "?" : ", ?";
            // Values are bound by position. The word patterns were added before the ids, so the
            // word condition must also stand before the IN list in the SQL.
            values.emplace_back(id);
        }
        sql = "SELECT i.\"question\" AS \"question\", i.\"answer\" AS \"answer\" FROM \"faq_items\" i "
              "JOIN \"faq_category_items\" c ON c.\"id_item\" = i.\"id\" WHERE ";
        // The brackets are needed because AND binds tighter than OR; without them the category
        // would restrict only the last LIKE.
        if (!wordCondition.empty()) sql += "(" + wordCondition + ") AND ";
        // An item linked to several categories of the set is joined once for each. Grouping by its
        // id returns it once, and the smallest of its order values decides its place.
        sql += "c.\"id_category\" IN (" + marks + ") GROUP BY i.\"id\" ORDER BY MIN(c.\"order\") ASC";
    } else {
        sql = "SELECT i.\"question\" AS \"question\", i.\"answer\" AS \"answer\" FROM \"faq_items\" i";
        if (!wordCondition.empty()) sql += " WHERE " + wordCondition;
    }
    Entries entries;
    if (_connection && _connection->isOpen()) {
        try {
            for (const auto& row : _connection->query(sql, values)) {
                ModelFaqEntry entry;
                entry.question = textOrEmpty(row.at("question"));
                entry.answer = textOrEmpty(row.at("answer"));
                entries.push_back(std::move(entry));
            }
        } catch (const std::exception& e) {
            std::cerr << "FAQ search: " << e.what() << '\n';
            // Rows read before the failure are dropped, so listeners get a full result or an empty
            // one.
            entries.clear();
        }
    }
    // Sent even if nothing was found or the database is closed, so a listener can replace an
    // earlier result.
    dispatchEventWith(EVENT_RESULT, false, entries);
}

void FaqSearchFilter::dispose()
{
    // The connection is closed here and not left to the destructor, which may run much later if
    // something still holds the panel. Once the pointer is reset, isConnectionOpen returns false
    // and the destructor has nothing to close.
    if (_connection) _connection->close();
    _connection.reset();
    _categories.clear();
    _topLevel.clear();
    _model.reset();
    _input.reset();
    _scroller.reset();
    _categoryPicker.reset();
    _subcategoryPicker.reset();
    _subcategoryArea.reset();
    _searchButton.reset();
    _hintArea.reset();
    _categoryHint.reset();
    _subcategoryHint.reset();
    Sprite::dispose();
}

} // namespace screen::component::faq

/*
 * Joins a filter panel on the left with a result area on the right, both working on the same
 * database file. _initialize checks the model's database and table names before it builds either
 * part; if a check or a constructor fails, the screen stays empty, which is why later methods test
 * _filter and _result. The first start sets a timer that leads to preselect, where the opening
 * intent's parameters become the panel's first filter. From then on the panel's filter and search
 * events drive the result area.
 */
#include "screen/template/TemplateProductSearch.h"

#include "app/KolApp.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "platform/sql/SqlText.h"
#include "screen/component/productsearch/ProductSearchMatrixFilter.h"
#include "screen/component/productsearch/ProductSearchResult.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/theme/VelmoTheme.h"

#include <QString>

#include <cmath>
#include <exception>
#include <iostream>

namespace screen::tmpl {

using component::productsearch::ProductSearchMatrixFilter;
using component::productsearch::ProductSearchResult;
using platform::Value;

namespace {

// Gives NONE for a null text, for text that is not entirely a number and for infinite or NaN
// values: " 12 " yields 12, "12a" yields NONE.
double numberOf(const std::string* text)
{
    if (!text) return TemplateBase::NONE;
    bool ok = false;
    const double value = QString::fromStdString(*text).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : TemplateBase::NONE;
}

// The database path and every table the panel and the result area require,
// each present and a plain name; none when one is missing.
std::optional<std::string> buildableDatabase(const model::tmpl::ModelTemplateProductSearch* model)
{
    if (!model || !model->parameters) return std::nullopt;
    for (const char* table : {"table-products", "table-matrix", "table-translations", "table-tpi-relation"}) {
        // Only the first parameter of each type counts. One that is absent, has no text or is not
        // a plain name rejects the whole template.
        const auto params = model->parameters->getParam(table);
        if (params.empty() || !params.front()->text() || !platform::sql::isPlainName(*params.front()->text()))
            return std::nullopt;
    }
    const auto database = model->parameters->getParam("database");
    if (database.empty() || !database.front()->text()) return std::nullopt;
    const auto* kol = app::KolApp::instance();
    // A path that leads out of the installed catalogue is no database.
    return kol ? kol->resolveRelativeFile(*database.front()->text()) : std::nullopt;
}

} // namespace

TemplateProductSearch::TemplateProductSearch(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width,
                                             double height, double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
    contextMenuBehaviour = navigator::ContextMenu::DISPLAY_ABOVE;
    contextMenuConditional = false;
}

TemplateProductSearch::~TemplateProductSearch() = default;

std::shared_ptr<model::tmpl::ModelTemplateProductSearch> TemplateProductSearch::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::ModelTemplateProductSearch>(_model);
}

// Reads the intent's parameters in order and skips unknown types. A sector "3" with an option "12"
// of chapter "7" gives sector 3 and options {"7": ["12"]}. When a sector, a status or an option's
// chapter occurs twice, the later one wins.
TemplateProductSearch::Preselection
TemplateProductSearch::preselectionOf(const model::base::ModelParameterCollection* parameters)
{
    Preselection p;
    if (!parameters) return p;
    for (const auto& param : parameters->getParams()) {
        if (!param || !param->type) continue;
        if (*param->type == "sector") {
            p.sector = numberOf(param->text());
        } else if (*param->type == "status") {
            // The parameter type "status" is what fills the program field.
            p.program = numberOf(param->text());
        } else if (*param->type == "option") {
            if (!param->attributes || !param->text()) continue;
            const auto chapter = param->attributes->find("chapter");
            if (chapter == param->attributes->end()) continue;
            // The object is made at the first complete option, so without one the options keep
            // their initial value rather than becoming an empty object.
            if (!p.options.is_object()) p.options = Value::object();
            p.options[chapter->second] = Value::array({*param->text()});
        }
    }
    return p;
}

void TemplateProductSearch::_initialize()
{
    auto searchModel = model();
    const auto database = buildableDatabase(searchModel.get());
    if (!database) {
        std::cerr << "Product search: the template names no usable database or tables\n";
        return;
    }
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) return;
    const double left = std::round(320 * scale());
    try {
        // shared_from_this needs a shared_ptr that already owns the template, so this cannot move
        // into the constructor.
        auto self = std::static_pointer_cast<TemplateBase>(shared_from_this());
        auto result = std::make_shared<ProductSearchResult>(self, *database, screenWidth() - left, screenHeight(), scale());
        auto filter = std::make_shared<ProductSearchMatrixFilter>(searchModel, *database, left, screenHeight(), scale());
        // Both parts are built as locals first, so if the second constructor throws, the first is
        // released with its scope and no half-built pair remains.
        _result = result;
        _filter = filter;
    } catch (const std::exception& e) {
        std::cerr << "Product search: " << e.what() << '\n';
        _result.reset();
        _filter.reset();
        return;
    }
    // The result area goes in before the left column, so the column's shadow falls over it.
    _result->setPosition(left, 0);
    addChild(_result);

    _left = shadowedColumn(left, screenHeight(), scale());
    addChild(_left);
    _left->addChild(_filter);

    _filter->addEventListener(ProductSearchMatrixFilter::EVENT_FILTER,
                              platform::makeListener(platform::guarded(*this, [this](platform::Event& e) {
                                  const Value* data = e.dataAs<Value>();
                                  // An event without data searches with a null Value. The test of
                                  // _result covers an event that arrives after dispose has emptied
                                  // it.
                                  if (_result) _result->search(ProductSearchResult::SEARCH_TYPE_FILTER, data ? *data : Value());
                              })));
    _filter->addEventListener(ProductSearchMatrixFilter::EVENT_SEARCH,
                              platform::makeListener(platform::guarded(*this, [this](platform::Event& e) {
                                  const Value* data = e.dataAs<Value>();
                                  if (_result) _result->search(ProductSearchResult::SEARCH_TYPE_KEYWORD, data ? *data : Value());
                              })));
}

void TemplateProductSearch::start()
{
    // Only the first start preselects, and only if _initialize built the panel, so a later start
    // does not overwrite what the user has chosen.
    if (_isStartable() && _isFirstStart() && _filter) {
        auto life = lifeline();
        _preselectTimer = platform::Scheduler::current().setTimeout(PRESELECTION_DELAY_MS, [this, life] {
            // The timer can fire after the template is gone, so life is captured by value and
            // asked before any member is touched.
            if (!life.alive()) return;
            // The timer has fired, so its id is dropped and dispose will not try to cancel it.
            _preselectTimer.reset();
            preselect();
        });
    }
    TemplateBase::start();
}

void TemplateProductSearch::preselect()
{
    if (!_filter) return;
    // The parameters are read here and not in the constructor because the factory assigns them
    // only after construction. Null gives an empty preselection.
    const Preselection p = preselectionOf(parameters.get());
    try {
        _filter->setFilter(p.sector, p.program, p.options, true);
        return;
    } catch (const std::exception& e) {
        std::cerr << "Product search preselection: " << e.what() << '\n';
    }
    // Tested again in case the failed call led to this template being disposed.
    if (!_filter) return;
    try {
        // Falls back to the panel's default arguments when the intent's values were refused. A
        // second failure is only logged, so nothing is thrown into the timer callback.
        _filter->setFilter();
    } catch (const std::exception& e) {
        std::cerr << "Product search sector choice: " << e.what() << '\n';
    }
}

void TemplateProductSearch::dispose()
{
    // A timer still pending is cancelled, but only while a scheduler exists, since the template
    // may be disposed after it.
    if (_preselectTimer && platform::Scheduler::hasCurrent()) platform::Scheduler::current().cancel(*_preselectTimer);
    _preselectTimer.reset();
    // The panel goes before the result area that its events feed. Both are null after a failed
    // start or an earlier dispose, hence the tests.
    if (_filter) _filter->dispose();
    _filter.reset();
    if (_result) _result->dispose();
    _result.reset();
    _left.reset();
    TemplateBase::dispose();
}

} // namespace screen::tmpl

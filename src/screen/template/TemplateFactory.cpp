/*
 * Resolves an intent, a file URL or a parsed model to a template by handing the request down:
 * getByIntent to getByUrl, that to getByModel, which walks the row table. The market template
 * branches off before a file is read, as it needs no model. The table and the market constructor
 * are process-wide state which the setters change in place, so a replacement applies to all later
 * requests. Exceptions derived from std::exception are written to the error stream and become
 * null.
 */
#include "screen/template/TemplateFactory.h"

#include "model/ModelParser.h"
#include "model/base/ModelIntent.h"
#include "model/template/ModelTemplatePlaceholders.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "model/template/ModelTemplateTolvo.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "model/template/slider/ModelTemplateSlider.h"
#include "screen/Intent.h"
#include "screen/template/TemplateBase.h"
#include "screen/template/content/TemplateContent.h"
#include "screen/template/market/TemplateMarket.h"
#include "screen/template/slider/TemplateSlide.h"
#include "screen/template/slider/TemplateSlider.h"
#include "screen/template/TemplateFaq.h"
#include "screen/template/TemplatePlaceholders.h"
#include "screen/template/TemplateProductSearch.h"
#include "screen/template/tolvo/TemplateTolvo.h"

#include <exception>
#include <iostream>
#include <stdexcept>

namespace screen::tmpl {

namespace {

// The test is a dynamic_cast, so it would also accept a class derived from M; such a class would
// need its own row ahead of this one. Without a construct argument the row holds an empty
// function, which getByModel answers with null.
template <class M>
TemplateFactory::Row row(const char* name, TemplateFactory::Constructor construct = {})
{
    return {name, [](const model::tmpl::ModelTemplateBase& m) { return dynamic_cast<const M*>(&m) != nullptr; },
            std::move(construct)};
}

// The template of a row whose constructor takes the model's own class.
template <class T, class M>
TemplateFactory::Constructor make()
{
    return [](const TemplateFactory::Model& m) -> std::shared_ptr<TemplateBase> {
        // The cast shares ownership with the factory's pointer. It does not yield null when
        // getByModel calls it, because the row's test has accepted the same class M before.
        return std::make_shared<T>(std::dynamic_pointer_cast<M>(m));
    };
}

// The template of a row whose constructor takes the model as the factory has it.
template <class T>
TemplateFactory::Constructor make()
{
    return [](const TemplateFactory::Model& m) -> std::shared_ptr<TemplateBase> { return std::make_shared<T>(m); };
}

TemplateFactory::MarketConstructor& market()
{
    // A static inside the function is created at the first call, so it is ready even if another
    // file's static initialisation asks for it.
    static TemplateFactory::MarketConstructor construct = [] { return std::make_shared<TemplateMarket>(); };
    return construct;
}

// A null e leaves out the detail; otherwise the exception's text follows after a colon.
void report(const char* what, const std::exception* e)
{
    std::cerr << "No template: " << what << (e ? std::string(": ") + e->what() : std::string()) << '\n';
}

} // namespace

std::vector<TemplateFactory::Row>& TemplateFactory::table()
{
    using namespace model::tmpl;
    // Built once and handed out by reference, which is how setConstructor can edit it. The rows
    // for order tracking, availability check and notepad do hold constructors, but these throw,
    // and getByModel turns that into null.
    static std::vector<Row> rows{
        row<model::tmpl::content::ModelTemplateContent>(
            "ModelTemplateContent", make<content::TemplateContent, model::tmpl::content::ModelTemplateContent>()),
        row<model::tmpl::slider::ModelTemplateSlider>(
            "ModelTemplateSlider", make<slider::TemplateSlider, model::tmpl::slider::ModelTemplateSlider>()),
        row<ModelTemplateProductSearch>("ModelTemplateProductSearch", make<TemplateProductSearch>()),
        row<ModelTemplateOrderTracking>("ModelTemplateOrderTracking", make<TemplateOrderTracking>()),
        row<ModelTemplateAvailabilityCheck>("ModelTemplateAvailabilityCheck", make<TemplateProductAvailability>()),
        row<ModelTemplateTolvo>("ModelTemplateTolvo", make<tolvo::TemplateTolvo, ModelTemplateTolvo>()),
        row<model::tmpl::faq::ModelTemplateFaq>("ModelTemplateFaq", make<TemplateFaq>()),
        row<ModelTemplateNotepad>("ModelTemplateNotepad", make<TemplateNotepad>()),
        row<model::tmpl::slider::ModelTemplateSliderSlide>(
            "ModelTemplateSliderSlide", make<slider::TemplateSlide, model::tmpl::slider::ModelTemplateSliderSlide>()),
    };
    return rows;
}

TemplateFactory::Constructor TemplateFactory::setConstructor(std::string_view rowName, Constructor construct)
{
    for (auto& r : table()) {
        if (r.name != rowName) continue;
        // The old constructor is moved out before the new one is stored, so the caller can restore
        // it with a second call. Passing an empty function switches the row off.
        Constructor previous = std::move(r.construct);
        r.construct = std::move(construct);
        return previous;
    }
    throw std::invalid_argument("No template factory row " + std::string(rowName));
}

TemplateFactory::MarketConstructor TemplateFactory::setMarketConstructor(MarketConstructor construct)
{
    // The stored function is in an unspecified state after this move, so the assignment below must
    // follow before anyone calls it.
    MarketConstructor previous = std::move(market());
    market() = std::move(construct);
    return previous;
}

std::shared_ptr<TemplateBase> TemplateFactory::getByIntent(const Intent& intent)
{
    const auto& m = intent.model();
    if (!m) return nullptr;
    std::shared_ptr<TemplateBase> result;
    if (m->type && *m->type == "market-selection") {
        // Works on a copy, so a constructor that replaces the market constructor while running
        // does not destroy the function being executed.
        const MarketConstructor construct = market();
        if (!construct) return nullptr;
        try {
            result = construct();
        } catch (const std::exception& e) {
            report("the market template failed", &e);
            return nullptr;
        }
    } else {
        if (!m->source) return nullptr;
        result = getByUrl(*m->source);
    }
    // Set only after construction, so a template's constructor still sees null parameters and must
    // leave reading them to a later step.
    if (result) result->parameters = m->parameters;
    return result;
}

std::shared_ptr<TemplateBase> TemplateFactory::getByUrl(std::string_view url)
{
    std::shared_ptr<model::base::ModelFile> file;
    try {
        file = model::ModelParser::parseUrl(url);
    } catch (const std::exception& e) {
        report("the file did not read", &e);
        return nullptr;
    }
    // A file that parses to something other than a template model becomes null in the cast, and
    // getByModel answers null for it without a report.
    return getByModel(std::dynamic_pointer_cast<model::tmpl::ModelTemplateBase>(file));
}

std::shared_ptr<TemplateBase> TemplateFactory::getByModel(const Model& model)
{
    if (!model) return nullptr;
    for (const auto& r : table()) {
        if (!r.matches(*model)) continue;
        // Each model class derives directly from the base: one row at most.
        const Constructor construct = r.construct;
        // An empty constructor ends the search here; later rows are not tried. The same holds when
        // the constructor throws.
        if (!construct) return nullptr;
        try {
            return construct(model);
        } catch (const std::exception& e) {
            report("the template failed to build", &e);
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace screen::tmpl

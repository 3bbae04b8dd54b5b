#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model::tmpl {
class ModelTemplateBase;
}

namespace screen {
class Intent;
}

namespace screen::tmpl {

class TemplateBase;

// Turns a request into a template. Nothing is cached: every "template"
// intent reads and parses its file again, so two intents for one file give
// two independent templates. No template (null) is the only failure answer:
// errors while reading, parsing or constructing end here.
//
// The template classes are found through one ordered table of rows, each a
// test of the model's class and the constructor of its template; the first
// row whose test accepts the model makes the template. A row without a
// constructor answers no template: the placeholders (order tracking,
// availability check, notepad) and the templates not built into the app.
class TemplateFactory final {
public:
    TemplateFactory() = delete;

    using Model = std::shared_ptr<model::tmpl::ModelTemplateBase>;
    using Constructor = std::function<std::shared_ptr<TemplateBase>(const Model&)>;
    using MarketConstructor = std::function<std::shared_ptr<TemplateBase>()>;

    struct Row {
        // The model class's name, which names the row ("ModelTemplateContent").
        std::string name;
        std::function<bool(const model::tmpl::ModelTemplateBase&)> matches;
        Constructor construct;
    };

    // The rows in the order they are tested: content, slide show, product
    // search, order tracking, availability check, loyalty, FAQ, notepad,
    // single slide.
    static std::vector<Row>& table();
    // Replaces the constructor of the named row and answers the one it held
    // (std::invalid_argument for a name that is no row).
    static Constructor setConstructor(std::string_view rowName, Constructor construct);
    // The market template's constructor (made without a model or sizes),
    // TemplateMarket unless replaced; unset, "market-selection" yields no
    // template. Answers the previous one.
    static MarketConstructor setMarketConstructor(MarketConstructor construct);

    // "market-selection": the market template; any other type: getByUrl of
    // the source. A template gets the intent model's parameter collection.
    static std::shared_ptr<TemplateBase> getByIntent(const Intent& intent);
    // Parses the file at a file URL anew and builds its template.
    static std::shared_ptr<TemplateBase> getByUrl(std::string_view url);
    // The template of the first row that accepts the model, made with the
    // model alone.
    static std::shared_ptr<TemplateBase> getByModel(const Model& model);
};

} // namespace screen::tmpl

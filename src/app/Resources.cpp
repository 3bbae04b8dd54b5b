/*
 * Answers text lookups by walking layered maps, the built-in tables per language and one table of
 * catalogue texts, and keeps images and links beside them. The built-in tables are filled on
 * construction and again by clear(), so lookups work before a model is applied. Applying a model
 * clears first and then fills, so nothing of the former one stays. After dispose() a lookup falls
 * through to the key or none until clear() or applyFromModel() rebuilds the tables.
 */
#include "app/Resources.h"

#include "app/BuiltinTexts.h"
#include "model/resources/ModelResources.h"

namespace app {

namespace {

// The text of a key in one language's built-in table, or nullptr.
const std::string* find(const std::map<std::string, Resources::Texts, std::less<>>& table, std::string_view language,
                        std::string_view key)
{
    auto lang = table.find(language);
    if (lang == table.end()) return nullptr;
    auto text = lang->second.find(key);
    return text == lang->second.end() ? nullptr : &text->second;
}

} // namespace

Resources::Resources(LanguageSource currentLanguage) : _currentLanguage(std::move(currentLanguage))
{
    buildDefaults();
}

void Resources::buildDefaults()
{
    for (const BuiltinLanguage& language : builtinTexts()) {
        Texts& texts = _defaultTranslations[language.code];
        for (const BuiltinText& t : language.texts) texts.emplace(t.key, t.text);
    }
    // Completion: every language answers every English key.
    const Texts english = _defaultTranslations[DEFAULT_LANGUAGE];
    for (auto& [code, texts] : _defaultTranslations) {
        // emplace leaves an existing key untouched, so the language keeps its own texts and only
        // the gaps take the English one.
        for (const auto& [key, text] : english) texts.emplace(key, text);
    }
}

void Resources::applyFromModel(std::shared_ptr<const model::resources::ModelResources> model)
{
    // The parameter holds its own reference, so a model that is already the applied one survives
    // this clear().
    clear();
    _model = std::move(model);
    if (!_model) return;
    if (_model->translations) addTranslations(_model->translations->named());
    // An image without a type is under no name and so never looked up.
    if (_model->images) _images = _model->images->named();
}

void Resources::addTranslations(const Texts& translations)
{
    for (const auto& [key, text] : translations) _translations.insert_or_assign(key, text);
}

std::optional<std::string> Resources::getTranslation(std::string_view key, bool nullIfMissing,
                                                     const std::optional<std::string>& language) const
{
    if (language) {
        // The completed tables answer every English key here, so a known language that was asked
        // for wins over the catalogue's text even where its entry is only the English filler.
        if (const std::string* text = find(_defaultTranslations, *language, key)) return *text;
    }
    if (auto it = _translations.find(key); it != _translations.end()) return it->second;
    if (_currentLanguage) {
        if (const std::string* text = find(_defaultTranslations, _currentLanguage(), key)) return *text;
    }
    // Matters for a language without a built-in table, or when there is no language source; the
    // completed tables have already answered the rest.
    if (const std::string* text = find(_defaultTranslations, DEFAULT_LANGUAGE, key)) return *text;
    if (nullIfMissing) return std::nullopt;
    return std::string(key);
}

void Resources::addLinks(const Links& links)
{
    for (const auto& [type, target] : links) _links.insert_or_assign(type, target);
}

std::optional<std::string> Resources::getLink(std::string_view type) const
{
    auto it = _links.find(type);
    if (it == _links.end()) return std::nullopt;
    return it->second;
}

void Resources::addImages(const Images& images)
{
    for (const auto& [type, image] : images) {
        if (!type.empty() && image) _images.insert_or_assign(type, image);
    }
}

std::shared_ptr<model::base::ModelImage> Resources::getImage(std::string_view type) const
{
    auto it = _images.find(type);
    return it == _images.end() ? nullptr : it->second;
}

void Resources::clear()
{
    dispose();
    buildDefaults();
}

void Resources::dispose()
{
    _defaultTranslations.clear();
    _translations.clear();
    _images.clear();
    _links.clear();
    _model.reset();
}

} // namespace app

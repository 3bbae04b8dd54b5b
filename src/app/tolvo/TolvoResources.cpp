/*
 * Serves loyalty texts from one merged table that starts as a copy of the German or English
 * built-in texts and takes later texts over them. Settings and links sit in two further tables of
 * raw values that share one merge and one lookup helper. The built-in table is chosen at
 * construction and kept as a pointer, from which clear() restores the starting texts. A later
 * change of the app's language therefore does not reach an existing object.
 */
#include "app/tolvo/TolvoResources.h"

#include "app/KolApp.h"

namespace app::tolvo {

namespace {

std::string appLanguage()
{
    // While no app object exists the system language decides, so the texts can be built at that
    // point too.
    if (auto* kol = app::KolApp::instance()) return kol->getLanguage();
    return app::KolApp::getAlpha3SystemLanguage();
}

} // namespace

const TolvoResources::Texts& TolvoResources::builtinTexts(std::string_view language)
{
    // Both tables are static, so the pointer kept in _builtin stays valid after the call. They
    // must hold the same keys: nothing falls back from one language to the other, and a key added
    // to one alone would come back as the bare key in the other.
    static const Texts german = {
        {"button-label-application-restart", "App neu starten"},
        {"button-label-ok", "OK"},
        {"button-label-proceed", "Fortfahren"},
        {"button-label-try-again", "Wiederholen"},
        {"interface-error-communication", "Server-Kommunikations-Fehler"},
        {"interface-error-markets", "Marktliste konnte nicht geladen werden"},
        {"interface-error-resources", "Markt-Spezifische Daten konnten nicht geladen werden"},
        {"interface-error-timeout", "Bitte prüfen Sie Ihre Internet-Verbindung und versuchen Sie es erneut"},
        {"interface-error-unavailable",
         "Der VELMO Server ist vorübergehend nicht erreichbar.\nBitte versuchen Sie es später noch einmal"},
        {"interface-error-unknown",
         "Ein unerwarteter Fehler ist aufgetreten!\nBitte kontaktieren Sie den VELMO TOLVO Support"},
        {"interface-loading-general", "Bitte warten"},
        {"interface-loading-markets", "Lade verfügbare Märkte"},
        {"interface-loading-resources", "Lade Markt-Spezifische Daten"},
        {"interface-error-code-fallback", "Anfrage konnte nicht verarbeitet werden"},
    };
    static const Texts english = {
        {"button-label-application-restart", "Restart App"},
        {"button-label-ok", "OK"},
        {"button-label-proceed", "Proceed"},
        {"button-label-try-again", "Try again"},
        {"interface-error-communication", "Server communication error"},
        {"interface-error-markets", "Markets could not be loaded"},
        {"interface-error-resources", "Market specific resources could not be loaded"},
        {"interface-error-timeout", "Please check your internet connection and try again"},
        {"interface-error-unavailable", "The VELMO Server is temporary unavailable.\nPlease try again later"},
        {"interface-error-unknown", "An unexpected error ocurred!\nPlease contact the VELMO TOLVO Support"},
        {"interface-loading-general", "Please wait"},
        {"interface-loading-markets", "Loading available markets"},
        {"interface-loading-resources", "Loading market specific resources"},
        {"interface-error-code-fallback", "Request could not be processed"},
    };
    // The match is exact, so "de" or "DEU" gets the English texts.
    return language == "deu" ? german : english;
}

// _builtin is declared before _translations and so is set first; with the members swapped, the
// copy would read through an unset pointer.
TolvoResources::TolvoResources(std::optional<std::string> language)
    : _builtin(&builtinTexts(language ? *language : appLanguage())), _translations(*_builtin)
{
}

void TolvoResources::addTranslations(const platform::Value& object)
{
    if (!object.is_object()) return;
    for (const auto& [key, value] : object.items()) {
        // A null or a number leaves the present text alone: "button-label-ok" with null still
        // reads "OK".
        if (value.is_string()) _translations.insert_or_assign(key, value.get<std::string>());
    }
}

void TolvoResources::addTranslations(const Texts& texts)
{
    for (const auto& [key, text] : texts) _translations.insert_or_assign(key, text);
}

std::optional<std::string> TolvoResources::getTranslation(std::string_view key, bool silent) const
{
    auto it = _translations.find(key);
    if (it != _translations.end()) return it->second;
    if (silent) return std::nullopt;
    return std::string(key);
}

void TolvoResources::merge(Values& table, const platform::Value& object)
{
    if (!object.is_object()) return;
    // Values of every kind are taken here, unlike in addTranslations(), so a stored null later
    // reads just like a missing key.
    for (const auto& [key, value] : object.items()) table.insert_or_assign(key, value);
}

platform::Value TolvoResources::lookup(const Values& table, std::string_view key)
{
    auto it = table.find(key);
    return it == table.end() ? platform::Value() : it->second;
}

void TolvoResources::addConfigs(const platform::Value& object) { merge(_configs, object); }
platform::Value TolvoResources::getConfig(std::string_view key) const { return lookup(_configs, key); }
void TolvoResources::addLinks(const platform::Value& object) { merge(_links, object); }
platform::Value TolvoResources::getLink(std::string_view key) const { return lookup(_links, key); }

void TolvoResources::clear()
{
    // Assigning the whole table both removes added keys and brings replaced texts back.
    _translations = *_builtin;
    _configs.clear();
    _links.clear();
}

void TolvoResources::dispose()
{
    // The built-in texts go from the merged table too, but _builtin still points at them, so a
    // later clear() would fill it again.
    _translations.clear();
    _configs.clear();
    _links.clear();
}

} // namespace app::tolvo

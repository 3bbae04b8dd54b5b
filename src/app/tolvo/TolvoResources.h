#pragma once

#include "platform/core/Value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app::tolvo {

// The loyalty texts, and two tables of settings and links that nothing fills
// here: the built-in texts of the requests in German or English, with the
// loyalty template's translations merged over them.
class TolvoResources final {
public:
    using Texts = std::map<std::string, std::string, std::less<>>;

    // The built-in texts in German when the language (by default the app's,
    // KolApp::getLanguage) is "deu", in English for every other one.
    explicit TolvoResources(std::optional<std::string> language = std::nullopt);

    // The built-in texts of a language, as above.
    static const Texts& builtinTexts(std::string_view language);

    // Every member replaces a text of the same key; a member that is not a
    // text is skipped.
    void addTranslations(const platform::Value& object);
    void addTranslations(const Texts& texts);
    // The text under the key; else null when silent, else the key itself.
    std::optional<std::string> getTranslation(std::string_view key, bool silent = false) const;

    void addConfigs(const platform::Value& object);
    // Null for a missing key.
    platform::Value getConfig(std::string_view key) const;
    void addLinks(const platform::Value& object);
    platform::Value getLink(std::string_view key) const;

    // The built-in texts only, the other tables empty.
    void clear();
    // Drops the three tables; lookups answer as for a missing key.
    void dispose();

private:
    using Values = std::map<std::string, platform::Value, std::less<>>;
    static void merge(Values& table, const platform::Value& object);
    static platform::Value lookup(const Values& table, std::string_view key);

    const Texts* _builtin;
    Texts _translations;
    Values _configs;
    Values _links;
};

} // namespace app::tolvo

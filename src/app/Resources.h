#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace model::base {
class ModelImage;
}
namespace model::resources {
class ModelResources;
}

namespace app {

// The app-wide texts by key, from two sources: the built-in texts of the
// market screen, the catalogue dialogs, the start-up error dialog and the
// common buttons in 18 languages (they speak before any catalogue is
// installed), and the installed catalogue's translations, which carry every
// other app-wide key. It also keeps the applied resources model, whose
// navigation feeds the screen navigator.
//
// A lookup (getTranslation) tries in turn:
//   1. the built-in texts of the language asked for, when one is given;
//   2. the catalogue's translations;
//   3. the built-in texts of the current language (asked anew every time);
//   4. the built-in English texts;
//   5. the key itself, or none when the caller asks for that.
// A key that is present ends the search, whatever its text, an empty text
// included. Keys are compared exactly; texts come back exactly as stored.
class Resources final {
public:
    static constexpr const char* DEFAULT_LANGUAGE = "eng";

    using Texts = std::map<std::string, std::string, std::less<>>;
    using Images = std::map<std::string, std::shared_ptr<model::base::ModelImage>, std::less<>>;
    using Links = std::map<std::string, std::string, std::less<>>;
    // The current language as a three-letter code: the installed
    // catalogue's, else the device's.
    using LanguageSource = std::function<std::string()>;

    // Without a language source step 3 is skipped.
    explicit Resources(LanguageSource currentLanguage = {});

    // The resources model applied last; none before and after clear().
    const std::shared_ptr<const model::resources::ModelResources>& model() const { return _model; }

    // Replaces everything with a parsed resources file: keeps the model,
    // takes its translations and the images of its image table (the records
    // are shared, not copied). Links are not taken. None clears everything.
    void applyFromModel(std::shared_ptr<const model::resources::ModelResources> model);
    // Enters every translation; an existing key takes the new text.
    void addTranslations(const Texts& translations);
    std::optional<std::string> getTranslation(std::string_view key, bool nullIfMissing = false,
                                              const std::optional<std::string>& language = std::nullopt) const;

    // Enters every link target; an existing type takes the new one.
    void addLinks(const Links& links);
    std::optional<std::string> getLink(std::string_view type) const;
    // Enters every image under its type, skipping an empty type or no image;
    // a later entry of a type replaces an earlier one.
    void addImages(const Images& images);
    std::shared_ptr<model::base::ModelImage> getImage(std::string_view type) const;

    // Drops everything and rebuilds the built-in texts.
    void clear();
    // Drops everything, the built-in texts included.
    void dispose();

private:
    void buildDefaults();

    std::map<std::string, Texts, std::less<>> _defaultTranslations;
    Texts _translations;
    Images _images;
    Links _links;
    std::shared_ptr<const model::resources::ModelResources> _model;
    LanguageSource _currentLanguage;
};

} // namespace app

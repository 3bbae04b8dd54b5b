#pragma once

#include "model/build/BuildLanguage.h"
#include "model/build/BuildTypes.h"

#include <string_view>

namespace model::build {

// One market of the catalogue offer with the languages its catalogue exists in.
class BuildMarket final {
public:
    static constexpr const char* IMAGE_FLAG = "flag";

    // The market the service names as its default.
    bool isDefault = false;
    Text code;
    Text name;
    // "flag" is the market's flag picture.
    ImageTable images;
    // In reply order; the requests add only valid languages.
    std::optional<std::vector<std::shared_ptr<BuildLanguage>>> languages;

    // The image of type "flag", or nullptr.
    std::shared_ptr<base::ModelImage> getFlag() const { return findImage(images, IMAGE_FLAG); }
    bool hasLanguage(std::string_view code) const { return getLanguage(code) != nullptr; }
    // The first language with the code, or nullptr.
    std::shared_ptr<BuildLanguage> getLanguage(std::string_view code) const;
    // Code and name set and at least one language.
    bool isValid() const;
};

} // namespace model::build

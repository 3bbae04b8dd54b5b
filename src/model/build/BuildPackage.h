#pragma once

#include "model/build/BuildPackageFlag.h"
#include "model/build/BuildTypes.h"

#include <string_view>

namespace model::build {

// One content package of the offer for a market and language.
class BuildPackage final {
public:
    static constexpr const char* CODE_BASE_INSTALLATION = "base-installation";
    static constexpr const char* STATE_ANCHORED = "anchored";
    static constexpr const char* IMAGE_ICON = "icon";

    // Package code; "base-installation" is the catalogue's base.
    Text code;
    Text name;
    // Only "anchored" packages are offered.
    Text state;
    // "icon" is the package's icon.
    ImageTable images;
    // The variants in reply order.
    std::optional<std::vector<std::shared_ptr<BuildPackageFlag>>> flags;
    // A bundle: its variants carry the hashes of the packages it includes.
    bool isVirtual = false;

    // The image of type "icon", or nullptr.
    std::shared_ptr<base::ModelImage> getIcon() const { return findImage(images, IMAGE_ICON); }
    // The first variant whose `selected` is true, or nullptr.
    std::shared_ptr<BuildPackageFlag> getSelectedFlag() const;
    bool hasFlag(std::string_view code) const { return getFlag(code) != nullptr; }
    // The first variant with the code, or nullptr.
    std::shared_ptr<BuildPackageFlag> getFlag(std::string_view code) const;
    // The first variant holding the hash, or nullptr.
    std::shared_ptr<BuildPackageFlag> getFlagByHash(std::string_view hash) const;
    bool hasFlagHash(std::string_view hash) const { return getFlagByHash(hash) != nullptr; }
    // Code and name set, state "anchored", at least one variant and at
    // least one of them selected.
    bool isValid() const;
};

} // namespace model::build

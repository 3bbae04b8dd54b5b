/*
 * Checks an installation's arguments and decides, by comparing the app's current build with the
 * requested pair, whether installed hashes can be reported.
 */
#include "task/kol/InstalledPackages.h"

#include "app/KolApp.h"

#include <stdexcept>

namespace task::kol {

void checkInstallationArguments(const std::optional<std::string>& market, const std::optional<std::string>& language,
                                const std::optional<std::vector<std::string>>& packagesSelected)
{
    if (!market || !language) throw std::invalid_argument("Parameter market and language cannot be null");
    if (!packagesSelected || packagesSelected->empty())
        throw std::invalid_argument("Parameter packagesSelected cannot be empty");
}

std::optional<std::vector<std::string>> installedPackages(const std::string& market, const std::string& language)
{
    auto* kol = app::KolApp::instance();
    if (!kol || !kol->build()) return std::nullopt;
    const auto& build = *kol->build();
    // Both values must match: with market "a" and language "x" installed, a request for "a" and
    // "y" gets nullopt, just as an invalid build does.
    if (!build.isValid() || build.market != market || build.language != language) return std::nullopt;
    return build.packages;
}

} // namespace task::kol

#include "task/kol/InstalledPackages.h"

#include "app/KolApp.h"

namespace task::kol {

std::optional<std::vector<std::string>> installedPackages(const std::string& market, const std::string& language)
{
    auto* kol = app::KolApp::instance();
    if (!kol || !kol->build()) return std::nullopt;
    const auto& build = *kol->build();
    if (!build.isValid() || build.market != market || build.language != language) return std::nullopt;
    return build.packages;
}

} // namespace task::kol

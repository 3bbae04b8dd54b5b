#pragma once

#include <optional>
#include <string>
#include <vector>

namespace task::kol {

// The arguments of an installation (the file-operation request and the
// installer take the same): std::invalid_argument "Parameter market and
// language cannot be null" or "Parameter packagesSelected cannot be empty".
void checkInstallationArguments(const std::optional<std::string>& market, const std::optional<std::string>& language,
                                const std::optional<std::vector<std::string>>& packagesSelected);

// The installed catalogue's package hashes when it is valid and of that
// market and language (then a request is about an update of it); none
// otherwise, also when there is no app object.
std::optional<std::vector<std::string>> installedPackages(const std::string& market, const std::string& language);

} // namespace task::kol

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace task::kol {

// The installed catalogue's package hashes when it is valid and of that
// market and language (then a request is about an update of it); none
// otherwise, also when there is no app object.
std::optional<std::vector<std::string>> installedPackages(const std::string& market, const std::string& language);

} // namespace task::kol

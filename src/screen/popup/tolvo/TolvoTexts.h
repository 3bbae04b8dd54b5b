#pragma once

#include <optional>
#include <string>

namespace screen::popup::tolvo {

// The loyalty programme's language (Tolvo::language), which every text
// format of the loyalty screens is made for; none without the programme.
std::optional<std::string> tolvoLanguage();

// A loyalty text (TolvoResources), looked up silently; the key itself where
// neither the template file nor the built-in texts hold it.
std::string tolvoText(const std::string& key);

} // namespace screen::popup::tolvo

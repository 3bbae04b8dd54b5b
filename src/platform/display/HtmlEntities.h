#pragma once

#include <optional>
#include <string_view>

namespace platform::display {

// The character a named character reference stands for ("auml" -> U+00E4),
// or none for a name that is not one. Names are case-sensitive ("Auml" and
// "auml" differ) and given without "&" and ";". The table is fixed: the
// named entities of HTML 4 (Latin-1, symbols and Greek, the special
// characters) and "apos".
std::optional<char32_t> htmlNamedEntity(std::string_view name);

} // namespace platform::display

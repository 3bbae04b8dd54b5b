#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::sql {

// UTF-8 text case-folded as QString::fromUtf8(text).toCaseFolded().toUtf8()
// gives it (an invalid byte becomes U+FFFD, a leading byte order mark is
// dropped), without going through UTF-16. Appended to `out`.
void appendCaseFolded(std::string_view text, std::string& out);

std::string caseFolded(std::string_view text);

// Occurrences of `needle` in `haystack`, left to right and without overlap;
// none of an empty needle. Over folded UTF-8 this counts as the same search
// over the folded QStrings would: matches of well-formed text lie on code
// point boundaries in either form.
std::size_t countOccurrences(std::string_view haystack, std::string_view needle);

} // namespace platform::sql

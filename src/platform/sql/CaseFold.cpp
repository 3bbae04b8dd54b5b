/*
 * Builds one shared table from Qt's folding and a sorted reverse list of it, so that both a
 * folding and its preimages are quick to look up.
 */
#include "platform/sql/CaseFold.h"

#include <algorithm>

namespace platform::sql::detail {

const CaseFold& CaseFold::instance()
{
    static const CaseFold fold;
    return fold;
}

CaseFold::CaseFold()
{
    _byFolding.reserve(tableSize);
    for (char32_t c = 0; c < tableSize; ++c) {
        // Folding never leaves the Basic Multilingual Plane for these.
        const char32_t folded = QChar::toCaseFolded(c);
        _table[c] = static_cast<char16_t>(folded);
        _byFolding.emplace_back(folded, c);
    }
    std::sort(_byFolding.begin(), _byFolding.end());
}

std::span<const CaseFold::Preimage> CaseFold::smallPreimages(char32_t folded) const
{
    // Compares only the folded half, so the key's 0 plays no part: U'k' gives K and then k, and a
    // value nothing here folds to gives an empty span.
    const auto range = std::equal_range(_byFolding.begin(), _byFolding.end(), Preimage(folded, 0),
                                        [](const Preimage& a, const Preimage& b) { return a.first < b.first; });
    return {range.first, range.second};
}

} // namespace platform::sql::detail

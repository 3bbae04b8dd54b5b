#pragma once

#include <QChar>

#include <array>
#include <span>
#include <utility>
#include <vector>

namespace platform::sql::detail {

// Simple (one-to-one) Unicode case folding, the same as QChar::toCaseFolded
// and QString::toCaseFolded, with the code points of one and two UTF-8 bytes
// (ASCII, Latin-1, Latin Extended-A/B, IPA, Greek, Cyrillic, Armenian,
// Hebrew, Arabic...) looked up in a table of our own; all others ask Qt.
class CaseFold {
public:
    // Every code point below this is in the table.
    static constexpr char32_t tableSize = 0x800;

    // The one table of the process, built on first use from Qt's folding.
    static const CaseFold& instance();

    char32_t operator()(char32_t c) const { return c < tableSize ? _table[c] : QChar::toCaseFolded(c); }
    // The folding of a code point below tableSize.
    char32_t small(char32_t c) const { return _table[c]; }

    // (folded, code point) for the code points below tableSize that fold to
    // `folded`, in ascending order of code point.
    using Preimage = std::pair<char32_t, char32_t>;
    std::span<const Preimage> smallPreimages(char32_t folded) const;

private:
    CaseFold();

    std::array<char16_t, tableSize> _table{};
    // (folding, code point) for every code point below tableSize, sorted.
    std::vector<Preimage> _byFolding;
};

} // namespace platform::sql::detail

#pragma once

#include "platform/sql/LiteralSearch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::sql::detail {

class CaseFold;

// A LIKE pattern parsed and case-folded once, then matched against any number
// of texts straight over their UTF-8 bytes, without copying them.
//
// "%" matches any run of characters, "_" exactly one character (code point),
// and with an escape character the escape makes the next character literal;
// an escape at the very end of the pattern matches nothing. Both sides are
// read as QString::fromUtf8 reads them (a byte that is not well-formed UTF-8
// is one U+FFFD, a byte order mark at the start is dropped) and compared
// after simple case folding (CaseFold), so "Ü" matches "ü" and "ẞ" matches
// "ß", but "ß" does not match "SS".
class LikePattern {
public:
    LikePattern(std::string_view pattern, std::optional<char32_t> escape);

    const std::optional<char32_t>& escape() const { return _escape; }
    bool matches(std::string_view text) const;

private:
    struct Token {
        enum Kind : std::uint8_t { Literal, One, Any } kind;
        // For a literal after "%": its entry in _searches, or noSearch.
        std::uint8_t search = noSearch;
        // A literal's folded code point.
        char32_t ch = 0;
    };
    static constexpr std::uint8_t noSearch = 0xFF;

    // Distinct literals after "%" that get a LiteralSearch; the others are
    // searched for one code point at a time.
    static constexpr std::size_t maxSearches = 16;

    void addLiteral(char32_t ch);
    const unsigned char* seek(std::size_t p, const unsigned char* t, const unsigned char* end) const;

    const CaseFold* _fold;
    std::vector<Token> _tokens;
    std::vector<LiteralSearch> _searches;
    std::optional<char32_t> _escape;
    bool _matchesNothing = false;
};

} // namespace platform::sql::detail

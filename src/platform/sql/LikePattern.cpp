/*
 * Turns a LIKE pattern into folded tokens once, then walks them along a text's UTF-8 bytes with a
 * single point to fall back to. The constructor also gives literals that follow "%" a byte search,
 * shared between equal pairs of literal and successor. matches() goes through seek() each time a
 * "%" is met or extended, to jump to the next place where the following token may begin.
 */
#include "platform/sql/LikePattern.h"

#include "platform/sql/CaseFold.h"
#include "platform/sql/Utf8Decode.h"

#include <algorithm>

namespace platform::sql::detail {

namespace {

const unsigned char* bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

LikePattern::LikePattern(std::string_view pattern, std::optional<char32_t> escape)
    : _fold(&CaseFold::instance()), _escape(escape)
{
    const unsigned char* end = bytes(pattern) + pattern.size();
    const unsigned char* s = skipByteOrderMark(bytes(pattern), end);
    _tokens.reserve(pattern.size());
    while (s < end) {
        CodePoint c = decodeUtf8(s, end);
        s += c.length;
        // Tested before the wildcards and without folding, so an escaped "%" or "_", or the escape
        // itself, becomes a plain literal.
        if (escape && c.value == *escape) {
            if (s == end) {
                _matchesNothing = true;
                break;
            }
            c = decodeUtf8(s, end);
            s += c.length;
            addLiteral(c.value);
        } else if (c.value == U'%') {
            // A run such as "%%" becomes one token, so the token after an Any is never another
            // Any; matches() and seek() rely on this.
            if (_tokens.empty() || _tokens.back().kind != Token::Any) _tokens.push_back({Token::Any});
        } else if (c.value == U'_') {
            _tokens.push_back({Token::One});
        } else {
            addLiteral(c.value);
        }
    }

    for (std::size_t p = 1; p < _tokens.size(); ++p) {
        Token& token = _tokens[p];
        if (token.kind != Token::Literal || _tokens[p - 1].kind != Token::Any) continue;
        if (!LiteralSearch::canSearch(*_fold, token.ch)) continue;
        std::optional<char32_t> next;
        // The successor is part of the key: "%ab%ac" needs two searches, "%ab%ab" shares one.
        if (p + 1 < _tokens.size() && _tokens[p + 1].kind == Token::Literal) next = _tokens[p + 1].ch;
        auto known = std::find_if(_searches.begin(), _searches.end(), [&](const LiteralSearch& search) {
            return search.literal() == token.ch && search.next() == next;
        });
        if (known == _searches.end()) {
            // Goes on instead of stopping, since a later literal may still share a search already
            // built.
            if (_searches.size() == maxSearches) continue;
            known = _searches.insert(known, LiteralSearch(*_fold, token.ch, next));
        }
        token.search = static_cast<std::uint8_t>(known - _searches.begin());
    }
}

void LikePattern::addLiteral(char32_t ch)
{
    _tokens.push_back({Token::Literal, noSearch, (*_fold)(ch)});
}

const unsigned char* LikePattern::seek(std::size_t p, const unsigned char* t, const unsigned char* end) const
{
    const Token& token = _tokens[p];
    // "_" and literals without a search stay at `t`, and matches() then tries each code point in
    // turn.
    return token.search == noSearch ? t : _searches[token.search].find(t, end);
}

bool LikePattern::matches(std::string_view text) const
{
    if (_matchesNothing) return false;
    const CaseFold& fold = *_fold;
    const unsigned char* const end = bytes(text) + text.size();
    const unsigned char* t = skipByteOrderMark(bytes(text), end);
    const Token* const tokens = _tokens.data();
    const std::size_t count = _tokens.size();

    // Each token but "%" takes one code point. On a mismatch the last "%"
    // swallows one more code point and the tokens after it start again
    // there; earlier "%"s never need to give anything back.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t p = 0;
    std::size_t any = none;
    const unsigned char* anyText = nullptr;
    for (;;) {
        if (p < count) {
            const Token& token = tokens[p];
            if (token.kind == Token::Any) {
                // A closing "%" takes whatever text is left, even none.
                if (p + 1 == count) return true;
                any = p++;
                // The places passed over cannot begin the next token, so the fallback point moves
                // along too. When no candidate is left, `t` is the end and the next round fails.
                anyText = t = seek(p, t, end);
                continue;
            }
            if (t < end) {
                const unsigned b = *t;
                const CodePoint c = b < 0x80 ? CodePoint{fold.small(b), 1} : decodeUtf8(t, end);
                const char32_t folded = b < 0x80 ? c.value : fold(c.value);
                if (token.kind == Token::One || token.ch == folded) {
                    ++p;
                    t += c.length;
                    continue;
                }
            }
        } else if (t == end) {
            // An empty pattern gets here at once and matches only empty text.
            return true;
        }
        // Out of text with tokens left: giving the "%" more only leaves less.
        if (any == none || t == end) return false;
        // There is a code point to skip, as `anyText` is never beyond `t`, which is short of the
        // end. For "%aba" on "abcaba" the first try starts at 0 and fails at "c"; the search then
        // resumes from 1, lands on 3 and matches to the end.
        anyText += decodeUtf8(anyText, end).length;
        p = any + 1;
        anyText = t = seek(p, anyText, end);
    }
}

} // namespace platform::sql::detail

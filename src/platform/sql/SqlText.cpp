/*
 * Builds and checks pieces of statement text byte by byte, which works for UTF-8 because the
 * characters tested are ASCII and never occur inside a multi-byte sequence.
 */
#include "platform/sql/SqlText.h"

#include <stdexcept>

namespace platform::sql {

std::string placeholders(std::size_t count)
{
    std::string text;
    if (count == 0) return text;
    // Each item takes at most three characters: 3 values give "?, ?, ?", 7 of the 9 reserved.
    text.reserve(count * 3);
    text += '?';
    for (std::size_t i = 1; i < count; ++i) text += ", ?";
    return text;
}

std::string escapeLike(std::string_view word, char escape)
{
    const auto e = static_cast<unsigned char>(escape);
    if (e == 0 || e > 0x7f) throw std::invalid_argument("the LIKE escape must be an ASCII character");
    std::string text;
    text.reserve(word.size() + 4);
    for (char c : word) {
        // With a backslash as the escape, 50%_a becomes 50\%\_a.
        if (c == '%' || c == '_' || c == escape) text += escape;
        text += c;
    }
    return text;
}

std::string quoteIdentifier(std::string_view name)
{
    std::string text;
    text.reserve(name.size() + 2);
    text += '`';
    for (char c : name) {
        if (c == '`') text += '`';
        text += c;
    }
    text += '`';
    return text;
}

bool isPlainName(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name) {
        // Spelled-out ranges keep the test independent of the locale.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    return true;
}

} // namespace platform::sql

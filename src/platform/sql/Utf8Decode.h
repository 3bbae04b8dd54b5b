#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sql::detail {

// One code point read from UTF-8 text and the bytes it took.
struct CodePoint {
    char32_t value;
    std::uint32_t length;
};

inline constexpr char32_t replacementCharacter = 0xFFFD;

inline bool isContinuationByte(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Reads the code point at `p` (p < end) exactly as QString::fromUtf8 does, so
// that text compares the same whether it went through a QString or not: a
// byte that does not start a complete, shortest-form sequence of a scalar
// value up to U+10FFFF becomes one U+FFFD and reading goes on at the next
// byte. Non-characters such as U+FFFE are kept.
inline CodePoint decodeUtf8(const unsigned char* p, const unsigned char* end)
{
    const unsigned b = p[0];
    if (b < 0x80) return {b, 1};
    constexpr CodePoint bad{replacementCharacter, 1};
    const std::ptrdiff_t available = end - p;
    auto continuation = [&](std::ptrdiff_t i) { return i < available && isContinuationByte(p[i]); };
    if (b < 0xC2) return bad; // a continuation byte, or the lead of an overlong pair
    if (b < 0xE0) {
        if (!continuation(1)) return bad;
        return {((b & 0x1Fu) << 6) | (p[1] & 0x3Fu), 2};
    }
    if (b < 0xF0) {
        if (!continuation(1) || !continuation(2)) return bad;
        const char32_t c = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return bad;
        return {c, 3};
    }
    if (b < 0xF5) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return bad;
        const char32_t c =
            ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        if (c < 0x10000 || c > 0x10FFFF) return bad;
        return {c, 4};
    }
    return bad;
}

// Where the text starts: QString::fromUtf8 drops a byte order mark at the
// very beginning (and only there).
inline const unsigned char* skipByteOrderMark(const unsigned char* p, const unsigned char* end)
{
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return p + 3;
    return p;
}

} // namespace platform::sql::detail

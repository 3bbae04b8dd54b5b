#include "platform/sql/FoldedText.h"

#include "platform/sql/CaseFold.h"
#include "platform/sql/Utf8Decode.h"

namespace platform::sql {

namespace {

// Writes `c` at `at` and returns the end of what it wrote.
char* putUtf8(char32_t c, char* at)
{
    if (c < 0x80) {
        *at++ = char(c);
    } else if (c < 0x800) {
        *at++ = char(0xC0 | (c >> 6));
        *at++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = char(0xE0 | (c >> 12));
        *at++ = char(0x80 | ((c >> 6) & 0x3F));
        *at++ = char(0x80 | (c & 0x3F));
    } else {
        *at++ = char(0xF0 | (c >> 18));
        *at++ = char(0x80 | ((c >> 12) & 0x3F));
        *at++ = char(0x80 | ((c >> 6) & 0x3F));
        *at++ = char(0x80 | (c & 0x3F));
    }
    return at;
}

} // namespace

void appendCaseFolded(std::string_view text, std::string& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    p = detail::skipByteOrderMark(p, end);
    const detail::CaseFold& fold = detail::CaseFold::instance();
    // No byte grows by more than an invalid one, which becomes the three
    // bytes of U+FFFD: three times the input always has room.
    const std::size_t start = out.size();
    out.resize(start + 3 * std::size_t(end - p));
    char* at = out.data() + start;
    while (p < end) {
        if (*p < 0x80) {
            *at++ = char(fold.small(*p++));
            continue;
        }
        const detail::CodePoint c = detail::decodeUtf8(p, end);
        at = putUtf8(fold(c.value), at);
        p += c.length;
    }
    out.resize(std::size_t(at - out.data()));
}

std::string caseFolded(std::string_view text)
{
    std::string out;
    appendCaseFolded(text, out);
    return out;
}

std::size_t countOccurrences(std::string_view haystack, std::string_view needle)
{
    if (needle.empty()) return 0;
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at)) {
        ++count;
        at += needle.size();
    }
    return count;
}

} // namespace platform::sql

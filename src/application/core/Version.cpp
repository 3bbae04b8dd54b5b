/*
 * Turns a dotted text into three unsigned 32-bit numbers and compares such triples as numbers,
 * answering in words. A text passes through splitting at the dots, toNumber for a part and
 * toUint32 for the stored value, so a part that is no number ends as 0 instead of an error. The
 * comparisons of two versions share compareParts and read the fields directly, so they also hold
 * for fields set by hand.
 */
#include "application/core/Version.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace application::core {

namespace {

std::string_view trim(std::string_view s)
{
    const char* blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// A decimal or "0x" hexadecimal number, with an optional sign; NaN otherwise.
// std::from_chars does not follow the C locale, which Qt sets from the system.
double toNumber(std::string_view text)
{
    // Blanks go first, so an empty or blank part counts as 0: "1..3" is read as 1.0.3.
    text = trim(text);
    if (text.empty()) return 0;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = NAN;
    const char* end = text.data() + text.size();
    // With "0x" alone the length test fails and the decimal branch stops at the "x", giving NaN.
    // Hexadecimal digits beyond 64 bits leave NaN too.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint64_t n = 0;
        auto [ptr, ec] = std::from_chars(text.data() + 2, end, n, 16);
        if (ec == std::errc() && ptr == end) value = static_cast<double>(n);
    } else if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) {
        auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
        if (ec != std::errc() || ptr != end) value = NAN;
    }
    return negative ? -value : value;
}

// Truncates toward zero and wraps into 32 bits; NaN and infinities give 0.
std::uint32_t toUint32(double value)
{
    if (!std::isfinite(value)) return 0;
    // fmod keeps the sign of its dividend, so -1 stays -1 and needs 2^32 added to become
    // 4294967295; 4294967297 becomes 1. Converting a double outside the target's range is
    // undefined, hence the wrap before the cast.
    double t = std::fmod(std::trunc(value), 4294967296.0);
    if (t < 0) t += 4294967296.0;
    return static_cast<std::uint32_t>(t);
}

std::string compareParts(std::uint32_t mine, std::uint32_t theirs)
{
    if (mine == theirs) return Version::VERSION_EQUAL;
    return theirs > mine ? Version::VERSION_OLDER : Version::VERSION_NEWER;
}

} // namespace

Version::Version(const std::optional<std::string>& code)
{
    if (code && !code->empty()) setVersionCode(code);
}

Version& Version::setVersionCode(const std::optional<std::string>& code)
{
    if (!code) return *this;
    std::vector<std::string_view> parts;
    std::string_view rest = *code;
    for (;;) {
        const auto dot = rest.find('.');
        parts.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    // Checked before the first assignment, so a text such as "1.2" cannot leave the version half
    // changed.
    if (parts.size() != 3) return *this;
    major = toUint32(toNumber(parts[0]));
    minor = toUint32(toNumber(parts[1]));
    build = toUint32(toNumber(parts[2]));
    return *this;
}

std::string Version::getVersionCode() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

std::string Version::compareVersion(const Version& other) const
{
    // The first differing part decides: 1.9.5 against 1.10.0 is "older", since 9 < 10 as numbers.
    if (major != other.major) return compareParts(major, other.major);
    if (minor != other.minor) return compareParts(minor, other.minor);
    return compareParts(build, other.build);
}

std::string Version::compareMajor(const Version& other) const
{
    return compareParts(major, other.major);
}

std::string Version::compareMinor(const Version& other) const
{
    return compareParts(minor, other.minor);
}

std::string Version::compareBuild(const Version& other) const
{
    return compareParts(build, other.build);
}

std::string Version::compareBuildStatic(double a, double b)
{
    // NaN on either side fails both tests and so gives "equal".
    if (b > a) return VERSION_OLDER;
    if (b < a) return VERSION_NEWER;
    return VERSION_EQUAL;
}

bool Version::valid() const
{
    // A version still at its initial 0.0.0, for example after a text that was not applied, is not
    // valid, and neither is an explicit "0.0.0".
    return major > 0 || minor > 0 || build > 0;
}

std::string Version::toString() const
{
    return "[Object Version]\nmajor:\t" + std::to_string(major) + "\nminor:\t" + std::to_string(minor) + "\nbuild:\t"
           + std::to_string(build) + "\n[/Object Version]";
}

} // namespace application::core

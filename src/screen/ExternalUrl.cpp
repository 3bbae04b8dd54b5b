/*
 * Decides which links may leave the app and hands accepted ones to the runtime. The check takes
 * the text before the first colon as the scheme and accepts four of them. The opening function
 * runs the check itself, so callers need not do it first.
 */
#include "screen/ExternalUrl.h"

#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace screen {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool hasControlOrBlank(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

} // namespace

bool isExternalUrl(std::string_view url)
{
    if (url.empty() || hasControlOrBlank(url)) return false;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string scheme = lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        // "//" and a host before any path, query or fragment.
        if (rest.substr(0, 2) != "//") return false;
        const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
        const std::string_view host = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
        return !host.empty() && host.front() != ':';
    }
    if (scheme == "mailto" || scheme == "tel") return !rest.empty();
    return false;
}

bool openExternalUrl(const std::string& url)
{
    if (!isExternalUrl(url) || !platform::Runtime::hasCurrent()) return false;
    return platform::Runtime::current().openUrl(url);
}

} // namespace screen

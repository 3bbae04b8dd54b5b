#pragma once

#include <string>
#include <string_view>

namespace screen {

// Whether a text is a link the app may hand to the system: an http or https
// address with a host, or a mailto or tel link with something after the
// colon. Schemes are compared without regard to letter case. Everything else
// (file and app-storage URLs, javascript and data URLs, bare paths, the empty
// text) would reach local files or programs, so it is refused.
bool isExternalUrl(std::string_view url);

// Opens an accepted link in the system browser (or the program for mail and
// calls) through the current runtime; false, and nothing opened, for a
// refused one and when the runtime refuses.
bool openExternalUrl(const std::string& url);

} // namespace screen

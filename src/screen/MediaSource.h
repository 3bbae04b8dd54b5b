#pragma once

#include <optional>
#include <string>

namespace screen {

// The native path of a media source of an intent: a file URL as it is, a
// relative path of the content model against the installed build's
// directory (never leaving it). None for an empty source, one that leaves
// the catalogue, and any other kind of text.
std::optional<std::string> resolveMediaSource(const std::string& source);

// Whether the file lies inside the build or the temp directory of the app
// and its content starts like a video: the "ftyp" box of MP4, MOV and M4V,
// or the header of WebM and Matroska. Links are resolved first.
bool isVideoFileOfTheApp(const std::string& path);

} // namespace screen

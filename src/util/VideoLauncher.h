#pragma once

#include <string>

namespace util {

// Hands a local video file to the platform's own player (the runtime's
// playVideo: the system player on a device, the platform's player window on
// the desktop).
class VideoLauncher final {
public:
    // source: an absolute path or a file URL. Answers true when the platform
    // took the file; false when there is no runtime, the source is not a
    // local file that exists, the file is not a video, or the platform
    // refused it. Nothing is thrown.
    static bool play(const std::string& source);
};

} // namespace util

#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace platform::host {

// The desktop build's launch options:
//   --size=WIDTHxHEIGHT   the stage size in stage units, each from 1 to MAX_SIDE
//   --view-scale=FACTOR   window pixels per stage unit (0.5 shows 2048x1536 at 1024x768)
//   --dpi=DOTS            the screen density the runtime reports
//   --raster              draw with the raster engine even where OpenGL exists
//   --screenshot=FILE     write the stage to a PNG file once the program has
//                         started, and quit
// Any other argument is left for the program (the app hands every argument
// to the runtime's invocation). When an option comes twice the last counts.
struct LaunchOptions {
    static constexpr int MAX_SIDE = 16384;

    int width = 1024;
    int height = 768;
    double viewScale = 1.0;
    double dpi = 132;
    bool raster = false;
    // Empty: no screenshot.
    std::string screenshot;

    bool operator==(const LaunchOptions&) const = default;
};

// The options among the arguments (without the program name). A bad value
// is refused with one line on `errors` that names the argument and the form
// it takes; then there are no options.
std::optional<LaunchOptions> readLaunchOptions(const std::vector<std::string>& arguments, std::ostream& errors);

} // namespace platform::host

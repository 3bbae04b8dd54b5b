#pragma once

#include <memory>
#include <string>

namespace platform::display {
class MovieClip;
}

namespace platform::ui {
class Label;
}

namespace screen::popup {

// The loading and failure views the full-screen media popups share.

// The theme's loader animation at the theme's scale, placed at the centre
// (rounded) of an area of that size; null without a theme.
std::shared_ptr<platform::display::MovieClip> makeCentredLoader(double areaWidth, double areaHeight);

// " " + the global text of `key` + " ", then the global text of `extraKey` on a
// line of its own when given, and in debug builds `debugLine` last (when not empty).
std::string errorText(const std::string& key, const std::string& extraKey = {}, const std::string& debugLine = {});

// A bold, centred content label across the area's width with that text,
// placed at the area's vertical centre; null without a theme.
std::shared_ptr<platform::ui::Label> makeCentredErrorLabel(double areaWidth, double areaHeight, const std::string& text);

// Whether the run configuration's debug switch is on.
bool debugBuild();

// The global text of a key (the key itself when no text has it).
std::string globalText(const std::string& key);

} // namespace screen::popup

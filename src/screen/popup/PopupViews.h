#pragma once

#include <memory>
#include <string>

namespace platform::display {
class MovieClip;
class Stage;
} // namespace platform::display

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

// A bold, centred content label across the area's width with that text;
// null without a theme. Add it, then centreVertically it: its style and
// height are known once it is on the stage.
std::shared_ptr<platform::ui::Label> makeErrorLabel(double areaWidth, const std::string& text);
// Measures the label and places it at the area's vertical centre (rounded).
void centreVertically(platform::ui::Label& label, double areaHeight);

// The width of the small dialogs: the longer side of the stage (the
// application's when none is given) times 0.37, rounded; NaN without a stage.
double dialogWidthOfStage(const platform::display::Stage* stage = nullptr);

// Whether the run configuration's debug switch is on.
bool debugBuild();

// The global text of a key (the key itself when no text has it).
std::string globalText(const std::string& key);

} // namespace screen::popup

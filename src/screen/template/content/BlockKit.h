#pragma once

// The pieces the content blocks build from: their labels, the colour codes
// of the content files, the order of a column's links, and the tap that
// fires a block's intent.

#include "model/base/ModelIntent.h"
#include "model/base/ModelTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {
class DisplayObjectContainer;
class DisplayObject;
class TapGesture;
} // namespace platform::display
namespace platform {
class Disposable;
}
namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

namespace screen::tmpl::content {

// [n x the theme's scale] (1 without a theme): the text sizes of the blocks.
int themeScaled(int n);

// [value x s] for a design value read from a file: whole values through the
// theme's exact rounding, others rounded halves upward.
double scaledDesign(double value, double s);

// A word-wrapped, untouchable label in the thin headline face at [size x t]
// in `colour`, `width` wide, showing `text` and one blank; added to
// `parent` at (x, y) and measured. `leading`: line spacing in pixels.
std::shared_ptr<platform::ui::Label> addHeadlineLabel(platform::display::DisplayObjectContainer& parent, int size,
                                                      double x, double y, double width, const model::base::Text& text,
                                                      std::uint32_t colour = 0x575757,
                                                      std::optional<double> leading = std::nullopt);
// The theme's regular content label showing `text` and one blank as HTML,
// untouchable, added at (x, y), styled and measured.
std::shared_ptr<platform::ui::Label> addContentLabel(platform::display::DisplayObjectContainer& parent, double x,
                                                     double y, double width, const model::base::Text& text);

// A colour code of a content file: decimal digits or "0x" and hexadecimal
// digits, white space around ignored, taken as an unsigned 32-bit number
// (longer hexadecimal texts keep their low 32 bits) whose low 24 bits are
// the colour. Anything else, "#RRGGBB" too, is 0: black.
std::uint32_t parseColourCode(const std::string& text);

// A column's links in the order they show: by linkage, compared as texts by
// code unit (upper case before lower case, "10" before "9"); an intent
// without a linkage sorts as the empty text.
std::vector<std::shared_ptr<model::base::ModelIntent>>
sortedLinks(const model::base::Table<model::base::ModelIntent>& intents);

// The first "title" parameter's value, when the intent has one.
std::optional<std::string> linkTitle(const model::base::ModelIntent& intent);

// Wraps the model in an Intent (with "title" when given) and dispatches it;
// the answer is not used. Nothing without a model.
void fireIntent(const std::shared_ptr<model::base::ModelIntent>& model,
                const std::optional<std::string>& title = std::nullopt);

// A column's link buttons (the theme's arrow-right button, `width` wide,
// labelled with the link's title and one blank) from (x, y) down, each
// followed but the last by a grey separator line; a triggered button fires
// its intent while `owner` lives. `links` are those to show, in order.
struct LinkColumn {
    std::vector<std::shared_ptr<platform::ui::Button>> buttons;
    // The running y below the last button.
    double bottom = 0;
};
LinkColumn addLinkButtons(platform::display::DisplayObjectContainer& parent, const platform::Disposable& owner,
                          const std::vector<std::shared_ptr<model::base::ModelIntent>>& links, double x, double y,
                          double width, double scale);

// A single-tap recogniser on `target` that runs `onTap`; null where no
// gesture manager exists (headless tools).
std::shared_ptr<platform::display::TapGesture> makeTap(platform::display::DisplayObject& target,
                                                       std::function<void()> onTap);

} // namespace screen::tmpl::content

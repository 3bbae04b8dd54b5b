#pragma once

#include <cstddef>
#include <vector>

namespace screen::tmpl::slider::ribbons {

// Where the title ribbons of a slide show stand while slide `shown` is
// shown: those of earlier slides side by side from the left edge in slide
// order, those of later slides from the right edge, in slide order too, each
// 1 pixel apart; the shown slide's own ribbon has no place (NaN).
std::vector<double> positions(const std::vector<double>& widths, std::size_t shown, double viewportWidth);

// What a ribbon does during a transition from slide `from` to slide `to`.
enum class Step {
    // The incoming slide's ribbon: fades out, then hides.
    FadeOut,
    // The outgoing slide's ribbon: after half the transition, appears at
    // its new place and fades in.
    FadeInLate,
    // Already at its new place and shown: nothing.
    Stay,
    // Fades out, jumps to its new place, fades back in.
    Move,
};

struct RibbonState {
    double x = 0;
    bool visible = false;
    double alpha = 1;
};

struct Plan {
    Step step = Step::Stay;
    // Where the ribbon stands once the transition is over (NaN for the
    // incoming slide's, which has no place).
    double x = 0;
};

std::vector<Plan> plan(const std::vector<double>& widths, const std::vector<RibbonState>& now, std::size_t from,
                       std::size_t to, double viewportWidth);

} // namespace screen::tmpl::slider::ribbons

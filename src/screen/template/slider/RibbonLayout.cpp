/*
 * Computes ribbon places and, from them, what each ribbon does in a transition, as pure functions
 * without display objects.
 */
#include "screen/template/slider/RibbonLayout.h"

#include "screen/ScreenMath.h"

#include <cmath>
#include <limits>

namespace screen::tmpl::slider::ribbons {

std::vector<double> positions(const std::vector<double>& widths, std::size_t shown, double viewportWidth)
{
    std::vector<double> out(widths.size(), std::numeric_limits<double>::quiet_NaN());
    double x = 0;
    for (std::size_t i = 0; i < shown && i < widths.size(); ++i) {
        out[i] = x;
        x += roundHalfUp(widths[i] + 1);
    }
    double p = viewportWidth;
    // Runs from the last slide down to shown + 1. Widths 10, 20, 30, 40 with slide 1 shown in a
    // viewport of 200 give 0, NaN, 129, 160.
    for (std::size_t i = widths.size(); i-- > shown + 1;) {
        p -= roundHalfUp(widths[i]);
        out[i] = p;
        p -= 1;
    }
    return out;
}

std::vector<Plan> plan(const std::vector<double>& widths, const std::vector<RibbonState>& now, std::size_t from,
                       std::size_t to, double viewportWidth)
{
    const std::vector<double> places = positions(widths, to, viewportWidth);
    std::vector<Plan> out(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        out[i].x = places[i];
        // The incoming slide is tested first, so its NaN place never reaches the comparison below.
        if (i == to) {
            out[i].step = Step::FadeOut;
        } else if (i == from) {
            out[i].step = Step::FadeInLate;
        } else if (i < now.size() && now[i].visible && now[i].alpha == 1 && now[i].x == places[i]) {
            out[i].step = Step::Stay;
        } else {
            out[i].step = Step::Move;
        }
    }
    return out;
}

} // namespace screen::tmpl::slider::ribbons

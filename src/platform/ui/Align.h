#pragma once

namespace platform::ui {

// Where content sits across an area; Justify stretches it (layouts only;
// elsewhere it counts as the centre).
enum class HorizontalAlign { Left, Center, Right, Justify };
enum class VerticalAlign { Top, Middle, Bottom, Justify };

// Paddings on each side, in the control's units (fractions allowed).
struct Padding {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;

    static Padding all(double p) { return {p, p, p, p}; }
    bool operator==(const Padding&) const = default;
};

} // namespace platform::ui

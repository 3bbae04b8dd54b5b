#pragma once

#include <limits>

namespace platform::display {
class DisplayObject;
class Image;
} // namespace platform::display

namespace application::utils {

// round(n x scale) with halves upward, exact for the theme's scale, which has
// one decimal: the scale is taken in tenths and the product is formed in
// integers, where plain floating point turns 45 x 0.7 into 31.499... and
// rounds it to 31. A scale that is not a whole number of tenths is rounded in
// floating point. Every design size of the screens goes through here.
// A scale that is not a finite positive number gives 0; a result beyond the
// range of int gives the nearest int (INT_MAX or INT_MIN).
int scaled(int n, double scale);

// The scale in tenths (0.7 -> 7), or -1 when it is not a whole number of tenths.
long long scaleTenths(double scale);

// The sizing rules of the screens, as computations on sizes and scale factors:
// the display-object operations apply them to an object's bounds and scale.
// NaN stands for a bound that is not given.
class ScaleUtil {
public:
    ScaleUtil() = delete;

    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Rect&) const = default;
    };

    // An object's bounds as its parent sees them (its scale applied) and its
    // two scale factors. Scaling uniformly by f makes scaleX scaleX x f and
    // scaleY equal to the new scaleX; the bounds follow the factors.
    struct Scaled {
        double width = 0;
        double height = 0;
        double scaleX = 1;
        double scaleY = 1;
        bool operator==(const Scaled&) const = default;
    };

    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

    // Scales uniformly by f.
    static Scaled scaleUniformly(const Scaled& object, double f);

    // No-border fit: the larger of the two ratios, so the result covers the
    // target and overflows on one axis, centred on the target.
    static Rect fitTo(double width, double height, const Rect& target);

    // Shrink-only fit into the bounds; an object that fits is left exactly
    // as it was (unequal factors included). Never enlarges.
    static Scaled maxBounds(const Scaled& object, double maxWidth = NONE, double maxHeight = NONE);

    // Grow-only fit to the bounds. Never shrinks.
    static Scaled minBounds(const Scaled& object, double minWidth = NONE, double minHeight = NONE);

    // Uniform cover of width x height: the larger factor (the horizontal one
    // on a tie); also applied when it is 1, so the factors end up equal.
    static Scaled fitDimension(const Scaled& object, double width, double height);

    // Each axis on its own to the given size; NaN leaves that axis.
    static Scaled stretchDimension(const Scaled& object, double width, double height);

    // Uniformly to exactly that width (or height); nothing when already equal.
    static Scaled fitWidth(const Scaled& object, double width);
    static Scaled fitHeight(const Scaled& object, double height);

    // The same rules applied to display objects: w and h are the object's
    // bounds in its parent's space. Only the scale (or, for the fits to a
    // rectangle, width and height) changes, never the position; each returns
    // what it was given, objectFitTo the fitted rectangle centred on the target.
    static Rect objectFitTo(platform::display::DisplayObject& object, const Rect& target);
    static platform::display::Image& imageFitTo(platform::display::Image& image, const Rect& target);
    static platform::display::DisplayObject& objectMaxBounds(platform::display::DisplayObject& object,
                                                             double maxWidth = NONE, double maxHeight = NONE);
    static void imageMaxBounds(platform::display::Image& image, double maxWidth = NONE, double maxHeight = NONE);
    static platform::display::DisplayObject& objectMinBounds(platform::display::DisplayObject& object,
                                                             double minWidth = NONE, double minHeight = NONE);
    static platform::display::DisplayObject& objectFitDimension(platform::display::DisplayObject& object,
                                                                double width, double height);
    static platform::display::Image& imageFitDimension(platform::display::Image& image, double width, double height);
    static platform::display::DisplayObject& objectStretchDimension(platform::display::DisplayObject& object,
                                                                    double width, double height);
    static platform::display::DisplayObject& objectFitWidth(platform::display::DisplayObject& object, double width);
    static platform::display::Image& imageFitWidth(platform::display::Image& image, double width);
    static platform::display::DisplayObject& objectFitHeight(platform::display::DisplayObject& object, double height);
    static platform::display::Image& imageFitHeight(platform::display::Image& image, double height);
};

} // namespace application::utils

/*
 * Computes sizes and scale factors without touching display objects: each function takes values
 * and returns new ones. scaled() multiplies in integer tenths when scaleTenths() finds the scale
 * exact, and in floating point otherwise. The bounds functions share bounded(), which picks the
 * order of the axes and leaves the comparison to shrinkTest or growTest. Uniform changes go
 * through scaleUniformly, which also makes the two factors equal.
 */
#include "application/utils/ScaleUtil.h"

#include <cmath>
#include <limits>

namespace application::utils {

namespace {

// Division in C++ truncates towards zero, so the quotient is lowered when the signs differ: -16 by
// 10 gives -2, not -1.
long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

enum class Test { Width, Height };

ScaleUtil::Scaled shrinkTest(const ScaleUtil::Scaled& o, Test test, double bound)
{
    if (test == Test::Width) return o.width > bound ? ScaleUtil::scaleUniformly(o, bound / o.width) : o;
    return o.height > bound ? ScaleUtil::scaleUniformly(o, bound / o.height) : o;
}

ScaleUtil::Scaled growTest(const ScaleUtil::Scaled& o, Test test, double bound)
{
    if (test == Test::Width) return o.width < bound ? ScaleUtil::scaleUniformly(o, bound / o.width) : o;
    return o.height < bound ? ScaleUtil::scaleUniformly(o, bound / o.height) : o;
}

template <class Fn>
ScaleUtil::Scaled bounded(const ScaleUtil::Scaled& o, double boundWidth, double boundHeight, Fn test)
{
    const bool hasWidth = !std::isnan(boundWidth);
    const bool hasHeight = !std::isnan(boundHeight);
    if (hasWidth && hasHeight) {
        // The axis on which the object is relatively larger goes first; the
        // second test measures the object again.
        if (o.width / o.height > boundWidth / boundHeight) {
            return test(test(o, Test::Width, boundWidth), Test::Height, boundHeight);
        }
        return test(test(o, Test::Height, boundHeight), Test::Width, boundWidth);
    }
    if (hasWidth) return test(o, Test::Width, boundWidth);
    if (hasHeight) return test(o, Test::Height, boundHeight);
    return o;
}

} // namespace

long long scaleTenths(double scale)
{
    if (!std::isfinite(scale)) return -1;
    const double tenths = scale * 10;
    const double whole = std::round(tenths);
    // The tolerance absorbs the binary error of a scale such as 0.7, while 0.75 gives 7.5 and is
    // refused. The upper limit keeps the cast within long long.
    if (std::fabs(tenths - whole) > 1e-6 || std::fabs(whole) > 1e15) return -1;
    return static_cast<long long>(whole);
}

int scaled(int n, double scale)
{
    constexpr int MIN = std::numeric_limits<int>::min();
    constexpr int MAX = std::numeric_limits<int>::max();
    if (!std::isfinite(scale) || !(scale > 0)) return 0;
    const long long tenths = scaleTenths(scale);
    if (tenths >= 0) {
        long long product = 0;
        // Far beyond the int range when it does not fit in 64 bits.
        if (__builtin_mul_overflow(static_cast<long long>(n), tenths, &product)) return n < 0 ? MIN : MAX;
        // Clamping first keeps the sum below and the cast in range. For 45 x 0.7 the product is
        // 315, and (315 + 5) / 10 gives 32.
        if (product >= 10LL * MAX) return MAX;
        if (product < 10LL * MIN) return MIN;
        return static_cast<int>(floorDiv(product + 5, 10));
    }
    const double rounded = std::floor(n * scale + 0.5);
    // Clamped before the cast, as converting a double outside the range of int is undefined.
    if (rounded <= MIN) return MIN;
    if (rounded >= MAX) return MAX;
    return static_cast<int>(rounded);
}

ScaleUtil::Scaled ScaleUtil::scaleUniformly(const Scaled& o, double f)
{
    Scaled r;
    r.scaleX = o.scaleX * f;
    r.scaleY = r.scaleX;
    r.width = o.width * f;
    // Height follows the change of scaleY, which differs from f when the factors were unequal:
    // with scaleX 1, scaleY 2 and f 0.5, a height of 100 becomes 25.
    r.height = o.height * (r.scaleY / o.scaleY);
    return r;
}

ScaleUtil::Rect ScaleUtil::fitTo(double width, double height, const Rect& target)
{
    const double f = std::max(target.width / width, target.height / height);
    Rect r;
    r.width = width * f;
    r.height = height * f;
    // The offset is negative on the overflowing axis: 100 x 50 over a 200 x 200 target at 0, 0
    // becomes 400 x 200 at x -100.
    r.x = target.x + (target.width - r.width) / 2;
    r.y = target.y + (target.height - r.height) / 2;
    return r;
}

ScaleUtil::Scaled ScaleUtil::maxBounds(const Scaled& object, double maxWidth, double maxHeight)
{
    return bounded(object, maxWidth, maxHeight, shrinkTest);
}

ScaleUtil::Scaled ScaleUtil::minBounds(const Scaled& object, double minWidth, double minHeight)
{
    return bounded(object, minWidth, minHeight, growTest);
}

ScaleUtil::Scaled ScaleUtil::fitDimension(const Scaled& object, double width, double height)
{
    // An axis that already matches takes factor 1 without dividing, which also avoids 0 / 0.
    const double fx = object.width != width ? width / object.width : 1;
    const double fy = object.height != height ? height / object.height : 1;
    // The horizontal factor wins if it makes the height sufficient. For 100 x 50 to 200 x 200 it
    // reaches only 100, so the vertical factor 4 is used.
    return scaleUniformly(object, fx * object.height >= height ? fx : fy);
}

ScaleUtil::Scaled ScaleUtil::stretchDimension(const Scaled& object, double width, double height)
{
    Scaled r = object;
    if (!std::isnan(width)) {
        r.scaleX = object.scaleX * width / object.width;
        r.width = width;
    }
    if (!std::isnan(height)) {
        r.scaleY = object.scaleY * height / object.height;
        r.height = height;
    }
    return r;
}

ScaleUtil::Scaled ScaleUtil::fitWidth(const Scaled& object, double width)
{
    // Returning early leaves unequal scale factors as they are, where scaleUniformly would level
    // them.
    if (object.width == width) return object;
    return scaleUniformly(object, width / object.width);
}

ScaleUtil::Scaled ScaleUtil::fitHeight(const Scaled& object, double height)
{
    if (object.height == height) return object;
    return scaleUniformly(object, height / object.height);
}

} // namespace application::utils

/*
 * Checks number texts and scaled sizes against properties worked out apart from the helpers under
 * test. numbers() cuts one input into two doubles, a place count, a unit and an int, and passes
 * them to three checks. The two text checks share wellFormed() for the shape and near() for the
 * value, so a text must pass both; the scaling check compares an int with a saturated product in
 * long double. A property that does not hold goes to FUZZ_CHECK with a text naming the arguments.
 */
#include "targets/FuzzCheck.h"
#include "targets/FuzzInput.h"
#include "targets/Targets.h"

#include "application/utils/Helper.h"
#include "application/utils/ScaleUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace fuzzing {

namespace {

using application::utils::Helper;

std::string show(double v)
{
    // "%.17g" tells any two different doubles apart and needs about 24 characters at most, so 64
    // are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// "-"? digits ("." and exactly `decimals` digits)?, no "-0" and no leading zero.
bool wellFormed(const std::string& t, unsigned decimals)
{
    std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
    const std::size_t intStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const std::size_t intDigits = i - intStart;
    // "0" passes, "007" fails, and so do an empty text and a lone "-".
    if (intDigits == 0 || (intDigits > 1 && t[intStart] == '0')) return false;
    if (decimals > 0) {
        if (i >= t.size() || t[i] != '.') return false;
        ++i;
        const std::size_t fracStart = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i - fracStart != decimals) return false;
    }
    if (i != t.size()) return false;
    // A negative value that rounds to zero has to lose its sign: -0.001 to 2 places is "0.00".
    if (intStart == 1 && t.find_first_not_of("-0.") == std::string::npos) return false; // "-0.00"
    return true;
}

// The text is the value rounded to `decimals` places: within half a unit of
// the last place, give or take the value's own rounding.
bool near(const std::string& t, double value, unsigned decimals, double unit = 1)
{
    // `unit` turns the number shown back into the value's own measure: 1536 bytes as "2" KB reads
    // as 2048, 512 away, which is just the half unit allowed at 0 places.
    const long double read = std::strtold(t.c_str(), nullptr) * unit;
    const long double half = 0.5L * std::pow(10.0L, -static_cast<long double>(decimals)) * unit;
    const long double slack = std::fabs(static_cast<long double>(value)) * 1e-15L + 1e-300L;
    return std::fabs(read - value) <= half * (1 + 1e-12L) + slack;
}

void checkDecimals(double value, unsigned decimals)
{
    const std::string t = Helper::formatDecimals(value, decimals);
    // NaN and the infinities have fixed texts that wellFormed() would refuse, so they are settled
    // first.
    if (std::isnan(value)) {
        FUZZ_CHECK(t == "NaN", printable(t));
        return;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(t == (value > 0 ? "Infinity" : "-Infinity"), printable(t));
        return;
    }
    const std::string what = show(value) + " to " + std::to_string(decimals) + ": " + printable(t);
    FUZZ_CHECK(wellFormed(t, decimals), what);
    FUZZ_CHECK(near(t, value, decimals), what);
}

// The index is the power of 1024: "MB" at 2 stands for 1024^2 bytes.
constexpr const char* UNITS[] = {"B", "KB", "MB", "GB", "TB"};

void checkFileSize(double bytes, unsigned decimals, unsigned minUnit)
{
    const std::string what = show(bytes) + ", " + std::to_string(decimals) + " places, unit " + std::to_string(minUnit);
    if (minUnit > Helper::UNIT_TERRABYTE) {
        // Only std::invalid_argument counts as a refusal; another exception leaves this function.
        bool refused = false;
        try {
            Helper::getHumanReadableFilzesize(bytes, decimals, minUnit);
        } catch (const std::invalid_argument&) {
            refused = true;
        }
        FUZZ_CHECK(refused, what + ": no unit to start from, yet a text");
        return;
    }
    const std::string t = Helper::getHumanReadableFilzesize(bytes, decimals, minUnit);
    const auto space = t.rfind(' ');
    FUZZ_CHECK(space != std::string::npos, what + ": " + printable(t));
    const std::string number = t.substr(0, space);
    const std::string unitText = t.substr(space + 1);
    unsigned unit = 0;
    while (unit < 5 && unitText != UNITS[unit]) ++unit;
    FUZZ_CHECK(unit < 5, what + ": " + printable(t));
    // Minimum units count from 1, the table from 0, and 0 means the same as 1: a minimum of 3
    // gives index 2, "MB".
    const unsigned first = std::max(minUnit, 1u) - 1;
    FUZZ_CHECK(unit >= first, what + ": " + printable(t));
    if (std::isnan(bytes)) {
        // NaN reads as a bare "0" in the first unit, without decimals whatever number of places
        // was asked for.
        FUZZ_CHECK(number == "0" && unit == first, what + ": " + printable(t));
        return;
    }
    if (std::isinf(bytes)) {
        FUZZ_CHECK(unit == 4, what + ": " + printable(t));
        return;
    }
    const double scale = std::pow(1024.0, unit);
    FUZZ_CHECK(wellFormed(number, decimals) && near(number, bytes, decimals, scale), what + ": " + printable(t));
    // The first unit the size does not fill, terabytes at most.
    FUZZ_CHECK(unit == 4 || std::fabs(bytes) < scale * 1024, what + ": " + printable(t));
    // A size too small for its unit is right only in the first one allowed: 10 bytes from KB up
    // stay in KB.
    FUZZ_CHECK(unit == first || std::fabs(bytes) >= scale, what + ": " + printable(t));
}

void checkScaled(int n, double scale)
{
    const int r = application::utils::scaled(n, scale);
    const std::string what = std::to_string(n) + " x " + show(scale) + " = " + std::to_string(r);
    if (!std::isfinite(scale) || !(scale > 0)) {
        FUZZ_CHECK(r == 0, what);
        return;
    }
    // The product, saturated to the int range, give or take a half for the
    // rounding; scales within a millionth of a tenth count as whole tenths.
    const long double exact = static_cast<long double>(n) * scale;
    // 2147483647 x 2 is expected as 2147483647, not as the wrapped product.
    const long double expected = std::clamp<long double>(exact, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max());
    // The last term covers scales taken as whole tenths: a shift of up to 1e-7 in the scale moves
    // the product by n x 1e-7, a whole unit at n = 10000000.
    const long double slack = 0.5L + std::fabs(exact) * 1e-12L + std::abs(static_cast<long double>(n)) * 1e-7L;
    FUZZ_CHECK(std::fabs(r - expected) <= slack, what);
}

} // namespace

// The input: a value, a number of places, a minimum unit, a size and a scale.
void numbers(std::string_view input)
{
    // The order of these reads decides which bytes become which argument, so changing it changes
    // what a kept input tests.
    FuzzInput in(input);
    const double value = in.raw<double>();
    // Every double has at most 1074 digits after the point.
    const unsigned decimals = in.raw<std::uint16_t>() % 1100;
    const unsigned minUnit = in.byte() % 8;
    const int n = in.raw<int>();
    const double scale = in.raw<double>();

    checkDecimals(value, decimals);
    checkDecimals(scale, decimals % 40);
    checkFileSize(value, decimals % 40, minUnit);
    checkScaled(n, scale);
    // The first double serves as a scale too, so one input tries the same int with two scales.
    checkScaled(n, value);
}

} // namespace fuzzing

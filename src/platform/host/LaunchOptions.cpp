/*
 * Turns command-line arguments into launch options by means of a table. Each row pairs an option
 * name with the form shown in messages and a function that checks the value and stores it. The
 * reader splits an argument at its first '=', finds the row and calls the function; the first
 * refusal ends the reading. The number helpers accept a text only as a whole.
 */
#include "platform/host/LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

namespace platform::host {

namespace {

// The whole text as a number, or nothing (no sign, space or trailing text).
template <class T>
std::optional<T> number(std::string_view text)
{
    // std::from_chars takes a minus sign by itself, so signs are turned away here, before it runs.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "12px" stops at 'p', short of the end, and is refused; 99999999999 as an int gives a range
    // error.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<int> side(std::string_view text)
{
    const auto v = number<int>(text);
    if (!v || *v < 1 || *v > LaunchOptions::MAX_SIDE) return std::nullopt;
    return v;
}

std::optional<double> positive(std::string_view text)
{
    const auto v = number<double>(text);
    // For a double, from_chars also reads "inf" and "nan"; neither is a usable factor or density.
    if (!v || !std::isfinite(*v) || *v <= 0) return std::nullopt;
    return v;
}

bool parseSize(std::string_view text, LaunchOptions& o)
{
    // "2048x1536" splits into 2048 and 1536. With "1x2x3" the second part is "2x3", which number()
    // refuses.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    const auto w = side(text.substr(0, x));
    const auto h = side(text.substr(x + 1));
    // Both sides are checked before either is stored, so a bad size leaves the options as they
    // were.
    if (!w || !h) return false;
    o.width = *w;
    o.height = *h;
    return true;
}

struct Option {
    std::string_view name;
    // What a good value looks like, for the message; empty: takes no value.
    std::string_view form;
    // Stores the value and answers true, or answers false to have the argument refused.
    bool (*apply)(std::string_view value, LaunchOptions& o);
};

// The limit is written out as text in the table below, so changing MAX_SIDE stops the build until
// that text is changed too.
static_assert(LaunchOptions::MAX_SIDE == 16384, "the message of --size names the largest side");

const Option OPTIONS[] = {
    {"--size", "--size=WIDTHxHEIGHT, whole numbers from 1 to 16384 (--size=2048x1536)", parseSize},
    {"--view-scale", "--view-scale=FACTOR, a number above 0 (--view-scale=0.5)",
     [](std::string_view v, LaunchOptions& o) {
         const auto f = positive(v);
         if (f) o.viewScale = *f;
         return f.has_value();
     }},
    {"--dpi", "--dpi=DOTS, a number above 0 (--dpi=264)",
     [](std::string_view v, LaunchOptions& o) {
         const auto d = positive(v);
         if (d) o.dpi = *d;
         return d.has_value();
     }},
    {"--screenshot", "--screenshot=FILE, the PNG file to write",
     [](std::string_view v, LaunchOptions& o) {
         o.screenshot = std::string(v);
         return !v.empty();
     }},
    {"--raster", "", [](std::string_view, LaunchOptions& o) { return o.raster = true; }},
};

} // namespace

std::optional<LaunchOptions> readLaunchOptions(const std::vector<std::string>& arguments, std::ostream& errors)
{
    LaunchOptions o;
    for (const std::string& argument : arguments) {
        const std::string_view arg = argument;
        const auto equals = arg.find('=');
        // Without '=' the position is npos, and substr then gives the whole argument as the name.
        const std::string_view name = arg.substr(0, equals);
        for (const Option& option : OPTIONS) {
            if (name != option.name) continue;
            const bool hasValue = equals != std::string_view::npos;
            const bool takesValue = !option.form.empty();
            // Refuses "--raster=1" as well as a bare "--dpi"; apply runs only when the presence of
            // a value fits the option.
            if (hasValue != takesValue ||
                !option.apply(hasValue ? arg.substr(equals + 1) : std::string_view(), o)) {
                errors << "Bad launch option \"" << arg << "\": "
                       << (takesValue ? "use " : "") << (takesValue ? option.form : "it takes no value") << '\n';
                return std::nullopt;
            }
        }
    }
    return o;
}

} // namespace platform::host

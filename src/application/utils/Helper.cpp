#include "application/utils/Helper.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace application::utils {

namespace {

constexpr std::array<const char*, 5> UNIT_TEXTS = {" B", " KB", " MB", " GB", " TB"};

QRegularExpression makePattern(const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size()) {
        out.append(text, from, at - from);
        out += with;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Nearest whole number with halves going up (2.5 -> 3, -2.5 -> -2). Taking
// the floor first keeps the half exact, where adding 0.5 first would not.
double roundHalfUp(double x)
{
    double f = std::floor(x);
    return (x - f >= 0.5) ? f + 1 : f;
}

// The shortest decimal text that reads back as the value, never with an exponent.
std::string shortestFixed(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) value = 0; // no "-0"
    std::array<char, 512> buffer{};
    auto res = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return std::string(buffer.data(), res.ptr);
}

// A whole number below 2^53 in magnitude divided by 10^decimals, written
// exactly with that many places.
std::string placesText(double whole, unsigned decimals)
{
    const bool negative = whole < 0;
    std::string digits = std::to_string(static_cast<long long>(std::fabs(whole)));
    if (decimals > 0) {
        if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return negative ? "-" + digits : digits; // a negative whole is never 0, so no "-0"
}

// A decimal text ("-12.3456", as shortestFixed writes it) rounded half up
// to `decimals` places in decimal, digit by digit; shorter texts stay as they are.
std::string roundDecimalText(const std::string& text, unsigned decimals)
{
    const bool negative = !text.empty() && text.front() == '-';
    const std::string digits = negative ? text.substr(1) : text;
    const auto point = digits.find('.');
    if (point == std::string::npos || digits.size() - point - 1 <= decimals) return text;
    std::string kept = digits.substr(0, decimals == 0 ? point : point + 1 + decimals);
    const std::size_t next = point + 1 + decimals;
    const bool tie = digits[next] == '5' && digits.find_first_not_of('0', next + 1) == std::string::npos;
    // Halves go up: away from zero above it, towards zero below it.
    const bool away = digits[next] > '5' || (digits[next] == '5' && (!negative || !tie));
    if (away) {
        std::size_t i = kept.size();
        bool carry = true;
        while (carry && i > 0) {
            char& c = kept[--i];
            if (c == '.') continue;
            carry = c == '9';
            c = carry ? '0' : char(c + 1);
        }
        if (carry) kept.insert(kept.begin(), '1');
    }
    const bool zero = kept.find_first_not_of("0.") == std::string::npos;
    return negative && !zero ? "-" + kept : kept;
}

void mergeMembers(platform::Value& into, const platform::Value& from, bool shallow);

void mergeMember(platform::Value& slot, bool present, const platform::Value& value, bool shallow)
{
    if (!shallow) {
        const bool container = value.is_object() || value.is_array();
        if (container && present && slot.type() == value.type()) {
            mergeMembers(slot, value, false);
            return;
        }
        if (value.is_null() && present) return;
    }
    slot = value;
}

void mergeMembers(platform::Value& into, const platform::Value& from, bool shallow)
{
    if (from.is_object()) {
        for (auto it = from.begin(); it != from.end(); ++it) {
            const bool present = into.contains(it.key());
            mergeMember(into[it.key()], present, it.value(), shallow);
        }
        return;
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        const bool present = i < into.size();
        if (!present) into.push_back(nullptr);
        mergeMember(into[i], present, from[i], shallow);
    }
}

} // namespace

const QRegularExpression& Helper::brTagRegExp()
{
    static const QRegularExpression re = makePattern("<br[^>]*>");
    return re;
}

const QRegularExpression& Helper::stripTagRegExp()
{
    static const QRegularExpression re = makePattern("<[^<]+?>");
    return re;
}

const QRegularExpression& Helper::stripAnchorTagRegExp()
{
    static const QRegularExpression re = makePattern("(<a[^>]*>|</a[^>]*>)");
    return re;
}

std::string Helper::getHumanReadableFilzesize(double bytes, unsigned decimals, unsigned minUnit)
{
    if (minUnit > UNIT_TERRABYTE) throw std::invalid_argument("getHumanReadableFilzesize: no unit above terabytes");
    if (std::isnan(bytes)) return std::string("0") + UNIT_TEXTS[std::max(minUnit, UNIT_BYTE) - 1];
    // The unit is chosen on the unrounded value, so a size just below a unit
    // boundary may read as 1024 of the smaller unit. A negative size takes
    // the unit its amount would.
    for (unsigned unit = UNIT_BYTE; unit < UNIT_TERRABYTE; ++unit) {
        if (unit < minUnit) continue;
        if (std::fabs(bytes) / std::pow(1024.0, unit) < 1) {
            return formatDecimals(bytes / std::pow(1024.0, unit - 1), decimals) + UNIT_TEXTS[unit - 1];
        }
    }
    return formatDecimals(bytes / std::pow(1024.0, 4), decimals) + UNIT_TEXTS[UNIT_TERRABYTE - 1];
}

std::string Helper::formatDecimals(double value, unsigned decimals)
{
    if (!std::isfinite(value)) return shortestFixed(value);
    const double factor = std::pow(10.0, decimals);
    const double product = value * factor;
    // The rounded product is a whole number of the last place; it is written
    // out digit by digit, as dividing by the factor again would not be exact
    // beyond 22 places.
    if (std::isfinite(product) && std::fabs(product) < 0x1p52) return placesText(roundHalfUp(product), decimals);
    // From 2^52 on the product has no fraction left to round, and with many
    // places it is not even finite: the value's own shortest text is rounded
    // in decimal instead.
    std::string text = roundDecimalText(shortestFixed(value), decimals);
    if (decimals == 0) return text;
    auto point = text.find('.');
    if (point == std::string::npos) {
        text += '.';
        point = text.size() - 1;
    }
    const std::size_t places = text.size() - point - 1;
    if (places < decimals) text.append(decimals - places, '0');
    return text;
}

std::string Helper::stripNewLines(const std::string& text)
{
    return replaceAll(replaceAll(replaceAll(text, "\r\n", " - "), "\r", " - "), "\n", " - ");
}

std::optional<std::string> Helper::stripNewLines(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    return stripNewLines(*text);
}

std::string Helper::stripTags(const std::string& text)
{
    QString q = QString::fromStdString(text);
    q.replace(brTagRegExp(), QStringLiteral("\n"));
    q.remove(stripTagRegExp());
    return q.toStdString();
}

std::optional<std::string> Helper::stripTags(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    return stripTags(*text);
}

std::string Helper::stripAnchorTags(const std::string& text)
{
    QString q = QString::fromStdString(text);
    q.remove(stripAnchorTagRegExp());
    return q.toStdString();
}

std::optional<std::string> Helper::stripAnchorTags(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    return stripAnchorTags(*text);
}

platform::Value Helper::objectMerge(const platform::Value& a, const platform::Value& b, bool shallow)
{
    // Values are copied on assignment, so the result shares nothing with a or b.
    platform::Value out = a;
    if (!b.is_object() && !b.is_array()) return out;
    if (out.is_null()) out = b.is_object() ? platform::Value::object() : platform::Value::array();
    if (out.type() != b.type()) return out;
    mergeMembers(out, b, shallow);
    return out;
}

std::string Helper::objectToString(const platform::Value& object, unsigned depth)
{
    std::string out;
    if (!object.is_object() && !object.is_array()) return out;
    std::size_t index = 0;
    for (auto it = object.begin(); it != object.end(); ++it, ++index) {
        const std::string key = object.is_object() ? it.key() : std::to_string(index);
        const platform::Value& value = it.value();
        out.append(depth, '\t');
        if (value.is_object() || value.is_array()) {
            out += key + ":\n" + objectToString(value, depth + 1);
        } else {
            const std::string text = value.is_string() ? value.get<std::string>() : platform::toJson(value);
            out += key + " = " + text + " (" + value.type_name() + ")\n";
        }
    }
    return out;
}

} // namespace application::utils

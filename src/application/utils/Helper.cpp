#include "application/utils/Helper.h"

#include <array>
#include <charconv>
#include <cmath>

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
    if (std::isnan(bytes)) {
        for (unsigned unit = UNIT_BYTE; unit <= UNIT_TERRABYTE; ++unit) {
            if (unit >= minUnit) return std::string("0") + UNIT_TEXTS[unit - 1];
        }
        return "0";
    }
    // The unit is chosen on the unrounded value, so a size just below a unit
    // boundary may read as 1024 of the smaller unit.
    for (unsigned unit = UNIT_BYTE; unit < UNIT_TERRABYTE; ++unit) {
        if (unit < minUnit) continue;
        if (bytes / std::pow(1024.0, unit) < 1) {
            return formatDecimals(bytes / std::pow(1024.0, unit - 1), decimals) + UNIT_TEXTS[unit - 1];
        }
    }
    return formatDecimals(bytes / std::pow(1024.0, 4), decimals) + UNIT_TEXTS[UNIT_TERRABYTE - 1];
}

std::string Helper::formatDecimals(double value, unsigned decimals)
{
    const double factor = std::pow(10.0, decimals);
    const double rounded = roundHalfUp(value * factor) / factor;
    std::string text = shortestFixed(rounded);
    if (decimals == 0 || !std::isfinite(rounded)) return text;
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

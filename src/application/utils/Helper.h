#pragma once

#include "platform/core/Value.h"

#include <QRegularExpression>

#include <optional>
#include <string>

namespace application::utils {

// Small operations on texts and plain data: file sizes for the download and
// installation dialogs, fixed-decimal numbers, markup removal from catalogue
// texts and the deep merge of plain data objects.
//
// Where a text may be missing the operations take and give
// std::optional<std::string>: a missing text stays missing.
class Helper {
public:
    Helper() = delete;

    // Minimum units of getHumanReadableFilzesize; units are powers of 1024.
    static constexpr unsigned UNIT_BYTE = 1;
    static constexpr unsigned UNIT_KILOBYTE = 2;
    static constexpr unsigned UNIT_MEGABYTE = 3;
    static constexpr unsigned UNIT_GIGABYTE = 4;
    static constexpr unsigned UNIT_TERRABYTE = 5;

    // A line-break tag with any attributes or slash.
    static const QRegularExpression& brTagRegExp();
    // Any tag: "<", as few characters other than "<" as possible, ">".
    static const QRegularExpression& stripTagRegExp();
    // An opening or closing tag whose name begins with "a".
    static const QRegularExpression& stripAnchorTagRegExp();

    // "1.50 KB": the size in the first unit from minUnit upward that the size
    // does not fill (terabytes at most), with `decimals` places; "0 MB" (no
    // places) for NaN. A negative size is written with the unit of its
    // amount. std::invalid_argument for a minUnit above UNIT_TERRABYTE.
    static std::string getHumanReadableFilzesize(double bytes, unsigned decimals = 2,
                                                 unsigned minUnit = UNIT_BYTE);

    // The value rounded half up to `decimals` places and written with exactly
    // that many digits after the point ("5.0", "0.00"); no point for 0 places.
    // Every finite value gives its digits, however large the value or the
    // number of places; NaN and the infinities give "NaN", "Infinity" and
    // "-Infinity".
    static std::string formatDecimals(double value, unsigned decimals = 2);

    // Replaces CR LF, then CR, then LF by " - ".
    static std::optional<std::string> stripNewLines(const std::optional<std::string>& text);
    static std::string stripNewLines(const std::string& text);
    static std::string stripNewLines(const char* text) { return stripNewLines(std::string(text)); }

    // Line-break tags become line feeds, every other tag is removed.
    static std::optional<std::string> stripTags(const std::optional<std::string>& text);
    static std::string stripTags(const std::string& text);
    static std::string stripTags(const char* text) { return stripTags(std::string(text)); }

    // Removes every tag whose name begins with "a".
    static std::optional<std::string> stripAnchorTags(const std::optional<std::string>& text);
    static std::string stripAnchorTags(const std::string& text);
    static std::string stripAnchorTags(const char* text) { return stripAnchorTags(std::string(text)); }

    // A new object from deep copies of a and b: every member of b is set on
    // the copy of a. Unless shallow, an object or array in b merges into an
    // object or array of a under the same key (arrays index by index), and a
    // null in b keeps a's value. A b that is no object or array leaves a copy of a.
    static platform::Value objectMerge(const platform::Value& a, const platform::Value& b, bool shallow = false);

    // A debugging dump: one line per member, nested objects indented by tabs.
    static std::string objectToString(const platform::Value& object, unsigned depth = 0);
};

} // namespace application::utils

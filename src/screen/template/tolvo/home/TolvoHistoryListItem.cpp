/*
 * Turns one history entry into display strings and signed points, then draws them as a table row.
 * fromEntry() reads the entry leniently, and pointsText() and dayAndTimeHtml() format what it
 * kept. The constructor draws nothing: build() makes the labels, the height and the line when the
 * row first reaches the stage. Until then rowHeight() is 0 and the label getters are null, so a
 * row must be on the stage before its height is used for stacking.
 */
#include "screen/template/tolvo/home/TolvoHistoryListItem.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Quad.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace screen::tmpl::tolvo {

using application::utils::scaled;
using screen::theme::VelmoTheme;

namespace {

// A missing key, null, boolean or nested value gives an empty string, so a malformed entry shows
// blank columns. A number becomes its JSON text, 4711 giving "4711".
std::string textOf(const platform::Value& entry, const char* key)
{
    if (!entry.is_object() || !entry.contains(key)) return {};
    const auto& v = entry[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return {};
}

std::optional<double> numberOf(const platform::Value& v)
{
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return std::nullopt;
    const std::string text = v.get<std::string>();
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const std::string trimmed = text.substr(first, last - first + 1);
    char* end = nullptr;
    const double d = std::strtod(trimmed.c_str(), &end);
    // The whole trimmed text must parse: " 30 " gives 30, but "30 pts" stops at the inner space
    // and gives none. An overflowing "1e999" parses as infinite and is refused too.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// One pass over the characters, so the ampersands it inserts are not escaped a second time. Quotes
// pass unchanged; the result is placed between tags, not in an attribute.
std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

double themeScale()
{
    auto theme = VelmoTheme::current();
    return theme ? theme->scale() : 1.0;
}

} // namespace

TolvoHistoryRecord TolvoHistoryRecord::fromEntry(const platform::Value& entry)
{
    TolvoHistoryRecord r;
    r.day = textOf(entry, "day");
    r.time = textOf(entry, "time");
    r.code = textOf(entry, "code");
    r.description = textOf(entry, "text");
    if (entry.is_object() && entry.contains("value")) {
        if (auto n = numberOf(entry["value"])) {
            const bool deposit = textOf(entry, "type") == "deposit";
            r.tolvos = deposit ? *n : -*n;
        }
    }
    return r;
}

std::string TolvoHistoryRecord::pointsText() const
{
    if (!tolvos) return {};
    const double v = *tolvos;
    std::string digits;
    // Below this bound whole doubles are exact and fit a long long, so 150.0 prints as "150".
    // Fractions and larger values get the shortest text that reads back to the same double, such
    // as "12.5".
    if (std::trunc(v) == v && std::fabs(v) < 9.0e15) {
        digits = std::to_string(static_cast<long long>(v));
    } else {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        digits.assign(buffer, result.ptr);
    }
    // A negated zero counts as zero or more.
    if (v >= 0 || v == 0) return " +" + (digits == "-0" ? std::string("0") : digits);
    return " " + digits;
}

std::string TolvoHistoryRecord::dayAndTimeHtml() const
{
    return escaped(day) + "<br><i>" + escaped(time) + "</i>";
}

TolvoHistoryListItem::TolvoHistoryListItem(TolvoHistoryRecord record, std::array<double, 4> columns, bool showLine)
    : _record(std::move(record)), _columns(columns), _showLine(showLine)
{
    // The listener removes itself before building, so a row that leaves the stage and returns does
    // not get a second set of labels.
    _initListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _initListener);
        build();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _initListener);
}

void TolvoHistoryListItem::build()
{
    auto theme = VelmoTheme::current();
    if (!theme) return;
    const double s = themeScale();
    const auto [c1, c2, c3, c4] = _columns;
    // Each text ends 5 scaled pixels short of its column, as a gap to the next. It is validated
    // here because the row height below is computed from the laid-out labels.
    auto regular = [&](double x, double width, const std::string& text, bool html) {
        auto l = theme->getLabelContentRegular();
        l->setTouchable(false);
        l->setX(x);
        l->setWidth(roundHalfUp(width - 5 * s));
        if (html) l->setIsHTML(true);
        l->setText(text);
        addChild(l);
        l->validate();
        return l;
    };
    _day = regular(0, c1, _record.dayAndTimeHtml(), true);
    _code = regular(c1, c2, _record.code + " ", false);
    _description = regular(c1 + c2, c3, _record.description + " ", false);

    _points = std::make_shared<platform::ui::Label>();
    theme->applyNewFormatOnProperties(_points->textProperties(), true, VelmoTheme::FONT_ARIAL, scaled(20, s),
                                      POINTS_RED, std::nullopt, std::nullopt, platform::display::TextAlign::Right,
                                      std::nullopt, screen::popup::tolvo::tolvoLanguage());
    _points->setTouchable(false);
    // Starting 5 scaled pixels late and being that much narrower keeps the right edge on the
    // column sum: with c3 200, c4 60 and s 1, the points run from 205 to 260 beyond the second
    // column.
    _points->setX(c1 + c2 + roundHalfUp(c3 + 5 * s));
    _points->setWidth(roundHalfUp(c4 - 5 * s));
    _points->setText(_record.pointsText());
    addChild(_points);
    _points->validate();

    // The tallest label sets the height, with 60 scaled pixels as the minimum and 10 of padding. A
    // tallest of 60 at s 1 gives a row of 70; points 25 high leave 45 free and sit at a third of
    // that, y 15.
    const double m = std::max({double(scaled(60, s)), _day->height(), _code->height(), _description->height()});
    _rowHeight = roundHalfUp(std::max(m, _points->height()) + 10 * s);
    _points->setY(roundHalfUp((_rowHeight - _points->height()) * 0.33));

    _line = std::make_shared<platform::display::Quad>(std::max(1.0, _points->x() + _points->width()),
                                                      std::max(1.0, double(scaled(1, s))), LINE_COLOUR);
    _line->setY(_rowHeight);
    if (!_showLine) _line->setAlpha(0);
    addChild(_line);

    auto life = lifeline();
    // The callback holds a bare this, so it asks the lifeline first whether the row still exists.
    nextFrame([this, life] {
        if (!life.alive()) return;
        if (!isFlattened()) flatten();
    });
}

void TolvoHistoryListItem::dispose()
{
    _day.reset();
    _code.reset();
    _description.reset();
    _points.reset();
    _line.reset();
    Sprite::dispose();
}

} // namespace screen::tmpl::tolvo

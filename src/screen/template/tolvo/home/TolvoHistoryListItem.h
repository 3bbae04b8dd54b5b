#pragma once

#include "platform/core/Value.h"
#include "platform/display/Sprite.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class Quad;
}
namespace platform::ui {
class Label;
}

namespace screen::tmpl::tolvo {

// One booking as the history shows it.
struct TolvoHistoryRecord {
    std::string day;
    std::string time;
    std::string code;
    std::string description;
    // The signed points; none for a value that is no number.
    std::optional<double> tolvos;

    // From a history entry ("day", "time", "code", "text", "value",
    // "type"): the value read as a number (a number or a numeric text),
    // negated unless the type is "deposit".
    static TolvoHistoryRecord fromEntry(const platform::Value& entry);
    // Column 4: " +150", " -30", " +0"; empty without a number.
    std::string pointsText() const;
    // Column 1: the day, a break and the time in italics, both escaped.
    std::string dayAndTimeHtml() const;
};

// A row of the booking history: booked (day and time on two lines), code,
// description and the signed points in red, right-aligned, over a bottom
// line (transparent on the last row). Built when first on the stage and
// flattened one frame later.
class TolvoHistoryListItem final : public platform::display::Sprite {
public:
    static constexpr std::uint32_t POINTS_RED = 0xE53122;
    static constexpr std::uint32_t LINE_COLOUR = 0xDBDBDB;

    TolvoHistoryListItem(TolvoHistoryRecord record, std::array<double, 4> columns, bool showLine = true);

    const std::shared_ptr<platform::ui::Label>& dayLabel() const { return _day; }
    const std::shared_ptr<platform::ui::Label>& codeLabel() const { return _code; }
    const std::shared_ptr<platform::ui::Label>& descriptionLabel() const { return _description; }
    const std::shared_ptr<platform::ui::Label>& pointsLabel() const { return _points; }
    const std::shared_ptr<platform::display::Quad>& line() const { return _line; }
    // The row's height without its line.
    double rowHeight() const { return _rowHeight; }

    void dispose() override;

private:
    void build();

    TolvoHistoryRecord _record;
    std::array<double, 4> _columns;
    bool _showLine;
    double _rowHeight = 0;
    std::shared_ptr<platform::ui::Label> _day;
    std::shared_ptr<platform::ui::Label> _code;
    std::shared_ptr<platform::ui::Label> _description;
    std::shared_ptr<platform::ui::Label> _points;
    std::shared_ptr<platform::display::Quad> _line;
    platform::Listener _initListener;
};

} // namespace screen::tmpl::tolvo

#pragma once

#include "screen/component/DrawableBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class Label;
class ScrollContainer;
}

namespace screen::component {

// A fixed-size, vertically scrolling table of word-wrapped text cells: a
// bold header row, body rows and footer lines. Filled while off the stage
// and laid out once, when it first reaches it; the column widths follow the
// widths of their texts (see columnWidths).
class TableObject final : public DrawableBase {
public:
    using Cell = std::optional<std::string>;

    TableObject(double width = NONE, double height = NONE, double scale = NONE);
    ~TableObject() override;

    void addColumn(const Cell& title);
    // The row must hold one cell per column; a cell may be empty or absent.
    void addRow(const std::optional<std::vector<Cell>>& row);
    // An empty or absent text adds nothing.
    void addFooter(const Cell& text);

    // The widths of the columns from what each needs, in a table `width`
    // wide: every column the share floor(width / n) while none needs more;
    // else the columns that need less keep what they need, and those that
    // need more share the share and what the others leave.
    static std::vector<double> columnWidths(const std::vector<double>& needed, double width);

    // Built once on the stage: the header labels and the rows' labels
    // (null for a blank cell), the footer labels.
    const std::vector<std::shared_ptr<platform::ui::Label>>& headerLabels() const { return _headerLabels; }
    const std::vector<std::vector<std::shared_ptr<platform::ui::Label>>>& rowLabels() const { return _rowLabels; }
    const std::vector<std::shared_ptr<platform::ui::Label>>& footerLabels() const { return _footerLabels; }
    const std::vector<double>& widths() const { return _widths; }
    const std::shared_ptr<platform::ui::ScrollContainer>& scroller() const { return _scroller; }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void checkModifiable() const;
    std::shared_ptr<platform::ui::Label> makeLabel(const std::string& text, bool bold);

    std::vector<std::string> _columns;
    std::vector<std::vector<Cell>> _rows;
    std::vector<std::string> _footers;
    std::vector<std::shared_ptr<platform::ui::Label>> _headerLabels;
    std::vector<std::vector<std::shared_ptr<platform::ui::Label>>> _rowLabels;
    std::vector<std::shared_ptr<platform::ui::Label>> _footerLabels;
    std::vector<double> _widths;
    std::shared_ptr<platform::ui::ScrollContainer> _scroller;
};

} // namespace screen::component

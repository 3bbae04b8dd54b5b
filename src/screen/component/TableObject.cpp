/*
 * Lays out a text table with a header, rows and footers inside a vertical scroller. Columns, then
 * rows, are collected as plain text before the table reaches the stage; _initialize() then builds
 * it in two passes. The first makes hidden labels at full width and records the room each column
 * needs. The second narrows the labels to the widths from columnWidths(), then places and shows
 * them row by row. Footers follow below.
 */
#include "screen/component/TableObject.h"

#include "platform/display/TextFormat.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/Scroller.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::component {

namespace ui = platform::ui;

namespace {

constexpr std::uint32_t TEXT_COLOUR = 0x333333;
// Room beside a cell's widest line, in pixels at every scale.
constexpr double CELL_ROOM = 8;

} // namespace

TableObject::TableObject(double width, double height, double scale) : DrawableBase(width, height, scale) {}

TableObject::~TableObject() = default;

void TableObject::checkModifiable() const
{
    if (stage()) throw std::logic_error("Cannot modify table after inserted to stage");
}

void TableObject::addColumn(const Cell& title)
{
    checkModifiable();
    // Rows are checked against the column count when they are added, and a further column would
    // leave them a cell short.
    if (!_rows.empty()) throw std::logic_error("Cannot add columns, after rows has been inserted");
    if (!title || title->empty()) throw std::invalid_argument("Column title cannot be empty");
    _columns.push_back(*title);
}

void TableObject::addRow(const std::optional<std::vector<Cell>>& row)
{
    checkModifiable();
    if (!row) throw std::invalid_argument("Cannot add empty row");
    if (row->size() != _columns.size()) throw std::invalid_argument("Row length must be equal to column length");
    _rows.push_back(*row);
}

void TableObject::addFooter(const Cell& text)
{
    checkModifiable();
    // An empty footer is skipped without an error, unlike an empty column title.
    if (!text || text->empty()) return;
    _footers.push_back(*text);
}

// Starts from equal whole-pixel shares. Columns that need less keep only their need, and what they
// leave is split evenly among those that need more, whatever the size of their need. Needs of 50,
// 120 and 200 in a width of 300: the share is 100, the spare 50, two columns are wide, so the
// widths are 50, 125 and 125. When no column exceeds its share, all get the share, which also
// avoids a division by zero.
std::vector<double> TableObject::columnWidths(const std::vector<double>& needed, double width)
{
    if (needed.empty()) return {};
    const double share = std::floor(width / double(needed.size()));
    double spare = 0;
    std::size_t wide = 0;
    for (double n : needed) {
        if (n < share) spare += share - n;
        if (n > share) ++wide;
    }
    std::vector<double> widths(needed.size(), share);
    if (wide == 0) return widths;
    for (std::size_t i = 0; i < needed.size(); ++i)
        widths[i] = needed[i] > share ? share + spare / double(wide) : needed[i];
    return widths;
}

std::shared_ptr<ui::Label> TableObject::makeLabel(const std::string& text, bool bold)
{
    auto label = std::make_shared<ui::Label>();
    platform::display::TextFormat format;
    format.font = theme::VelmoTheme::FONT_ARIAL;
    format.size = int(std::lround(13 * scale));
    format.color = TEXT_COLOUR;
    format.bold = bold;
    if (!bold) format.leading = 5 * scale;
    ui::TextRendererProperties properties;
    properties.textFormat = format;
    properties.wordWrap = true;
    label->setTextProperties(properties);
    label->setText(text);
    // The full table width lets the text be measured before it is squeezed into a column. The
    // label stays hidden until it has its place.
    label->setWidth(elementWidth);
    label->setVisible(false);
    _scroller->addChild(label);
    label->validate();
    return label;
}

void TableObject::_initialize()
{
    // Stricter than the base, which accepts one missing size: the width feeds the columns and the
    // height the scroller.
    if (std::isnan(elementWidth) || std::isnan(elementHeight))
        throw std::invalid_argument("Table requires a total width and height");
    if (_columns.empty()) throw std::invalid_argument("Cannot add empty table");

    _scroller = std::make_shared<ui::ScrollContainer>();
    _scroller->setSize(std::round(elementWidth), std::round(elementHeight));
    _scroller->setHorizontalScrollPolicy(ui::ScrollPolicy::Off);
    _scroller->setVerticalScrollPolicy(ui::ScrollPolicy::Auto);
    addChild(_scroller);

    std::vector<double> needed(_columns.size(), 0);
    auto measure = [&](const std::shared_ptr<ui::Label>& label, std::size_t column) {
        if (label) needed[column] = std::max(needed[column], label->textWidth() + CELL_ROOM);
    };
    for (std::size_t c = 0; c < _columns.size(); ++c) {
        _headerLabels.push_back(makeLabel(_columns[c], true));
        measure(_headerLabels.back(), c);
    }
    for (const auto& row : _rows) {
        std::vector<std::shared_ptr<ui::Label>> labels;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // An empty cell leaves a null entry, so a label's index in its row stays its column's
            // index.
            labels.push_back(row[c] && !row[c]->empty() ? makeLabel(*row[c], false) : nullptr);
            measure(labels.back(), c);
        }
        _rowLabels.push_back(std::move(labels));
    }
    _widths = columnWidths(needed, elementWidth);

    double y = 0;
    auto place = [&](const std::vector<std::shared_ptr<ui::Label>>& labels) {
        double x = 0;
        double rowHeight = 0;
        for (std::size_t c = 0; c < labels.size(); ++c) {
            if (const auto& label = labels[c]) {
                label->setWidth(_widths[c]);
                // Validated again at the column's width, so that the height read for the row is
                // that of the wrapped text.
                label->validate();
                label->setPosition(x, y);
                label->setVisible(true);
                rowHeight = std::max(rowHeight, label->height());
            }
            // Empty cells advance x too, which keeps later cells under their headers. A row of
            // only empty cells adds no height.
            x += _widths[c];
        }
        y += rowHeight;
    };
    place(_headerLabels);
    for (const auto& labels : _rowLabels) place(labels);
    for (const auto& text : _footers) {
        auto label = makeLabel(text, false);
        // Footers keep the full width set by makeLabel() and have no part in the column widths.
        // Their step is rounded: a height of 20.4 moves y on by 22.
        label->setPosition(0, y);
        label->setVisible(true);
        y += std::round(label->height() + 2);
        _footerLabels.push_back(std::move(label));
    }
    // Comes last because the labels have their final sizes and positions only now.
    _scroller->remeasureContent();
}

void TableObject::dispose()
{
    _columns.clear();
    _rows.clear();
    _footers.clear();
    _headerLabels.clear();
    _rowLabels.clear();
    _footerLabels.clear();
    _scroller.reset();
    DrawableBase::dispose();
}

} // namespace screen::component

/*
 * Shows a set of questions and answers as a scrolling stack and keeps the stack closed up as
 * entries open and close. Entries handed over before the stage is reached are only stored, and
 * _initialize renders them later; afterwards setEntries clears the scroller and renders at once.
 * Rendering creates the views, puts the spacer last and then runs _positionEntries, which works
 * out every y from the top down. The same pass runs after each toggle and after the show-more
 * button is tapped.
 */
#include "screen/component/faq/FaqEntryList.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/Scroller.h"
#include "screen/component/faq/FaqEntry.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::component::faq {

namespace ui = platform::ui;

FaqEntryList::FaqEntryList(double width, double height) : _width(width), _height(height) {}

FaqEntryList::~FaqEntryList() = default;

void FaqEntryList::onAddedToStage()
{
    Sprite::onAddedToStage();
    if (_built) return;
    _built = true;
    _initialize();
}

void FaqEntryList::_initialize()
{
    if (auto theme = screen::theme::VelmoTheme::current()) _scale = theme->scale();
    _scroller = std::make_shared<ui::ScrollContainer>();
    _scroller->setSize(_width, _height);
    _scroller->setHorizontalScrollPolicy(ui::ScrollPolicy::Off);
    _scroller->setVerticalScrollPolicy(ui::ScrollPolicy::On);
    addChild(_scroller);
    _renderEntries();
}

std::vector<std::shared_ptr<FaqEntry>> FaqEntryList::entries() const
{
    // The scroller also holds the show-more block and the spacer, so the children are filtered by
    // type.
    std::vector<std::shared_ptr<FaqEntry>> result;
    if (!_scroller) return result;
    for (const auto& child : _scroller->children())
        if (auto entry = std::dynamic_pointer_cast<FaqEntry>(child)) result.push_back(std::move(entry));
    return result;
}

void FaqEntryList::setEntries(std::vector<model::tmpl::faq::ModelFaqEntry> entries)
{
    _entries = std::move(entries);
    if (!_built || !_scroller) return;
    // Runs from the last child to the first, since a removal shifts the indexes of the children
    // after it. The spacer stays and is used again for the new entries.
    for (int i = _scroller->numChildren() - 1; i >= 0; --i) {
        if (_scroller->getChildAt(i).get() == _spacer.get()) continue;
        _scroller->removeChildAt(i, true);
    }
    _showMore.reset();
    _showMoreButton.reset();
    _scroller->setVerticalScrollPosition(0);
    _renderEntries();
}

void FaqEntryList::_createEntries(std::size_t from, std::size_t to)
{
    // Leaves a margin of 42 scaled units on both sides, matching the x that _positionEntries sets:
    // a list 640 wide at scale 1 gives entries 556 wide.
    const double itemWidth = std::round(_width - 2 * 42 * _scale);
    for (std::size_t i = from; i < to; ++i) {
        auto entry = std::make_shared<FaqEntry>((*_entries)[i], itemWidth);
        entry->addEventListener(ui::Button::EVENT_TRIGGERED,
                                platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _positionEntries(); })));
        _scroller->addChild(entry);
    }
}

void FaqEntryList::_renderEntries()
{
    if (!_built || !hasEntries()) return;
    // 30 entries are all built at once; 31 give 20 and a block announcing 11 more; 250 are cut to
    // 100, so the block announces 80.
    const std::size_t count = std::min(LIMIT, _entries->size());
    if (count > FIRST + TOLERANCE) {
        _createEntries(0, FIRST);
        auto theme = screen::theme::VelmoTheme::current();
        if (!theme) throw std::runtime_error("No theme");
        const double itemWidth = std::round(_width - 2 * 42 * _scale);
        _showMore = std::make_shared<platform::display::Sprite>();
        auto label = theme->getLabelContentRegular(true);
        label->setText(" " + textExtendCopyPrefix + " " + std::to_string(count - FIRST) + " " + textExtendCopySuffix + " ");
        label->setWidth(itemWidth);
        _showMore->addChild(label);
        label->validate();
        _showMoreButton = theme->getButtonBlue();
        _showMoreButton->setLabel(" " + textExtendButton + " ");
        _showMoreButton->setWidth(itemWidth * 0.25);
        _showMoreButton->setPosition(std::round(itemWidth * 0.5 - itemWidth * 0.25 * 0.5),
                                     std::round(label->height() + 15 * _scale));
        _showMoreButton->addEventListener(ui::Button::EVENT_TRIGGERED,
                                          platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _showAll(); })));
        _showMore->addChild(_showMoreButton);
        _scroller->addChild(_showMore);
        _showMoreButton->validate();
    } else {
        _createEntries(0, count);
    }
    moveSpacerLast();
    _positionEntries();
}

void FaqEntryList::_showAll()
{
    if (!_showMore) return;
    // The block goes at the end of its own button's tap.
    auto block = _showMore;
    _showMore.reset();
    _showMoreButton.reset();
    _scroller->removeChild(block.get(), true);
    // The first FIRST entries already exist, so building starts behind them. The new views are
    // appended, which keeps them in list order.
    _createEntries(FIRST, std::min(LIMIT, _entries->size()));
    moveSpacerLast();
    _positionEntries();
}

void FaqEntryList::moveSpacerLast()
{
    if (_spacer) _scroller->setChildIndex(_spacer.get(), _scroller->numChildren() - 1);
}

// Relies on the order of the scroller's children being the order of the entries, and on
// getRealHeight being current for each.
void FaqEntryList::_positionEntries()
{
    if (!_built || !hasEntries() || !_scroller) return;
    const double x = std::round(42 * _scale);
    double y = std::round(35 * _scale);
    for (const auto& child : _scroller->children()) {
        auto* entry = dynamic_cast<FaqEntry*>(child.get());
        if (!entry) continue;
        entry->setPosition(x, y);
        y += std::round(entry->getRealHeight() + 8 * _scale);
    }
    if (_showMore) {
        y += std::round(10 * _scale);
        _showMore->setPosition(x, y);
        y += std::round(_showMore->height() + 8 * _scale);
    }
    // An invisible block after the last item that adds a bottom margin to the scrolled content.
    // The first pass creates it, which is why moveSpacerLast has to accept that there is none yet.
    if (!_spacer) {
        _spacer = std::make_shared<platform::display::Quad>(1, std::round(35 * _scale), 0xFFFFFF);
        _spacer->setAlpha(0);
        _scroller->addChild(_spacer);
    }
    _spacer->setY(y);
    _scroller->remeasureContent();
}

void FaqEntryList::dispose()
{
    _entries.reset();
    _scroller.reset();
    _showMore.reset();
    _showMoreButton.reset();
    _spacer.reset();
    Sprite::dispose();
}

} // namespace screen::component::faq

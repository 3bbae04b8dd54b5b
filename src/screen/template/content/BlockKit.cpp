/*
 * Builds the labels, link columns and taps of content blocks and reads the values they need from
 * model data. Both label makers end in placeLabel, which adds and measures, so a caller can place
 * the next piece from the label's height at once. For a column of links, sortedLinks gives the
 * order, addLinkButtons stacks the buttons with their titles from linkTitle, and a trigger ends in
 * fireIntent. The functions keep no state between calls, and without a current theme they fall
 * back to plain labels and buttons.
 */
#include "screen/template/content/BlockKit.h"

#include "application/utils/ScaleUtil.h"
#include "model/base/ModelParameter.h"
#include "model/base/ThemeScale.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/Intent.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace screen::tmpl::content {

using screen::theme::VelmoTheme;

int themeScaled(int n)
{
    return application::utils::scaled(n, model::base::ThemeScale::current().scale());
}

double scaledDesign(double value, double s)
{
    // The magnitude is tested before the cast because a double outside int's range must not be
    // converted. 2.5 at scale 1 takes the path below and gives 3, and -2.5 gives -2.
    if (value == std::floor(value) && std::abs(value) < 1e9) return application::utils::scaled(int(value), s);
    return std::floor(value * s + 0.5);
}

namespace {

// Untouchable, at (x, y), the text and one blank; added, then measured (a
// styled label takes its style when it first reaches the stage).
std::shared_ptr<platform::ui::Label> placeLabel(platform::display::DisplayObjectContainer& parent,
                                                std::shared_ptr<platform::ui::Label> label, double x, double y,
                                                double width, const model::base::Text& text)
{
    label->setTouchable(false);
    label->setPosition(x, y);
    label->setWidth(width);
    // The blank is added even to a missing text, so the label is never empty when it is measured.
    label->setText(text.value_or("") + " ");
    parent.addChild(label);
    label->validate();
    return label;
}

} // namespace

std::shared_ptr<platform::ui::Label> addHeadlineLabel(platform::display::DisplayObjectContainer& parent, int size,
                                                      double x, double y, double width, const model::base::Text& text,
                                                      std::uint32_t colour, std::optional<double> leading)
{
    auto label = std::make_shared<platform::ui::Label>();
    // Only the text size goes through the theme's scale; x, y, width and leading are used as
    // given, so the caller scales them.
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(label->textProperties(), true, VelmoTheme::FONT_LINO240, themeScaled(size),
                                          colour, std::nullopt, std::nullopt, std::nullopt, leading);
    return placeLabel(parent, std::move(label), x, y, width, text);
}

std::shared_ptr<platform::ui::Label> addContentLabel(platform::display::DisplayObjectContainer& parent, double x,
                                                     double y, double width, const model::base::Text& text)
{
    auto theme = VelmoTheme::current();
    auto label = theme ? theme->getLabelContentRegular() : std::make_shared<platform::ui::Label>();
    label->setIsHTML(true);
    return placeLabel(parent, std::move(label), x, y, width, text);
}

std::uint32_t parseColourCode(const std::string& text)
{
    auto begin = text.begin();
    auto end = text.end();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    while (end != begin && std::isspace(static_cast<unsigned char>(*(end - 1)))) --end;
    const std::string s(begin, end);
    if (s.empty()) return 0;
    std::uint64_t value = 0;
    // A bare "0x" is too short for this branch; it fails in the decimal one at the 'x' and gives
    // 0.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (std::size_t n = 2; n < s.size(); ++n) {
            const char c = s[n];
            if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            // Only the low 32 bits are kept, so a long text cannot overflow.
            value = ((value << 4) | std::uint64_t(digit)) & 0xFFFFFFFFull;
        }
    } else {
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
            // The value is below 2^32 before each step, so ten times it plus 9 fits in 64 bits.
            // The mask leaves the number modulo 2^32: "4294967297" becomes 1.
            value = (value * 10 + std::uint64_t(c - '0')) & 0xFFFFFFFFull;
        }
    }
    // Drops the top byte: "0xFF112233" gives 0x112233, and the decimal "255" gives 0x0000FF.
    return std::uint32_t(value) & 0xFFFFFFu;
}

std::vector<std::shared_ptr<model::base::ModelIntent>>
sortedLinks(const model::base::Table<model::base::ModelIntent>& intents)
{
    std::vector<std::shared_ptr<model::base::ModelIntent>> links;
    if (!intents) return links;
    // Null entries are left out here and below because the sort and addLinkButtons dereference
    // each link. The unnamed intent goes in first, and as the sort is stable it stays ahead of
    // others with an equal linkage.
    if (intents->unnamed() && *intents->unnamed()) links.push_back(*intents->unnamed());
    for (const auto& [key, intent] : intents->named())
        if (intent) links.push_back(intent);
    // The table's keys are the linkages; std::string compares by code unit.
    std::stable_sort(links.begin(), links.end(),
                     [](const auto& a, const auto& b) { return a->linkage.value_or("") < b->linkage.value_or(""); });
    return links;
}

std::optional<std::string> linkTitle(const model::base::ModelIntent& intent)
{
    if (!intent.parameters) return std::nullopt;
    const auto titles = intent.parameters->getParam("title");
    if (titles.empty() || !titles.front()) return std::nullopt;
    if (const std::string* t = titles.front()->text()) return *t;
    // A first value that is not a text gives an empty string, not nullopt, so a caller can still
    // tell it from a missing title.
    return std::string();
}

void fireIntent(const std::shared_ptr<model::base::ModelIntent>& model, const std::optional<std::string>& title)
{
    if (!model) return;
    auto intent = std::make_shared<screen::Intent>(model);
    if (title) (*intent->data)[screen::Intent::DATA_TITLE] = *title;
    intent->dispatch();
}

// The running y advances by each measured button. At scale 1, two buttons 40 high from y 100: the
// line lies at 146, the second button starts at 161 and bottom is 207, which includes the gap of 6
// under the last button. With no links, bottom is y itself.
LinkColumn addLinkButtons(platform::display::DisplayObjectContainer& parent, const platform::Disposable& owner,
                          const std::vector<std::shared_ptr<model::base::ModelIntent>>& links, double x, double y,
                          double width, double scale)
{
    LinkColumn column;
    auto theme = VelmoTheme::current();
    for (std::size_t n = 0; n < links.size(); ++n) {
        const auto& link = links[n];
        auto button = theme ? theme->getButtonArrowRight() : std::make_shared<platform::ui::Button>();
        button->setPosition(x, y);
        button->setWidth(width);
        button->setLabel(linkTitle(*link).value_or("") + " ");
        // The closure holds its own reference to the link, so the model outlives the `links`
        // vector. No title is handed to fireIntent, so it writes none into the intent's data.
        button->addEventListener(
            platform::ui::Button::EVENT_TRIGGERED,
            platform::makeListener(platform::guarded(owner, [link](platform::Event&) { fireIntent(link); })));
        parent.addChild(button);
        // Has to run before height() is read below, or the line and the next button would be
        // placed from an unmeasured height.
        button->validate();
        column.buttons.push_back(button);
        y += button->height() + 6 * scale;
        if (n + 1 < links.size()) {
            auto line = std::make_shared<platform::display::Quad>(width + application::utils::scaled(16, scale), 1,
                                                                  0xE8E8E8);
            // The line sticks out by 8 scaled units on both sides of the buttons, hence the 16
            // added to its width.
            line->setPosition(std::floor(x - application::utils::scaled(8, scale) + 0.5), y);
            line->setTouchable(false);
            parent.addChild(line);
            y += application::utils::scaled(15, scale);
        }
    }
    column.bottom = y;
    return column;
}

// Unlike the link buttons, the callback is not tied to an owner's life, so a caller that captures
// a block must guard it or drop the tap in time. onTap must not be empty, as it is called
// unchecked.
std::shared_ptr<platform::display::TapGesture> makeTap(platform::display::DisplayObject& target,
                                                       std::function<void()> onTap)
{
    // Callers have to accept a null result; parts::dropTap does.
    if (!platform::display::GestureManager::hasCurrent()) return nullptr;
    auto tap = std::make_shared<platform::display::TapGesture>(target);
    tap->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                          platform::makeListener([fn = std::move(onTap)](platform::Event&) { fn(); }));
    return tap;
}

} // namespace screen::tmpl::content

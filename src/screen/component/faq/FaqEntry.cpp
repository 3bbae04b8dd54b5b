/*
 * Builds one question-and-answer view when it first reaches the stage: a themed button, a hidden
 * answer label under it and a thin separator line below. A tap runs toggle, which shows or hides
 * the answer and moves the separator. The separator's place decides the entry's height, so whoever
 * stacks entries has to read getRealHeight again after a toggle.
 */
#include "screen/component/faq/FaqEntry.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::component::faq {

namespace ui = platform::ui;

FaqEntry::FaqEntry(model::tmpl::faq::ModelFaqEntry entry, double width) : _entry(std::move(entry)), _width(width) {}

FaqEntry::~FaqEntry() = default;

void FaqEntry::onAddedToStage()
{
    Sprite::onAddedToStage();
    // An entry may leave the stage and come back; building again would add a second set of
    // children.
    if (_built) return;
    _built = true;
    _initialize();
}

void FaqEntry::_initialize()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    _scale = theme->scale();
    _button = theme->getBlockButtonFaqLink();
    _button->setLabel(_entry.question + " ");
    _button->setWidth(_width);
    _button->addEventListener(ui::Button::EVENT_TRIGGERED,
                              platform::makeListener(platform::guarded(*this, [this](platform::Event& e) {
                                  if (e.target() == _button.get()) toggle();
                              })));
    addChild(_button);
    // Validated before the answer is placed, because its x comes from the button's icon and gap
    // and its y from the button's height. An icon 20 wide with a gap of 10 puts the answer at x
    // 30, and in an entry 500 wide it is then 470 wide.
    _button->validate();

    const auto* icon = _button->iconFor(ui::ButtonState::Up);
    const double x = std::round((icon ? icon->width() : 0) + _button->gap());
    _answer = theme->getLabelContentRegular();
    _answer->setText(_entry.answer + " ");
    _answer->setPosition(x, std::round(_button->height() + 15 * _scale));
    _answer->setWidth(std::round(_width - x));
    _answer->setVisible(false);
    _answer->setTouchable(false);
    addChild(_answer);
    _answer->validate();

    _separator = std::make_shared<platform::display::Quad>(_width, std::max(1.0, std::round(_scale)), 0xDBDBDB);
    _separator->setTouchable(false);
    _separator->setY(std::round(_button->height() + 8 * _scale));
    addChild(_separator);
}

void FaqEntry::toggle()
{
    if (!_button || !_button->isEnabled()) return;
    _open = !_open;
    _button->setSelected(_open);
    _answer->setVisible(_open);
    if (_open) {
        _answer->validate();
        _separator->setY(std::round(_answer->y() + _answer->height() + 25 * _scale));
    } else {
        _separator->setY(std::round(_button->height() + 8 * _scale));
    }
    // Sent last, when the separator has its new y, so a listener that calls getRealHeight gets the
    // height after the change.
    dispatchEventWith(ui::Button::EVENT_TRIGGERED, false);
}

double FaqEntry::getRealHeight() const
{
    return _separator ? _separator->y() + _separator->height() : 0;
}

void FaqEntry::lock()
{
    if (_button) _button->setEnabled(false);
}

void FaqEntry::unlock()
{
    if (_button) _button->setEnabled(true);
}

void FaqEntry::dispose()
{
    _button.reset();
    _answer.reset();
    _separator.reset();
    Sprite::dispose();
}

} // namespace screen::component::faq

/*
 * Turns the two buttons of a confirmation dialog into calls of onConfirm or onAbort. The headline
 * and copy are read when _initialize builds the controls, but a callback is looked up through its
 * member pointer at the press, so it can be set until then.
 */
#include "screen/popup/ConfirmationPopup.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace screen::popup {

void ConfirmationPopup::_initialize()
{
    StandardDialogPopup::_initialize();
    const double g5 = 5 * scale;
    if (tHeadline && !tHeadline->empty()) addHeadline(*tHeadline, g5);
    if (tCopy && !tCopy->empty()) addCopy(*tCopy, g5);
    addGap(15 * scale);
    auto ok = addButton(text("dialogue-button-ok"), 10 * scale);
    auto abort = addButton(text("dialogue-button-abort"), 0);
    // Closed first, then the caller hears the choice.
    auto choose = [this](std::function<void()> ConfirmationPopup::*which) {
        return platform::makeListener(platform::guarded(*this, [this, which](platform::Event&) {
            // Copied first because close() disposes the dialog; the local copy does not depend on
            // its members.
            auto callback = this->*which;
            close();
            if (callback) callback();
        }));
    };
    ok->addEventListener(platform::ui::Button::EVENT_TRIGGERED, choose(&ConfirmationPopup::onConfirm));
    abort->addEventListener(platform::ui::Button::EVENT_TRIGGERED, choose(&ConfirmationPopup::onAbort));
    fitTo(*abort);
}

} // namespace screen::popup

#pragma once

#include "screen/popup/StandardDialogPopup.h"

#include "platform/core/Subscriptions.h"

#include <memory>

namespace screen::popup {

// The start-up failure dialog, opened outside the popup stack: a reset
// button (hides both buttons, shows a loader, clears all storage and
// restarts when that is done or the app object reports "error", whichever is
// first) and a restart button (restarts at once). Nothing closes it.
class AppErrorPopup final : public StandardDialogPopup {
public:
    using StandardDialogPopup::StandardDialogPopup;

    const std::shared_ptr<platform::ui::Button>& resetButton() const { return _reset; }
    const std::shared_ptr<platform::ui::Button>& restartButton() const { return _restart; }
    const std::shared_ptr<platform::display::DisplayObject>& loader() const { return _loader; }

protected:
    void _initialize() override;

private:
    void onReset();
    void finish();

    std::shared_ptr<platform::ui::Button> _reset;
    std::shared_ptr<platform::ui::Button> _restart;
    std::shared_ptr<platform::display::DisplayObject> _loader;
    platform::Subscriptions _appSubscription;
    bool _finished = false;
};

} // namespace screen::popup

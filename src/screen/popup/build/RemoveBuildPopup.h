#pragma once

#include "platform/core/Subscriptions.h"
#include "screen/popup/StandardDialogPopup.h"

#include <memory>

namespace platform::display {
class MovieClip;
}
namespace platform::ui {
class Button;
class Label;
}

namespace screen::popup {

// Asks whether the installed catalogue shall be removed. Confirm hides the
// question behind the loader animation, shrinks the dialog to it, clears
// the catalogue and the temp directory and restarts the app once that has
// ended or failed (the start-up sequence deals with whatever is left).
// Abort closes the dialog and changes nothing. The preferences are never
// touched.
class RemoveBuildPopup final : public StandardDialogPopup {
public:
    // std::logic_error "Cannot remove build without a build installed" when
    // the app object holds no build object.
    explicit RemoveBuildPopup(double popupWidth = NONE, double popupHeight = NONE, double scale = NONE);
    ~RemoveBuildPopup() override;

    // Built once shown; null before.
    const std::shared_ptr<platform::ui::Button>& confirmButton() const { return _confirm; }
    const std::shared_ptr<platform::ui::Button>& abortButton() const { return _abort; }
    const std::shared_ptr<platform::ui::Label>& copyLabel() const { return _copy; }
    const std::shared_ptr<platform::display::MovieClip>& loader() const { return _loader; }
    bool isRemoving() const { return _removing; }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void confirm();
    void removed();

    bool _swapInstallationContext = false;
    bool _removing = false;
    bool _restarted = false;
    std::shared_ptr<platform::ui::Label> _copy;
    std::shared_ptr<platform::ui::Button> _confirm;
    std::shared_ptr<platform::ui::Button> _abort;
    std::shared_ptr<platform::display::MovieClip> _loader;
    platform::Subscriptions _appSubscription;
};

} // namespace screen::popup

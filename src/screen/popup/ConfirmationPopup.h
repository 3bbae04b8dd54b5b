#pragma once

#include "screen/popup/StandardDialogPopup.h"

#include <functional>
#include <optional>
#include <string>

namespace screen::popup {

// Asks the user to confirm: an optional headline and copy, an OK and an
// abort button. Either button closes the dialog first, then calls its
// callback, so a callback may push the next dialog.
class ConfirmationPopup final : public StandardDialogPopup {
public:
    using StandardDialogPopup::StandardDialogPopup;

    std::function<void()> onConfirm;
    std::function<void()> onAbort;
    std::optional<std::string> tHeadline;
    std::optional<std::string> tCopy;

protected:
    void _initialize() override;
};

} // namespace screen::popup

#pragma once

#include "screen/popup/StandardDialogPopup.h"
#include "update/UpdateContainer.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
}

namespace screen::popup {

// Shows one update offer in the standard dialog layout: the offer's
// headline (or the fallback of its type), an optional context line, the
// description, Update and Abort. Update fires the offer's "default" intent
// and leaves the dialog open (an app offer's store link may be opened as
// often as the user likes); Abort closes it. The back key does not close it.
//
// While open it holds the app's installation flag, when nobody else held
// it, so the hourly update service starts no run meanwhile.
class UpdatePopup final : public StandardDialogPopup {
public:
    static constexpr const char* TYPE_APP = "app";
    static constexpr const char* TYPE_BUILD = "build";

    explicit UpdatePopup(update::UpdateContainer container, double popupWidth = NONE, double popupHeight = NONE,
                         double scale = NONE);
    ~UpdatePopup() override;

    const update::UpdateContainer& container() const { return _container; }
    // "app" or "build": which fallback headline shows; set before it is shown.
    std::string type = TYPE_APP;

    // Built once shown; null before.
    const std::shared_ptr<platform::ui::Button>& updateButton() const { return _updateButton; }
    const std::shared_ptr<platform::ui::Button>& abortButton() const { return _abortButton; }
    const std::shared_ptr<platform::ui::Label>& headlineLabel() const { return _headline; }
    const std::shared_ptr<platform::ui::Label>& contextLabel() const { return _context; }
    const std::shared_ptr<platform::ui::Label>& descriptionLabel() const { return _description; }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void fireDefaultIntent();

    update::UpdateContainer _container;
    bool _swapInstallationContext = false;
    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _context;
    std::shared_ptr<platform::ui::Label> _description;
    std::shared_ptr<platform::ui::Button> _updateButton;
    std::shared_ptr<platform::ui::Button> _abortButton;
};

} // namespace screen::popup

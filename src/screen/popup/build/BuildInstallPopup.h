#pragma once

#include "model/base/ModelTypes.h"
#include "platform/core/Subscriptions.h"
#include "screen/popup/DialogPopup.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {
class MovieClip;
}
namespace platform::ui {
class Button;
class Label;
class ProgressBar;
}
namespace task::kol {
class BuildInstallTask;
}

namespace screen::popup {

// Runs one catalogue installation and shows it: the step, the bytes of the
// download, a progress bar with its percent, and three error panes (general
// and disk space with Retry, critical with Restart app). Abort is offered
// through steps 1 and 2 and on the two retry panes; it waits for the
// installer's stop (which clears the temp directory) behind the loader
// animation, then closes, unless a critical error arrived meanwhile. Success
// restarts the app without closing. All texts are in the installation's
// language.
class BuildInstallPopup final : public DialogPopup {
public:
    static constexpr double WIDTH_OF_STAGE = 0.37;
    static constexpr double BUTTON_WIDTH = 0.737;

    // std::invalid_argument "Parameter market and language cannot be null"
    // or "Parameter packagesSelected cannot be empty".
    BuildInstallPopup(model::base::Text market, model::base::Text language,
                      std::optional<std::vector<std::string>> packagesSelected, double popupWidth = NONE,
                      double popupHeight = NONE, double scale = NONE);
    ~BuildInstallPopup() override;

    const std::string& market() const { return _market; }
    const std::string& language() const { return _language; }
    const std::vector<std::string>& packagesSelected() const { return _packagesSelected; }

    // Made and run when first shown.
    const std::shared_ptr<task::kol::BuildInstallTask>& installTask() const { return _installTask; }

    // The parts of the view, built once shown.
    struct View {
        std::shared_ptr<platform::ui::Label> headline;
        std::shared_ptr<platform::display::Sprite> progressPane;
        std::shared_ptr<platform::ui::Label> stageText;
        std::shared_ptr<platform::ui::Label> sizeDetail;
        std::shared_ptr<platform::ui::ProgressBar> bar;
        std::shared_ptr<platform::ui::Label> percent;
        std::shared_ptr<platform::ui::Button> abort;
        std::shared_ptr<platform::display::Sprite> generalPane;
        std::shared_ptr<platform::ui::Label> generalText;
        std::shared_ptr<platform::ui::Button> generalRetry;
        std::shared_ptr<platform::display::Sprite> diskSpacePane;
        std::shared_ptr<platform::ui::Label> diskSpaceText;
        std::shared_ptr<platform::ui::Button> diskSpaceRetry;
        std::shared_ptr<platform::display::Sprite> criticalPane;
        std::shared_ptr<platform::ui::Label> criticalText;
        std::shared_ptr<platform::ui::Button> restart;
        std::shared_ptr<platform::display::MovieClip> loader;
    };
    const View& view() const { return _view; }
    bool isAborting() const { return _aborting; }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void buildView();
    void subscribe();
    void onRun();
    void onUpdate(const std::any& data);
    void onError();
    void onDiskSpace(const std::any& data);
    void onCritical();
    void onStop();
    void onComplete();
    void abort();
    void retry();
    void restartApp();
    void showOnly(platform::display::Sprite* pane);
    void placeAbortBelow(const platform::display::DisplayObject& above, double gap);
    void placeProgress();
    void fitHeight();
    std::string text(const std::string& key) const;

    std::string _market;
    std::string _language;
    std::vector<std::string> _packagesSelected;
    std::shared_ptr<task::kol::BuildInstallTask> _installTask;
    bool _swapInstallationContext = false;
    bool _aborting = false;
    bool _criticalWhileAborting = false;
    bool _critical = false;
    std::optional<unsigned> _lastStep;
    double _innerWidth = 0;
    View _view;
};

} // namespace screen::popup

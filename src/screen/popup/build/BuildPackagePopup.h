#pragma once

#include "model/base/ModelTypes.h"
#include "platform/core/Subscriptions.h"
#include "screen/popup/DialogPopup.h"
#include "task/kol/ApiResults.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Button;
class Label;
}
namespace screen::component::market {
class BuildPackageList;
}
namespace task::kol {
class ApiPackageTask;
}

namespace screen::popup {

// The package configurator: asks the catalogue API for the offer of one
// market and language, shows it as a package list with the total size, and
// on Download fires "build-package-installation" with the market, the
// language and the chosen hashes. Download is enabled only while the chosen
// size is above zero and the choice holds at least one hash. A failed
// request shows Retry and Abort. The dialog stays open, stopped, beneath the
// installation dialog, and is itself again (with its choice) when that
// closes.
class BuildPackagePopup : public DialogPopup {
public:
    static constexpr double WIDTH_OF_STAGE = 0.49;

    // std::invalid_argument "Parameter market and language cannot be null".
    BuildPackagePopup(model::base::Text market, model::base::Text language, double popupWidth = NONE,
                      double popupHeight = NONE, double scale = NONE);
    ~BuildPackagePopup() override;

    const std::string& market() const { return _market; }
    const std::string& language() const { return _language; }
    const std::shared_ptr<task::kol::ApiPackageTask>& task() const { return _task; }

    // The views; at most one exists at a time.
    struct LoadingView {
        std::shared_ptr<platform::display::Sprite> container;
        std::shared_ptr<platform::ui::Label> text;
    };
    struct ErrorView {
        std::shared_ptr<platform::display::Sprite> container;
        std::shared_ptr<platform::ui::Label> text;
        std::shared_ptr<platform::ui::Button> retry;
        std::shared_ptr<platform::ui::Button> abort;
    };
    struct PackageView {
        std::shared_ptr<platform::display::Sprite> container;
        std::shared_ptr<platform::ui::Label> headline;
        std::shared_ptr<platform::ui::Label> copy;
        std::shared_ptr<platform::ui::Label> removalHint;
        std::shared_ptr<platform::ui::Label> totalCaption;
        std::shared_ptr<platform::ui::Label> totalValue;
        std::shared_ptr<platform::ui::Button> abort;
        std::shared_ptr<platform::ui::Button> download;
        std::shared_ptr<component::market::BuildPackageList> list;
    };
    const std::optional<LoadingView>& loadingView() const { return _loadingContainer; }
    const std::optional<ErrorView>& errorView() const { return _errorContainer; }
    const std::optional<PackageView>& packageView() const { return _packageContainer; }

    void dispose() override;

protected:
    virtual void _onTaskComplete(const std::any& data);
    virtual void _onTaskError();
    virtual void _onTaskRun();
    void _initialize() override;
    virtual void _clearScreens();
    virtual void _showLoadingScreen();
    virtual void _showErrorScreen();
    virtual void _showPackageScreen(const task::kol::PackageOffer& offer);

private:
    void onListChange();
    void download();
    void fitToContent(const platform::display::DisplayObject& view);
    std::string globalText(const std::string& key) const;

    std::string _market;
    std::string _language;
    std::shared_ptr<task::kol::ApiPackageTask> _task;
    std::optional<LoadingView> _loadingContainer;
    std::optional<ErrorView> _errorContainer;
    std::optional<PackageView> _packageContainer;
    bool _swapInstallationContext = false;
    double _innerWidth = 0;
};

} // namespace screen::popup

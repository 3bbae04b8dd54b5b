#pragma once

#include "screen/component/DrawableBase.h"

#include <memory>

namespace platform::display {
class MovieClip;
}
namespace platform::ui {
class Button;
class Label;
}
namespace task::kol {
class ApiMarketTask;
}

namespace screen::component::market {

// Fetches the market list for the market screen: a loading view (text and
// loader animation) while the request runs, an error view (text and Retry)
// when it fails; "complete" with the task::kol::MarketList once it
// succeeded, after which the request is gone. start() runs the request,
// stop() cancels a running one and leaves the view as it is.
class MarketLoader final : public DrawableBase {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";

    explicit MarketLoader(double width = NONE, double height = NONE, double scale = NONE);
    ~MarketLoader() override;

    void draw() override;
    void start() override;
    void stop() override;
    void dispose() override;

    const std::shared_ptr<task::kol::ApiMarketTask>& task() const { return _task; }
    bool showsError() const { return _error; }
    const std::shared_ptr<platform::ui::Label>& loadingText() const { return _loadingText; }
    const std::shared_ptr<platform::display::MovieClip>& animation() const { return _animation; }
    const std::shared_ptr<platform::ui::Label>& errorText() const { return _errorText; }
    const std::shared_ptr<platform::ui::Button>& retryButton() const { return _retry; }

protected:
    void _initialize() override;

private:
    void showView(bool error);

    bool _error = false;
    std::shared_ptr<platform::ui::Label> _loadingText;
    std::shared_ptr<platform::display::MovieClip> _animation;
    std::shared_ptr<platform::ui::Label> _errorText;
    std::shared_ptr<platform::ui::Button> _retry;
    std::shared_ptr<task::kol::ApiMarketTask> _task;
};

} // namespace screen::component::market

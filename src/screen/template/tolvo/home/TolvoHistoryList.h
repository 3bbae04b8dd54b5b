#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Button;
class Label;
class ScrollContainer;
} // namespace platform::ui
namespace task::tolvo {
class HistoryTask;
}

namespace screen::tmpl {
class TemplateBase;
}

namespace screen::tmpl::tolvo {

// The booking history of the loyalty home: a header of four columns
// (booked, code, description, points) over a scroll area that shows the
// loader while the history loads, then at most 40 rows, an empty notice, or
// the error with a try-again button. It loads when built, on
// synchronize() (a booking) and from try-again; a load asked for while one
// runs, or off the stage, or without a logged-in account, is dropped.
class TolvoHistoryList final : public platform::display::Sprite {
public:
    static constexpr std::size_t MAX_ITEMS = 40;
    static constexpr std::uint32_t LINE_COLOUR = 0xDBDBDB;

    TolvoHistoryList(const std::shared_ptr<TemplateBase>& owner, double width, double height, double scale);
    ~TolvoHistoryList() override;

    void synchronize();

    const std::array<double, 4>& dimensions() const { return _dimensions; }
    const std::shared_ptr<platform::ui::ScrollContainer>& scrollArea() const { return _scroll; }
    const std::vector<std::shared_ptr<platform::ui::Label>>& headerLabels() const { return _header; }
    bool isLoading() const { return _task != nullptr; }
    // The error copy and try-again button while the error shows, else none.
    const std::shared_ptr<platform::ui::Label>& errorCopy() const { return _errorCopy; }
    const std::shared_ptr<platform::ui::Button>& tryAgainButton() const { return _tryAgain; }
    const std::shared_ptr<platform::ui::Label>& notice() const { return _notice; }

    // Column widths of an inner width: 19 %, 22 %, the rest, 14 %.
    static std::array<double, 4> columnsFor(double innerWidth);

    void dispose() override;

private:
    void build();
    void renderItems(const std::optional<std::string>& error);
    void clearArea();

    std::weak_ptr<TemplateBase> _owner;
    double _width;
    double _height;
    double _scale;
    std::array<double, 4> _dimensions{};
    std::shared_ptr<task::tolvo::HistoryTask> _task;
    std::shared_ptr<platform::ui::ScrollContainer> _scroll;
    std::vector<std::shared_ptr<platform::ui::Label>> _header;
    std::shared_ptr<platform::ui::Label> _errorCopy;
    std::shared_ptr<platform::ui::Button> _tryAgain;
    std::shared_ptr<platform::ui::Label> _notice;
    platform::Subscriptions _userSubscriptions;
    platform::Listener _initListener;
};

} // namespace screen::tmpl::tolvo

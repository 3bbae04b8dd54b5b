#pragma once

#include "application/utils/BitmapLoader.h"
#include "screen/popup/tolvo/LoaderPopup.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {
class Image;
class Texture;
} // namespace platform::display

namespace task::tolvo {
class BookingTask;
}

namespace screen::popup::tolvo {

// The popup in which a typed code is booked: the loader popup's loading
// and error views, and after a successful booking its success view with the
// points won and, when the reply carries one, a promotion (separator,
// picture, headline and subline) above the proceed button, whose tap closes
// the popup.
//
// "complete" comes before the success view is built; from then on the
// popup is finished and never books again (it is started anew when a web
// stage above it closes). "error" comes from the error view's button.
// Disposal aborts the picture loads and frees their textures.
class BookingPopup final : public LoaderPopup {
public:
    static constexpr const char* VIEW_SUCCESS = "success";
    static constexpr std::uint32_t POINTS_RED = 0xE53122;

    BookingPopup();
    ~BookingPopup() override;

    void setTask(std::shared_ptr<task::tolvo::BookingTask> task);
    bool isFinished() const { return _finished; }

    const std::shared_ptr<platform::display::Sprite>& successGroup() const { return _successGroup; }
    const std::shared_ptr<platform::ui::Label>& pointsLabel() const { return _points; }
    const std::shared_ptr<platform::ui::Label>& unitLabel() const { return _unit; }
    const std::shared_ptr<platform::ui::Label>& headlineLabel() const { return _headline; }
    const std::shared_ptr<platform::ui::Label>& promotionHeadline() const { return _promotionHeadline; }
    const std::shared_ptr<platform::ui::Label>& promotionSubline() const { return _promotionSubline; }
    const std::shared_ptr<platform::ui::Button>& proceedButton() const { return _proceed; }
    // The picture slot's top within the group, or NaN without a slot.
    double pictureSlot() const { return _slot; }
    const std::shared_ptr<platform::display::Image>& picture() const { return _picture; }
    std::size_t pendingLoads() const { return _tickets.size(); }

    void dispose() override;

protected:
    bool _runsTask() const override;
    void onTaskComplete(task::tolvo::LoaderTask& source) override;

private:
    void buildSuccess();
    std::shared_ptr<platform::ui::Label> label(const std::string& font, int size, std::uint32_t colour, bool bold,
                                               bool embedAlways = false) const;
    double add(const std::shared_ptr<platform::ui::Label>& l, double y);

    std::shared_ptr<task::tolvo::BookingTask> _booking;
    bool _finished = false;
    double _slot;
    std::shared_ptr<platform::display::Sprite> _successGroup;
    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _points;
    std::shared_ptr<platform::ui::Label> _unit;
    std::shared_ptr<platform::ui::Label> _promotionHeadline;
    std::shared_ptr<platform::ui::Label> _promotionSubline;
    std::shared_ptr<platform::ui::Button> _proceed;
    std::shared_ptr<platform::display::Image> _picture;
    std::vector<application::utils::BitmapLoader::Ticket> _tickets;
    std::map<std::string, std::shared_ptr<platform::display::Texture>, std::less<>> _textures;
};

} // namespace screen::popup::tolvo

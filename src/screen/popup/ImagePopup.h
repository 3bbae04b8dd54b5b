#pragma once

#include "application/utils/BitmapLoader.h"
#include "screen/popup/Popup.h"

#include <memory>
#include <string>

namespace platform::display {
class Image;
class MovieClip;
} // namespace platform::display

namespace platform::ui {
class Label;
}

namespace screen::popup {

// One picture over the whole screen, below the standard header: as large as
// the content area allows, never magnified beyond 2 (sd) or 4 (hd) times its
// pixels, centred. It loads at its first start; a stop during the load
// cancels it, so the next start loads again. A picture that cannot be read
// or decoded shows the error text (and the source in debug builds).
class ImagePopup final : public Popup {
public:
    enum LoadState : unsigned { NotLoading = 0, Loading = 1, Shown = 2, Failed = 3 };

    explicit ImagePopup(std::string source);
    ~ImagePopup() override;

    void start() override;
    void stop() override;
    void dispose() override;

    unsigned loadState() const { return _loadState; }
    const std::shared_ptr<platform::display::Image>& image() const { return _image; }
    const std::shared_ptr<platform::display::MovieClip>& loaderAnimation() const { return _loaderAnim; }
    const std::shared_ptr<platform::ui::Label>& errorLabel() const { return _errorLabel; }
    const std::shared_ptr<platform::ui::ScrollContainer>& contentArea() const { return _content; }

protected:
    void _initialize() override;

private:
    void onLoaded(const application::utils::BitmapLoader::Bitmap& bitmap);
    void onFailed();
    void removeLoader();

    std::string _source;
    unsigned _loadState = NotLoading;
    application::utils::BitmapLoader::Ticket _loaderTicket = 0;
    std::shared_ptr<platform::display::Image> _image;
    std::shared_ptr<platform::display::MovieClip> _loaderAnim;
    std::shared_ptr<platform::ui::Label> _errorLabel;
};

} // namespace screen::popup

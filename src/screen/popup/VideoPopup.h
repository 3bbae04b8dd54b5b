#pragma once

#include "platform/core/Subscriptions.h"
#include "screen/popup/Popup.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Button;
class Label;
class Slider;
} // namespace platform::ui

namespace screen::component::video {
class VideoPlayback;
}

namespace screen::popup {

// One local video full screen on black, without header, with its own control
// bar at the bottom: play/pause, the position as m:ss, a seek slider and a
// close button. Until the player can play only the close button shows;
// then the video starts by itself. Start and stop of the popup do not pause
// it; disposal ends it. The Back key does not close it. A source that names no existing local file shows the
// error text.
class VideoPopup final : public Popup {
public:
    // A file URL or native path.
    explicit VideoPopup(const std::string& source);
    ~VideoPopup() override;

    // " m:ss " is the label; this is the text between the blanks.
    static std::string _formatSeconds(double seconds);

    const std::optional<std::string>& file() const { return _file; }
    const std::shared_ptr<component::video::VideoPlayback>& playback() const { return _playback; }
    const std::shared_ptr<platform::ui::Button>& playButton() const { return _playButton; }
    const std::shared_ptr<platform::ui::Button>& pauseButton() const { return _pauseButton; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return _closeButton; }
    const std::shared_ptr<platform::ui::Label>& timeLabel() const { return _timeLabel; }
    const std::shared_ptr<platform::ui::Slider>& slider() const { return _slider; }
    const std::shared_ptr<platform::ui::Label>& errorLabel() const { return _errorLabel; }
    bool isPlaying() const { return _isPlaying; }

    void dispose() override;

protected:
    // Only the close button ends the video (a forced close): the Back key
    // and unforced closes leave it open.
    bool _isCloseable() const override { return false; }
    void _initialize() override;
    void _showErrorView();

private:
    void buildControls();
    void onCanPlay();
    void showTime(double seconds);

    std::shared_ptr<component::video::VideoPlayback> _playback;
    std::optional<std::string> _file;
    std::shared_ptr<platform::display::Sprite> _controls;
    std::shared_ptr<platform::ui::Button> _playButton;
    std::shared_ptr<platform::ui::Button> _pauseButton;
    std::shared_ptr<platform::ui::Button> _closeButton;
    std::shared_ptr<platform::ui::Label> _timeLabel;
    std::shared_ptr<platform::ui::Slider> _slider;
    std::shared_ptr<platform::ui::Label> _errorLabel;
    platform::Subscriptions _subscriptions;
    bool _isPlaying = false;
    bool _slideAutoResume = false;
    bool _internalSlideValueChange = false;
};

} // namespace screen::popup

/*
 * Plays one local film and keeps a control bar in step with it. The constructor resolves the
 * source to a path, _initialize() builds the bar and the playback view, and onCanPlay() wires the
 * two together once the view reports that it can play. From then on playback events set the
 * buttons, label and slider, while the buttons and slider command the player.
 * _internalSlideValueChange separates slider moves made by code from those made by the user, so
 * the two directions do not feed each other.
 */
#include "screen/popup/VideoPopup.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/file/FilePath.h"
#include "platform/native/VideoPlayerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/Slider.h"
#include "screen/ScreenMath.h"
#include "screen/component/video/VideoPlayback.h"
#include "screen/popup/PopupViews.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>
#include <filesystem>

namespace screen::popup {

using application::utils::scaled;
using screen::component::video::VideoPlayback;
using screen::theme::VelmoTheme;

namespace {

constexpr int CONTROLS_HEIGHT = 70;
constexpr int CONTROLS_OFFSET = 15;

// Gives a path only when a regular file is there. Empty input, a URL that does not convert, a
// directory and a file system error give nullopt, which _initialize() turns into the error text.
std::optional<std::string> localFile(const std::string& source)
{
    if (source.empty()) return std::nullopt;
    std::string path = source;
    if (source.find(':') != std::string::npos) {
        auto fromUrl = platform::file::fromUrl(source);
        if (!fromUrl) return std::nullopt;
        path = *fromUrl;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec) return std::nullopt;
    return path;
}

// Makes a new Image on each call, so one texture can serve several places in the display tree.
// Null means there is no theme or no texture, and callers must check for it.
std::shared_ptr<platform::display::Image> skinImage(const std::string& name)
{
    auto theme = VelmoTheme::current();
    const auto* t = theme ? theme->getTexture(name) : nullptr;
    if (!t || !t->texture) return nullptr;
    auto image = std::make_shared<platform::display::Image>(t->texture);
    image->setScale(theme->definitionScale());
    return image;
}

std::shared_ptr<platform::ui::Button> skinButton(const std::string& name)
{
    auto button = std::make_shared<platform::ui::Button>();
    auto up = skinImage(name);
    auto down = skinImage(name + "-down");
    if (up) {
        button->setSize(up->width(), up->height());
        button->setDefaultSkin(up);
    }
    if (down) button->setSkin(platform::ui::ButtonState::Down, down);
    button->validate();
    return button;
}

} // namespace

VideoPopup::VideoPopup(const std::string& source) : _file(localFile(source))
{
    contentBackgroundColor = 0x000000;
    _hasHeader = false;
    _isUserCloseable = false;
}

VideoPopup::~VideoPopup() = default;

std::string VideoPopup::_formatSeconds(double seconds)
{
    // Rounds to the nearest second before splitting: 59.5 becomes 60 and gives "1:00", 75.2 gives
    // "1:15". NaN and infinity count as 0, which also keeps the cast to an integer defined for
    // them, and negative times are raised to 0. Minutes are not carried into hours, so 3600 gives
    // "60:00".
    const double whole = std::isfinite(seconds) ? std::floor(std::max(0.0, seconds) + 0.5) : 0;
    const auto total = static_cast<long long>(whole);
    const long long minutes = total / 60;
    const long long rest = total % 60;
    return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

void VideoPopup::_initialize()
{
    Popup::_initialize();
    buildControls();
    // The controls exist by now, so the close button is there with the error text too; without it
    // the user could not leave, as unforced closes are refused.
    if (!_file) {
        _showErrorView();
        return;
    }
    const double s = VelmoTheme::current() ? VelmoTheme::current()->scale() : 1;
    const double w = _content->explicitWidth();
    // The film gets the height above the bar: content 768 high at scale 1 leaves 768 - 70 = 698.
    const double h = roundHalfUp(_content->explicitHeight() - scaled(CONTROLS_HEIGHT, s));
    try {
        _playback = std::make_shared<VideoPlayback>(*_file, w, h, s);
        _subscriptions.listenOnce(*_playback, VideoPlayback::EVENT_CAN_PLAY,
                                  platform::guarded(*this, [this](platform::Event&) { onCanPlay(); }));
        _content->addChildAt(_playback, 1);
    } catch (const std::exception&) {
        // If the constructor threw, _playback is still null; if a later step did, there is a view
        // to dispose of.
        if (auto p = std::exchange(_playback, nullptr)) p->dispose();
        _showErrorView();
    }
}

void VideoPopup::buildControls()
{
    auto theme = VelmoTheme::current();
    const double s = theme ? theme->scale() : 1;
    const double W = _content->explicitWidth();
    const double barH = scaled(CONTROLS_HEIGHT, s);
    const double offset = scaled(CONTROLS_OFFSET, s);
    _controls = std::make_shared<platform::display::Sprite>();
    _controls->setY(_content->explicitHeight() - barH);
    _content->addChild(_controls);
    auto middle = [barH](double height) { return roundHalfUp((barH - height) / 2); };

    _playButton = skinButton("video-playback-play");
    _pauseButton = skinButton("video-playback-pause");
    _closeButton = skinButton("video-playback-close");
    // Play and pause share one spot and stay hidden until onCanPlay(); after that the handlers
    // show one at a time.
    for (auto* b : {&_playButton, &_pauseButton}) {
        (*b)->setX(offset);
        (*b)->setY(middle((*b)->height()));
        (*b)->setVisible(false);
        _controls->addChild(*b);
    }

    _timeLabel = std::make_shared<platform::ui::Label>();
    if (theme)
        theme->applyNewFormatOnProperties(_timeLabel->textProperties(), false, VelmoTheme::FONT_ARIAL, scaled(11, s),
                                          0xFFFFFF, std::nullopt, std::nullopt, platform::display::TextAlign::Right);
    _timeLabel->setX(offset + std::max(_playButton->width(), _pauseButton->width()));
    _timeLabel->setWidth(scaled(45, s));
    _timeLabel->setText(" 0:00 ");
    _timeLabel->setVisible(false);
    _controls->addChild(_timeLabel);
    _timeLabel->validate();
    _timeLabel->setY(middle(_timeLabel->height()));

    _closeButton->setX(W - _closeButton->width() - offset);
    _closeButton->setY(middle(_closeButton->height()));
    _controls->addChild(_closeButton);

    _slider = std::make_shared<platform::ui::Slider>();
    _slider->setMinimum(0);
    _slider->setMaximum(100);
    _slider->setStep(0.1);
    _slider->setPageStep(5);
    _slider->setValue(0);
    _slider->setLiveDragging(false);
    auto before = std::make_shared<platform::display::Quad>(10, 10, 0xCCCCCC);
    auto after = std::make_shared<platform::display::Quad>(10, 10, 0x5C5C5C);
    before->setTouchable(false);
    after->setTouchable(false);
    _slider->setMinimumTrackSkin(before);
    _slider->setMaximumTrackSkin(after);
    if (auto thumb = skinImage("video-playback-slider-thumb")) {
        // Half the thumb's width as negative padding lets its centre reach both ends of the track:
        // a thumb 24 wide gives -12.
        const double inset = roundHalfUp(thumb->width() * -0.5);
        _slider->setThumbSkin(thumb);
        _slider->setMinimumPadding(inset);
        _slider->setMaximumPadding(inset);
    }
    const double sliderX = _timeLabel->x() + _timeLabel->width() + scaled(15, s);
    _slider->setX(sliderX);
    // Fills the room between label and close button. If the slider starts at 115 and the close
    // button stands at 969, the width at scale 1 is 969 - 10 - 115 = 844.
    _slider->setSize(_closeButton->x() - scaled(10, s) - sliderX, scaled(8, s));
    _slider->setY(middle(_slider->height()));
    _slider->setVisible(false);
    _controls->addChild(_slider);

    _closeButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                   platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                       close(true);
                                   })));
}

void VideoPopup::showTime(double seconds)
{
    _timeLabel->setText(" " + _formatSeconds(seconds) + " ");
}

void VideoPopup::onCanPlay()
{
    if (!_playback || !_playback->player()) return;
    auto player = _playback->player();
    // The slider now counts in seconds, so its value can go straight to setCurrentTime(). A film
    // of 200 seconds gets a page step of 10.
    _slider->setMaximum(player->duration());
    _slider->setPageStep(std::round(_slider->maximum() * 0.05));
    _pauseButton->setVisible(true);
    _timeLabel->setVisible(true);
    _slider->setVisible(true);
    _isPlaying = false;
    _slideAutoResume = false;
    _internalSlideValueChange = false;

    auto on = [this](auto fn) { return platform::guarded(*this, fn); };
    // Pauses a running film when the user takes hold of the slider and notes that it was running.
    // _isPlaying drops at once, without waiting for EVENT_PAUSE. A film that was already paused
    // stays paused after the seek.
    _subscriptions.listen(*_slider, platform::ui::Slider::EVENT_BEGIN_INTERACTION, on([this](platform::Event&) {
        auto p = _playback ? _playback->player() : nullptr;
        if (_isPlaying && p) {
            p->pause();
            _isPlaying = false;
            _slideAutoResume = true;
        } else {
            _slideAutoResume = false;
        }
    }));
    _subscriptions.listen(*_slider, platform::ui::Slider::EVENT_CHANGE, on([this](platform::Event&) {
        auto p = _playback ? _playback->player() : nullptr;
        // Only a change by the user seeks; one caused by a time update would otherwise send the
        // player back to a position it has just reported.
        if (!_internalSlideValueChange && p) {
            p->setCurrentTime(_slider->value());
            showTime(_slider->value());
            if (_slideAutoResume) {
                p->play();
                _slideAutoResume = false;
            }
        }
        _internalSlideValueChange = false;
    }));
    _subscriptions.listen(*_playback, VideoPlayback::EVENT_TIME_UPDATE, on([this](platform::Event& e) {
        const double* seconds = e.dataAs<double>();
        _internalSlideValueChange = true;
        _slider->setValue(seconds ? *seconds : 0);
        showTime(_slider->value());
        // The flag stays up through validate(), so a change event raised there is still taken as
        // internal.
        _slider->validate();
        _internalSlideValueChange = false;
    }));
    _subscriptions.listen(*_playback, VideoPlayback::EVENT_PLAY, on([this](platform::Event&) {
        _playButton->setVisible(false);
        _pauseButton->setVisible(true);
        _isPlaying = true;
    }));
    _subscriptions.listen(*_playback, VideoPlayback::EVENT_PAUSE, on([this](platform::Event&) {
        _playButton->setVisible(true);
        _pauseButton->setVisible(false);
        _isPlaying = false;
    }));
    _subscriptions.listen(*_playback, VideoPlayback::EVENT_END, on([this](platform::Event&) {
        _playButton->setVisible(true);
        _pauseButton->setVisible(false);
        // Resets the display alone: the flag keeps this 0 from becoming a seek.
        _internalSlideValueChange = true;
        _slider->setValue(0);
        _timeLabel->setText(" 0:00 ");
        _internalSlideValueChange = false;
        _isPlaying = false;
    }));
    _subscriptions.listen(*_playButton, platform::ui::Button::EVENT_TRIGGERED, on([this](platform::Event&) {
        if (_playback && _playback->player()) _playback->player()->play();
    }));
    _subscriptions.listen(*_pauseButton, platform::ui::Button::EVENT_TRIGGERED, on([this](platform::Event&) {
        if (_playback && _playback->player()) _playback->player()->pause();
    }));
    player->play();
    // Set without waiting for EVENT_PLAY, so a slider touch in between still pauses the film and
    // resumes it after the seek.
    _isPlaying = true;
}

void VideoPopup::_showErrorView()
{
    auto theme = VelmoTheme::current();
    const double s = theme ? theme->scale() : 1;
    _errorLabel = std::make_shared<platform::ui::Label>();
    if (theme)
        theme->applyNewFormatOnProperties(_errorLabel->textProperties(), false, VelmoTheme::FONT_ARIAL, scaled(13, s),
                                          0xFFFFFF, true, std::nullopt, platform::display::TextAlign::Center,
                                          double(scaled(5, s)));
    _errorLabel->setWidth(_content->explicitWidth());
    _errorLabel->setText(errorText("webview-error", {}, _file ? platform::file::toUrl(*_file) : std::string()));
    _content->addChild(_errorLabel);
    _errorLabel->validate();
    _errorLabel->setY(_content->explicitHeight() / 2 - _errorLabel->height() / 2);
}

void VideoPopup::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    // Listeners go before the playback is disposed of, so an event from its shutdown cannot reach
    // widgets that are being released.
    _subscriptions.clear();
    if (auto p = std::exchange(_playback, nullptr)) p->dispose();
    _controls.reset();
    _playButton.reset();
    _pauseButton.reset();
    _closeButton.reset();
    _timeLabel.reset();
    _slider.reset();
    _errorLabel.reset();
    Popup::dispose();
}

} // namespace screen::popup

#pragma once

#include "platform/native/VideoPlayerView.h"

#include <QPointer>

#include <string>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace platform::display {
class DisplayWindow;
}

namespace platform::native {

// The desktop player view over Qt Multimedia: a QVideoWidget in the display
// window's native-view layer at the view port times its scale, so the
// picture covers the stage area the view port was taken from. Without a
// window the player plays unseen.
class QtVideoPlayerView final : public VideoPlayerView {
public:
    QtVideoPlayerView(display::DisplayWindow* window, const QRectF& viewPort, double viewPortScale,
                      std::string baseDirectory);
    ~QtVideoPlayerView() override;

    void initialize(bool autoBuffer, bool autoPlayInline, bool showControls) override;
    void load(const std::string& relativePath, const std::string& mimeType = MP4) override;
    void play() override;
    void pause() override;
    void stop() override;
    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    QRectF viewPort() const override { return _viewPort; }

    // The stage rectangle the picture covers.
    QRectF stageRect() const;
    QVideoWidget* widget() const;
    QMediaPlayer* player() const;

    void dispose() override;

private:
    void send(const char* event);

    QPointer<display::DisplayWindow> _window;
    QRectF _viewPort;
    double _scale;
    std::string _baseDirectory;
    QPointer<QVideoWidget> _widget;
    QPointer<QMediaPlayer> _player;
    QPointer<QAudioOutput> _audio;
    bool _initialized = false;
    bool _canPlaySent = false;
    bool _autoPlay = false;
};

} // namespace platform::native

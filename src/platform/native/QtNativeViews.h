#pragma once

#include "platform/native/NativeViews.h"

#include <QPointer>

namespace platform::display {
class DisplayWindow;
}

namespace platform::native {

// The desktop's native views in a display window (none shown without one):
// web views over Qt WebEngine and a video player view over Qt Multimedia,
// whose ffmpeg back-end it selects unless the environment names another.
class QtNativeViews final : public NativeViews {
public:
    explicit QtNativeViews(display::DisplayWindow* window);
    ~QtNativeViews() override;

    std::shared_ptr<WebView> createWebView() override;
    bool videoPlayerOffered() const override { return true; }
    std::shared_ptr<VideoPlayerView> createVideoPlayer(const QRectF& viewPort, double viewPortScale,
                                                       const std::string& baseDirectory) override;

    // Selects the ffmpeg back-end of Qt Multimedia unless QT_MEDIA_BACKEND is
    // set; before the first player is made.
    static void selectMediaBackend();

private:
    QPointer<display::DisplayWindow> _window;
};

} // namespace platform::native

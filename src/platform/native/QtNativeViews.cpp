/*
 * Makes web and video views for one display window. The constructor settles the media back-end
 * first, since Qt Multimedia reads that choice from the environment when it starts up.
 */
#include "platform/native/QtNativeViews.h"

#include "platform/display/DisplayWindow.h"
#include "platform/native/QtVideoPlayerView.h"
#include "platform/native/QtWebView.h"

#include <QtGlobal>

namespace platform::native {

QtNativeViews::QtNativeViews(display::DisplayWindow* window) : _window(window)
{
    selectMediaBackend();
}

QtNativeViews::~QtNativeViews() = default;

void QtNativeViews::selectMediaBackend()
{
    // A variable that is set but empty counts as unset; any other value is kept.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

std::shared_ptr<WebView> QtNativeViews::createWebView()
{
    // The pointer is null once the window has been destroyed, and the view is then made without
    // one.
    return std::make_shared<QtWebView>(_window.data());
}

std::shared_ptr<VideoPlayerView> QtNativeViews::createVideoPlayer(const QRectF& viewPort, double viewPortScale,
                                                                  const std::string& baseDirectory)
{
    return std::make_shared<QtVideoPlayerView>(_window.data(), viewPort, viewPortScale, baseDirectory);
}

} // namespace platform::native

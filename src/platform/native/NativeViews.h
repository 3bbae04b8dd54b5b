#pragma once

#include "platform/core/Current.h"

#include <QRectF>

#include <memory>
#include <string>

namespace platform::native {

class VideoPlayerView;
class WebView;

// Makes the platform's native views. The newest one that still exists is
// current; without one there are no native views (headless runs).
class NativeViews {
public:
    NativeViews() = default;
    NativeViews(const NativeViews&) = delete;
    NativeViews& operator=(const NativeViews&) = delete;
    virtual ~NativeViews() = default;

    static NativeViews* current() { return Current<NativeViews>::get(); }

    // A web view showing "about:blank", not attached.
    virtual std::shared_ptr<WebView> createWebView() = 0;
    virtual bool videoPlayerOffered() const = 0;
    // A player over `viewPort` (player units; times `viewPortScale` gives
    // stage units) for files below `baseDirectory`; null when none is offered.
    virtual std::shared_ptr<VideoPlayerView> createVideoPlayer(const QRectF& viewPort, double viewPortScale,
                                                               const std::string& baseDirectory) = 0;

private:
    Current<NativeViews> _current{*this};
};

} // namespace platform::native

#pragma once

#include "platform/core/EventDispatcher.h"

#include <QRectF>

#include <string>

namespace platform::native {

// A web view that lies above the whole display list while attached, at a
// view port in stage coordinates. It loads one URL at a time and reports
// "complete" when the page has loaded and "error" when it could not be
// shown. UI thread only.
class WebView : public EventDispatcher {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_ERROR = "error";
    static constexpr const char* BLANK = "about:blank";

    virtual void loadURL(const std::string& url) = 0;
    virtual void stop() = 0;
    // Shows the view at the rectangle; a second attach only moves it.
    virtual void attach(const QRectF& viewPort) = 0;
    virtual void detach() = 0;
    virtual void setViewPort(const QRectF& viewPort) = 0;
    virtual QRectF viewPort() const = 0;
    virtual bool isAttached() const = 0;
    // The URL last asked for ("about:blank" at first).
    virtual std::string location() const = 0;
};

} // namespace platform::native

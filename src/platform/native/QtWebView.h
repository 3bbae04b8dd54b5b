#pragma once

#include "platform/native/WebView.h"

#include <QPointer>

class QWebEngineView;

namespace platform::display {
class DisplayWindow;
}

namespace platform::native {

// The desktop web view: a QWebEngineView in the display window's native-view
// layer. It joins the window at the first attach and is only hidden by
// detach; dispose takes it out of the window. Without a window nothing is
// shown, and pages still load.
class QtWebView final : public WebView {
public:
    explicit QtWebView(display::DisplayWindow* window);
    ~QtWebView() override;

    void loadURL(const std::string& url) override;
    void stop() override;
    void attach(const QRectF& viewPort) override;
    void detach() override;
    void setViewPort(const QRectF& viewPort) override;
    QRectF viewPort() const override { return _viewPort; }
    bool isAttached() const override { return _attached; }
    std::string location() const override { return _location; }

    QWebEngineView* view() const;

    void dispose() override;

private:
    void onLoadFinished(bool ok);

    QPointer<display::DisplayWindow> _window;
    QPointer<QWebEngineView> _view;
    QRectF _viewPort;
    bool _attached = false;
    std::string _location = BLANK;
};

} // namespace platform::native

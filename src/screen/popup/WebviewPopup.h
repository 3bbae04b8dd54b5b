#pragma once

#include "platform/core/Subscriptions.h"
#include "screen/popup/Popup.h"

#include <QRectF>

#include <memory>
#include <string>

namespace platform::net {
class HttpRequest;
}

namespace platform::native {
class WebView;
}

namespace platform::ui {
class Label;
}

namespace screen::popup {

// A web page, or a local HTML file, in the platform's web view over the
// content area below the header. A remote page is probed first: it shows
// only when its server answers 200 or 202 (the probe's body is never read);
// anything else, and any failure of the probe or the view, shows the error
// text in place of the page. The view is attached while the popup is
// started and detached while it is stopped; a stop during the probe makes
// the next start probe again.
class WebviewPopup final : public Popup {
public:
    // A remote URL, or with `isLocal` a native file path.
    explicit WebviewPopup(std::string url, bool isLocal = false);
    ~WebviewPopup() override;

    void start() override;
    void stop() override;
    void dispose() override;

    const std::string& url() const { return _url; }
    bool isLocal() const { return _isLocal; }
    bool loaded() const { return _loaded; }
    bool isProbing() const { return _loaderCheck != nullptr; }
    const std::shared_ptr<platform::native::WebView>& webView() const { return _stageWebView; }
    const QRectF& webRectangle() const { return _stageWebRectangle; }
    const std::shared_ptr<platform::ui::Label>& errorLabel() const { return _errorLabel; }

protected:
    void _initialize() override;

private:
    void _onURLRequestSuccess(int status);
    void _onURLRequestError();
    void loadPage();
    void onPageShown();
    void closeProbe();

    std::string _url;
    bool _isLocal = false;
    bool _loaded = false;
    std::shared_ptr<platform::display::Sprite> _loaderArea;
    std::shared_ptr<platform::net::HttpRequest> _loaderCheck;
    std::shared_ptr<platform::native::WebView> _stageWebView;
    QRectF _stageWebRectangle;
    std::shared_ptr<platform::ui::Label> _errorLabel;
    platform::Subscriptions _probeSubscriptions;
    platform::Subscriptions _viewSubscriptions;
};

} // namespace screen::popup

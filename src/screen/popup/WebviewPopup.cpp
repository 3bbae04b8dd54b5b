/*
 * Shows a page in a native web view that lies over the popup. _initialize() prepares the loader
 * and a blank view; start() loads a local file directly and sends a remote address through a probe
 * first, whose status decides between loadPage() and the error text. onPageShown() then removes
 * the loader and attaches the view. Failures of the probe and the view end in
 * _onURLRequestError(). _loaded means settled, by page or by error, and stops start() from loading
 * again.
 */
#include "screen/popup/WebviewPopup.h"

#include "platform/display/MovieClip.h"
#include "platform/native/NativeViews.h"
#include "platform/native/WebView.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/popup/PopupViews.h"

#include <utility>

namespace screen::popup {

using platform::native::WebView;
using platform::net::HttpRequest;

WebviewPopup::WebviewPopup(std::string url, bool isLocal) : _url(std::move(url)), _isLocal(isLocal) {}

WebviewPopup::~WebviewPopup() = default;

void WebviewPopup::_initialize()
{
    Popup::_initialize();
    _loaderArea = std::make_shared<platform::display::Sprite>();
    _loaderArea->setTouchable(false);
    if (auto loader = makeCentredLoader(_content->explicitWidth(), _content->explicitHeight()))
        _loaderArea->addChild(loader);
    _content->addChild(_loaderArea);
    if (auto* views = platform::native::NativeViews::current()) {
        _stageWebView = views->createWebView();
        if (_stageWebView) _stageWebView->loadURL(WebView::BLANK);
    }
    // The native view is not a child of _content, so its place is worked out in global
    // coordinates. This is measured once, here.
    const QPointF corner = _content->localToGlobal(QPointF(0, 0));
    _stageWebRectangle = QRectF(corner.x(), corner.y(), _content->explicitWidth(), _content->explicitHeight());
}

void WebviewPopup::start()
{
    if (!_isStartable()) return;
    Popup::start();
    if (!_loaded) {
        if (_isLocal) {
            loadPage();
        } else if (!_loaderCheck) {
            if (!platform::net::HttpClient::hasCurrent()) {
                _onURLRequestError();
                return;
            }
            platform::net::Request request;
            request.url = _url;
            request.reading = platform::net::Reading::Streamed;
            _loaderCheck = platform::net::HttpClient::current().send(request);
            _probeSubscriptions.listen(*_loaderCheck, HttpRequest::EVENT_STATUS,
                                       platform::guarded(*this, [this](platform::Event&) {
                                           const auto& head = _loaderCheck ? _loaderCheck->head() : std::nullopt;
                                           _onURLRequestSuccess(head ? head->status : 0);
                                       }));
            // An exchange that ends without an accepted status is a failure.
            for (const char* ending : {HttpRequest::EVENT_ERROR, HttpRequest::EVENT_COMPLETE}) {
                // An accepted status clears these listeners in closeProbe(), so the end of that
                // exchange is not taken for a failure.
                _probeSubscriptions.listen(*_loaderCheck, ending, platform::guarded(*this, [this](platform::Event&) {
                                               _onURLRequestError();
                                           }));
            }
        }
        return;
    }
    // Reached on a restart after the outcome is known; after an error there is no view, and the
    // error text stays.
    if (_stageWebView && _stageWebView->location() != WebView::BLANK) _stageWebView->attach(_stageWebRectangle);
}

void WebviewPopup::closeProbe()
{
    // Listeners go first, so ending the probe is not reported as an error. The emptied member lets
    // start() probe again.
    _probeSubscriptions.clear();
    if (auto probe = std::exchange(_loaderCheck, nullptr)) probe->dispose();
}

void WebviewPopup::_onURLRequestSuccess(int status)
{
    if (status != 200 && status != 202) {
        _onURLRequestError();
        return;
    }
    closeProbe();
    loadPage();
}

void WebviewPopup::loadPage()
{
    if (!_stageWebView) {
        _onURLRequestError();
        return;
    }
    // A local popup stopped and started before its page is complete comes here twice; clearing
    // avoids doubled listeners.
    _viewSubscriptions.clear();
    _viewSubscriptions.listen(*_stageWebView, WebView::EVENT_ERROR,
                              platform::guarded(*this, [this](platform::Event&) { _onURLRequestError(); }));
    _viewSubscriptions.listen(*_stageWebView, WebView::EVENT_COMPLETE,
                              platform::guarded(*this, [this](platform::Event&) { onPageShown(); }));
    _stageWebView->loadURL(_url);
}

void WebviewPopup::onPageShown()
{
    if (_loaded) return;
    _loaded = true;
    if (_loaderArea && _loaderArea->parent()) _content->removeChild(_loaderArea.get());
    // If the page completes while the popup is stopped, the next start() attaches the view
    // instead.
    if (_state == STATE_START && _stageWebView) _stageWebView->attach(_stageWebRectangle);
}

void WebviewPopup::_onURLRequestError()
{
    auto pin = lifeline().pin();
    // Set on failure too, so a later start() does not try again.
    _loaded = true;
    closeProbe();
    _viewSubscriptions.clear();
    if (_loaderArea) _loaderArea->removeChildren(0, -1, true);
    if (auto view = std::exchange(_stageWebView, nullptr)) {
        view->stop();
        view->detach();
        view->dispose();
    }
    if (!_content || !_loaderArea) return;
    _errorLabel = makeErrorLabel(_content->explicitWidth(),
                                 errorText("webview-error", _isLocal ? "" : "internet-required", _url));
    // A failure after the page was shown finds the loader area already removed, so it is put back
    // to carry the error text.
    if (!_loaderArea->parent()) _content->addChild(_loaderArea);
    if (!_errorLabel) return;
    _loaderArea->addChild(_errorLabel);
    centreVertically(*_errorLabel, _content->explicitHeight());
}

void WebviewPopup::stop()
{
    if (!_isStopable()) return;
    // Before the outcome is known only the probe is ended; a page already loading goes on, and
    // onPageShown() checks the state before it attaches the view.
    if (!_loaded) {
        closeProbe();
    } else if (_stageWebView) {
        _stageWebView->stop();
        _stageWebView->detach();
    }
    Popup::stop();
}

void WebviewPopup::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    closeProbe();
    _viewSubscriptions.clear();
    if (auto view = std::exchange(_stageWebView, nullptr)) {
        view->stop();
        view->detach();
        view->dispose();
    }
    _loaderArea.reset();
    _errorLabel.reset();
    Popup::dispose();
}

} // namespace screen::popup

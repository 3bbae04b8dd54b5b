/*
 * Wraps one web engine widget, which loads pages whether or not it is on show. loadURL() records
 * the address and starts the load, and the engine's finish signal comes back as "complete" or
 * "error". attach() and detach() affect only where and whether the widget is seen. dispose() cuts
 * the signals, then lets the widget go.
 */
#include "platform/native/QtWebView.h"

#include "platform/display/DisplayWindow.h"

#include <QUrl>
#include <QWebEngineView>

namespace platform::native {

QtWebView::QtWebView(display::DisplayWindow* window) : _window(window)
{
    _view = new QWebEngineView();
    // Stays hidden until attach() gives it a place.
    _view->hide();
    QObject::connect(_view, &QWebEngineView::loadFinished, _view,
                     [life = lifeline(), this](bool ok) {
                         if (!life.alive()) return;
                         onLoadFinished(ok);
                     });
    _view->setUrl(QUrl(QString::fromLatin1(BLANK)));
}

QtWebView::~QtWebView()
{
    // Deletes the widget only when the window doesn't hold it, as before the first attach.
    if (_view && (!_window || !_window->hasNativeView(_view))) delete _view;
}

QWebEngineView* QtWebView::view() const
{
    return _view.data();
}

void QtWebView::onLoadFinished(bool ok)
{
    // The blank page the view starts on is no page of the user's.
    if (_location == BLANK) return;
    auto pin = lifeline().pin();
    dispatchEventWith(ok ? EVENT_COMPLETE : EVENT_ERROR);
}

void QtWebView::loadURL(const std::string& url)
{
    if (!_view) return;
    // Set before the load starts, since onLoadFinished() uses it to tell a requested page from the
    // starting blank one.
    _location = url;
    // "/tmp/a.html" becomes a file URL, while "https:" and other addresses are parsed as they
    // stand.
    const QString text = QString::fromStdString(url);
    // A native path is a local page.
    const QUrl target = text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text);
    _view->setUrl(target);
}

void QtWebView::stop()
{
    if (_view) _view->stop();
}

void QtWebView::attach(const QRectF& viewPort)
{
    // Both values are kept even when there is no window, so viewPort() and isAttached() still
    // answer what was asked.
    _viewPort = viewPort;
    _attached = true;
    if (!_view || !_window) return;
    if (_window->hasNativeView(_view)) {
        _window->setNativeViewRect(_view, viewPort);
        // Native views added since the last attach may lie above this one, so it is brought to the
        // front.
        _view->raise();
        _view->show();
    } else {
        _window->addNativeView(_view, viewPort);
    }
}

void QtWebView::detach()
{
    _attached = false;
    // The widget stays in the window's layer, so the next attach() takes the branch that moves and
    // shows it.
    if (_view) _view->hide();
}

void QtWebView::setViewPort(const QRectF& viewPort)
{
    _viewPort = viewPort;
    // Before the first attach the rectangle is only remembered; the widget's visibility isn't
    // changed here.
    if (_view && _window && _window->hasNativeView(_view)) _window->setNativeViewRect(_view, viewPort);
}

void QtWebView::dispose()
{
    if (isDisposed()) return;
    _attached = false;
    if (_view) {
        // Stopping a running load can report a failed finish; with the signals cut first, no
        // "error" goes out.
        QObject::disconnect(_view, nullptr, nullptr, nullptr);
        _view->stop();
        if (_window && _window->hasNativeView(_view)) {
            _window->removeNativeView(_view);
        } else {
            // Deferred, as dispose() may run inside a listener of the widget's own signal.
            _view->deleteLater();
        }
        _view = nullptr;
    }
    WebView::dispose();
}

} // namespace platform::native

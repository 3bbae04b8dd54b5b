/*
 * Fills the base runtime's fact fields once, in the constructor, from the options, Qt and the
 * system locale; the getters then just read them. Two inputs keep it live: the application's focus
 * state drives activate and deactivate, and key presses of an attached window pass through the
 * filter to dispatchKeyDown, which may come back here through defaultKeyAction. The application
 * object must exist before construction, and no key arrives until attachTo is called.
 */
#include "platform/runtime/DesktopRuntime.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QWindow>

#include <cmath>

namespace platform {

namespace {

// Creates the directory if it is missing, so callers can write to it at once; cleanPath removes
// any trailing separator.
std::string standardDir(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    QDir().mkpath(path);
    return QDir::cleanPath(path).toStdString();
}

} // namespace

std::vector<std::string> launchArguments()
{
    std::vector<std::string> out;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) out.push_back(args[i].toStdString());
    return out;
}

std::string systemLanguageCode()
{
    QLocale locale = QLocale::system();
    QString lang = QLocale::languageToCode(locale.language());
    // Chinese keeps its region because the written form depends on it. Traditional script without
    // a region gives "zh-TW", and this test must come before the "CN" fallback, which would
    // otherwise claim it. Other languages lose theirs: de_AT gives "de".
    if (lang == "zh") {
        QString region = QLocale::territoryToCode(locale.territory());
        if (locale.script() == QLocale::TraditionalChineseScript && region.isEmpty()) region = "TW";
        if (region.isEmpty()) region = "CN";
        return (lang + "-" + region).toStdString();
    }
    return lang.isEmpty() ? std::string("en") : lang.toStdString();
}

class DesktopRuntime::Filter : public QObject {
public:
    explicit Filter(DesktopRuntime* runtime) : _runtime(runtime) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            Key k = Key::Other;
            switch (key->key()) {
            case Qt::Key_Escape: k = Key::Back; break;
            case Qt::Key_Menu: k = Key::Menu; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: k = Key::Enter; break;
            default: break;
            }
            // Ordinary typing stays Key::Other and never reaches the key listeners.
            if (k != Key::Other) {
                KeyEvent e(k, key->key());
                _runtime->dispatchKeyDown(e);
                // Returning true consumes the press, so the window does not see a key that a
                // listener stopped or cancelled.
                if (e.isPropagationStopped() || e.isDefaultPrevented()) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DesktopRuntime* _runtime;
};

DesktopRuntime::DesktopRuntime(const Options& o)
{
    _applicationId = o.applicationId;
    _applicationVersion = o.applicationVersion;
    _debugger = o.debugger;
    _resolutionX = o.resolutionX;
    _resolutionY = o.resolutionY;
    _dpi = o.dpi;
    _systemLanguage = systemLanguageCode();
    // The name is readable here but percent-encoded in the capabilities, where a space, "&" or "="
    // would break the pair list. A density of 131.6 is rounded to "DP=132".
    _manufacturer = "Desktop " + QSysInfo::prettyProductName().toStdString();
    // The density travels as the "DP" entry, as on a device.
    _capabilities = "OS=" + QString(QUrl::toPercentEncoding(QSysInfo::prettyProductName())).toStdString() +
                    "&R=" + std::to_string(_resolutionX) + "x" + std::to_string(_resolutionY) +
                    "&DP=" + std::to_string(static_cast<int>(std::lround(_dpi)));
    // An override is taken as given, so it should have no trailing separator; it is created below
    // because only standardDir creates its own.
    _storageDirectory = o.storageDirectory.empty() ? standardDir(QStandardPaths::AppDataLocation)
                                                   : o.storageDirectory;
    QDir().mkpath(QString::fromStdString(_storageDirectory));
    _cacheDirectory = standardDir(QStandardPaths::CacheLocation);
    _documentsDirectory = standardDir(QStandardPaths::DocumentsLocation);
    _installDirectory = o.installDirectory.empty()
                            ? QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString()
                            : o.installDirectory;

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        _connections.push_back(QObject::connect(app, &QGuiApplication::applicationStateChanged,
                                                [this](Qt::ApplicationState state) {
                                                    // Inactive and suspended both deactivate; the base
                                                    // class ignores repeats. The hidden state changes
                                                    // nothing.
                                                    if (state == Qt::ApplicationActive) activate();
                                                    else if (state == Qt::ApplicationInactive ||
                                                             state == Qt::ApplicationSuspended)
                                                        deactivate();
                                                }));
    }
    _filter = std::make_unique<Filter>(this);
}

DesktopRuntime::~DesktopRuntime()
{
    // The lambda captures this and has no receiver object to end the connection, so a later state
    // change would call into a destroyed runtime.
    for (auto& c : _connections) QObject::disconnect(c);
}

void DesktopRuntime::attachTo(QWindow* window)
{
    // Qt drops a destroyed filter from its windows by itself, so the window may outlive the
    // runtime.
    if (window) window->installEventFilter(_filter.get());
}

bool DesktopRuntime::openUrl(const std::string& url)
{
    QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    // A bare "pages/index.html" has no scheme and is refused before the desktop sees it.
    if (!u.isValid() || u.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(u);
}

bool DesktopRuntime::openFile(const std::string& path)
{
    // fromLocalFile keeps "a#b.txt" whole; parsed as a URL, "#b.txt" would become a fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool DesktopRuntime::playVideo(const std::string& path)
{
    if (!_videoPlayer) return false;
    // The copy keeps the function alive if the player replaces itself through setVideoPlayer while
    // it runs.
    auto player = _videoPlayer;
    return player(path);
}

std::vector<NetworkInterfaceInfo> DesktopRuntime::networkInterfaces() const
{
    std::vector<NetworkInterfaceInfo> out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        NetworkInterfaceInfo info;
        info.name = i.name().toStdString();
        info.displayName = i.humanReadableName().toStdString();
        info.hardwareAddress = i.hardwareAddress().toStdString();
        // An interface that is enabled but not running is still listed, as inactive.
        info.active = i.flags().testFlag(QNetworkInterface::IsUp) && i.flags().testFlag(QNetworkInterface::IsRunning);
        out.push_back(std::move(info));
    }
    return out;
}

void DesktopRuntime::setKeepAwake(bool keepAwake)
{
    // A desktop has no screen lock to hold off; the state is kept for readers.
    Runtime::setKeepAwake(keepAwake);
}

bool DesktopRuntime::defaultKeyAction(const KeyEvent& event)
{
    // Reached only when no listener prevented the default. Without a back action, Back counts as
    // unhandled.
    if (event.key() == Key::Back && _backAction) {
        _backAction();
        return true;
    }
    return false;
}

} // namespace platform

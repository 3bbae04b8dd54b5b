/*
 * Fills in fixed facts and makes four real folders below the temporary root when built, then
 * answers open requests by noting them and returning the result the test has chosen.
 */
#include "support/FakeRuntime.h"

#include <QDir>

namespace testsupport {

FakeRuntime::FakeRuntime()
{
    _applicationId = "test.app";
    _applicationVersion = "1.0.0";
    _capabilities = "OS=Test&R=1024x768&DP=132";
    _manufacturer = "Test";
    auto make = [this](const char* name) {
        QString p = _root.path() + "/" + name;
        QDir().mkpath(p);
        return p.toStdString();
    };
    _storageDirectory = make("storage");
    _cacheDirectory = make("cache");
    _documentsDirectory = make("documents");
    _installDirectory = make("install");
}

bool FakeRuntime::openUrl(const std::string& url)
{
    _openedUrls.push_back(url);
    return _openSucceeds;
}

bool FakeRuntime::openFile(const std::string& path)
{
    _openedFiles.push_back(path);
    return _openSucceeds;
}

bool FakeRuntime::defaultKeyAction(const platform::KeyEvent& event)
{
    // Back is counted and answered with true, so two of them make backDefaultActions() 2; other
    // keys change nothing.
    if (event.key() != platform::Key::Back) return false;
    ++_backDefaults;
    return true;
}

} // namespace testsupport

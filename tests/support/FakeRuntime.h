#pragma once

#include "platform/runtime/Runtime.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace testsupport {

// A runtime for tests: every fact is settable, directories live in a fresh
// temporary folder, and what would be opened or launched is only recorded.
class FakeRuntime : public platform::Runtime {
public:
    FakeRuntime();

    void setDebugger(bool on) { _debugger = on; }
    void setApplication(std::string id, std::string version)
    {
        _applicationId = std::move(id);
        _applicationVersion = std::move(version);
    }
    void setResolution(int x, int y) { _resolutionX = x; _resolutionY = y; }
    void setDpi(double dpi) { _dpi = dpi; }
    void setCapabilities(std::string text) { _capabilities = std::move(text); }
    void setSystemLanguage(std::string code) { _systemLanguage = std::move(code); }
    void setManufacturer(std::string text) { _manufacturer = std::move(text); }
    // Points the install directory ("app:") somewhere else than its temporary folder.
    void setInstallDirectory(std::string path) { _installDirectory = std::move(path); }
    void setNetworkInterfaces(std::vector<platform::NetworkInterfaceInfo> list) { _interfaces = std::move(list); }
    // Whether openUrl and openFile report success.
    void setOpenSucceeds(bool ok) { _openSucceeds = ok; }

    bool openUrl(const std::string& url) override;
    bool openFile(const std::string& path) override;
    std::vector<platform::NetworkInterfaceInfo> networkInterfaces() const override { return _interfaces; }

    // What Back's default action would do: counted, nothing happens.
    int backDefaultActions() const { return _backDefaults; }

    const std::vector<std::string>& openedUrls() const { return _openedUrls; }
    const std::vector<std::string>& openedFiles() const { return _openedFiles; }
    // The temporary root below which storage, cache, documents and install live.
    std::string root() const { return _root.path().toStdString(); }

protected:
    bool defaultKeyAction(const platform::KeyEvent& event) override;

private:
    QTemporaryDir _root;
    std::vector<platform::NetworkInterfaceInfo> _interfaces;
    std::vector<std::string> _openedUrls;
    std::vector<std::string> _openedFiles;
    bool _openSucceeds = true;
    int _backDefaults = 0;
};

} // namespace testsupport

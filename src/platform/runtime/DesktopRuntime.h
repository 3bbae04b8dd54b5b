#pragma once

#include "platform/runtime/Runtime.h"

#include <QObject>

#include <functional>
#include <memory>

class QWindow;

namespace platform {

// The runtime of the desktop build, over Qt. Needs a QGuiApplication.
//
// The screen is that of a landscape tablet: the resolution and density are
// those given (the window's size), not the monitor's. Directories come from
// QStandardPaths: the storage directory is the app's private data directory,
// which the system never purges. Escape stands in for the device's back key.
class DesktopRuntime : public Runtime {
public:
    struct Options {
        std::string applicationId;
        std::string applicationVersion;
        bool debugger = false;
        int resolutionX = 1024;
        int resolutionY = 768;
        double dpi = 132;
        // Overrides of the directories; empty means the standard location.
        std::string storageDirectory;
        std::string installDirectory;
    };

    explicit DesktopRuntime(const Options& options);
    ~DesktopRuntime() override;

    bool openUrl(const std::string& url) override;
    bool openFile(const std::string& path) override;
    // The player set with setVideoPlayer; without one every video is
    // refused. A video is never handed to the desktop's default application,
    // which might run a file that only claims to be one.
    bool playVideo(const std::string& path) override;
    void setVideoPlayer(std::function<bool(const std::string&)> player) { _videoPlayer = std::move(player); }
    std::vector<NetworkInterfaceInfo> networkInterfaces() const override;
    void setKeepAwake(bool keepAwake) override;

    // What Back does when no listener cancels it (the window closes, as an
    // app leaves on Back); unset by default.
    void setBackAction(std::function<void()> action) { _backAction = std::move(action); }

    // Follows the application's focus state and Escape key presses of a window.
    void attachTo(QWindow* window);

protected:
    bool defaultKeyAction(const KeyEvent& event) override;

private:
    class Filter;
    std::unique_ptr<QObject> _filter;
    std::vector<QMetaObject::Connection> _connections;
    std::function<void()> _backAction;
    std::function<bool(const std::string&)> _videoPlayer;
};

// Reads the launch arguments, skipping the program name.
std::vector<std::string> launchArguments();

// The two-letter language of the system locale, with the region for Chinese.
std::string systemLanguageCode();

} // namespace platform

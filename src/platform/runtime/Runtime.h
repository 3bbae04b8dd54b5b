#pragma once

#include "platform/core/Current.h"
#include "platform/core/EventDispatcher.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct NetworkInterfaceInfo {
    std::string name;
    std::string displayName;
    // "AA:BB:CC:DD:EE:FF" as the system reports it; may be empty.
    std::string hardwareAddress;
    bool active = false;
};

enum class Key { Back, Menu, Search, Enter, Other };

// A key press offered to the runtime's key-down listeners.
class KeyEvent {
public:
    KeyEvent(Key key, int keyCode = 0) : _key(key), _keyCode(keyCode) {}
    Key key() const { return _key; }
    int keyCode() const { return _keyCode; }
    // No later listener receives the event.
    void stopPropagation() { _stopped = true; }
    bool isPropagationStopped() const { return _stopped; }
    // The platform's own reaction (leaving the app on Back) does not happen.
    void preventDefault() { _defaultPrevented = true; }
    bool isDefaultPrevented() const { return _defaultPrevented; }

private:
    Key _key;
    int _keyCode;
    bool _stopped = false;
    bool _defaultPrevented = false;
};

using KeyListenerFn = std::function<void(KeyEvent&)>;
using KeyListener = std::shared_ptr<const KeyListenerFn>;

inline KeyListener makeKeyListener(KeyListenerFn fn)
{
    return std::make_shared<const KeyListenerFn>(std::move(fn));
}

// Facts and services of the application runtime that have no better home.
// The desktop implementation sits over Qt; tests use a fake that records
// what would be opened and never launches anything.
//
// Events: EVENT_INVOKE (data: std::vector<std::string>, the arguments of the
// invocation, which replace the previous ones), EVENT_ACTIVATE, EVENT_DEACTIVATE.
class Runtime : public EventDispatcher {
public:
    static constexpr const char* EVENT_INVOKE = "invoke";
    static constexpr const char* EVENT_ACTIVATE = "activate";
    static constexpr const char* EVENT_DEACTIVATE = "deactivate";

    // The runtime in use: the newest one that still exists.
    static Runtime& current();
    static bool hasCurrent();

    Runtime();
    ~Runtime() override;

    // Invocation
    const std::vector<std::string>& arguments() const { return _arguments; }
    void invoke(std::vector<std::string> arguments);

    // Build and device facts
    bool isDebugger() const { return _debugger; }
    const std::string& applicationId() const { return _applicationId; }
    const std::string& applicationVersion() const { return _applicationVersion; }
    int screenResolutionX() const { return _resolutionX; }
    int screenResolutionY() const { return _resolutionY; }
    double screenDpi() const { return _dpi; }
    // "key=value" pairs joined by "&", URL-encoded; the screen density under "DP".
    const std::string& capabilities() const { return _capabilities; }
    // The two-letter system language ("de"), with the region for Chinese ("zh-CN").
    const std::string& systemLanguage() const { return _systemLanguage; }
    const std::string& manufacturer() const { return _manufacturer; }

    // Directories (native paths, without a trailing separator)
    const std::string& storageDirectory() const { return _storageDirectory; }
    const std::string& cacheDirectory() const { return _cacheDirectory; }
    const std::string& documentsDirectory() const { return _documentsDirectory; }
    const std::string& installDirectory() const { return _installDirectory; }

    // Services
    virtual void setKeepAwake(bool keepAwake) { _keepAwake = keepAwake; }
    bool isKeepAwake() const { return _keepAwake; }
    // Memory is reference-counted here, so this only counts the requests.
    void requestGarbageCollection() { ++_gcRequests; }
    int garbageCollectionRequests() const { return _gcRequests; }
    // Hands a URL to the system browser; false when that was refused.
    virtual bool openUrl(const std::string& url) = 0;
    // Opens a local file with its default application; false when refused.
    virtual bool openFile(const std::string& path) = 0;
    // Plays a local video in the system's video player; false when refused.
    // Unless a runtime has a player of its own, that is the file's default
    // application.
    virtual bool playVideo(const std::string& path) { return openFile(path); }
    virtual std::vector<NetworkInterfaceInfo> networkInterfaces() const = 0;

    // Activation
    bool isActive() const { return _active; }
    void activate();
    void deactivate();

    // Key-down listeners run by priority (higher first), in attachment order
    // within one priority. Attaching a handle again moves it to the new priority.
    void addKeyDownListener(const KeyListener& listener, int priority = 0);
    void removeKeyDownListener(const KeyListener& listener);
    bool hasKeyDownListener(const KeyListener& listener) const;
    // Offers a key press to the listeners; runs the default action unless a
    // listener cancelled it. Answers whether the default action ran.
    bool dispatchKeyDown(KeyEvent& event);

protected:
    // The platform's reaction to an uncancelled key (desktop: Back closes the window).
    virtual bool defaultKeyAction(const KeyEvent&) { return false; }

    bool _debugger = false;
    std::string _applicationId;
    std::string _applicationVersion;
    int _resolutionX = 1024;
    int _resolutionY = 768;
    double _dpi = 132;
    std::string _capabilities;
    std::string _systemLanguage = "en";
    std::string _manufacturer;
    std::string _storageDirectory;
    std::string _cacheDirectory;
    std::string _documentsDirectory;
    std::string _installDirectory;

private:
    struct KeyEntry {
        KeyListener listener;
        int priority;
        std::uint64_t order;
    };
    std::vector<std::string> _arguments;
    std::vector<KeyEntry> _keyListeners;
    std::uint64_t _keyOrder = 0;
    bool _keepAwake = false;
    bool _active = true;
    int _gcRequests = 0;
    Current<Runtime> _current{*this};
};

} // namespace platform

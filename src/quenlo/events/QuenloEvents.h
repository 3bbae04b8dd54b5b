#pragma once

namespace quenlo::events {

// The library's table of event names. Only PROGRESS, COMPLETE and ERROR are
// sent by anything (the batch downloader and its parts); the others are
// names the app's start-up and display objects may share.
class QuenloEvents {
public:
    QuenloEvents() = delete;

    static constexpr const char* BOOT_BOOTING = "boot-booting";
    static constexpr const char* BOOT_ROOT_READY = "boot-root-ready";
    static constexpr const char* BOOT_THEME_PROGRESS = "boot-theme-progress";
    static constexpr const char* BOOT_COMPLETE = "boot-complete";
    static constexpr const char* BOOT_REBOOTING = "boot-rebooting";
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* DISPOSE = "dispose";
    static constexpr const char* LOADED = "loaded";
    static constexpr const char* UNLOADED = "unloaded";
    static constexpr const char* READY = "ready";
    static constexpr const char* ERROR = "error";

    // The display list's own names, which the batch classes send as well.
    static constexpr const char* OPEN = "open";
    static constexpr const char* CLOSE = "close";
};

} // namespace quenlo::events

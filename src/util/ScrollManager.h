#pragma once

#include <cstddef>

namespace platform::ui {
class Control;
class Scroller;
} // namespace platform::ui

namespace util {

// Decides which of several nested scroll containers owns a touch drag, so
// that exactly one area moves and no button on a scrolling area fires at
// the end of a drag. One arbiter for the whole app.
//
// Every registered container that is about to start a drag asks the arbiter
// (it takes over the container's drag permission). The first one opens a
// window of two display frames; all that ask within it are candidates. At
// the end of the window the drag, measured on the first candidate still
// registered, filters the candidates by direction (a vertical-only one
// stays when the drag is more vertical than horizontal, a horizontal-only
// one when it is at least as horizontal; one that scrolls both ways always
// stays; when none stays, all are considered), and the one with the highest
// priority wins (ties: the one that asked first). The losers that snap to
// pages slide back to their page over 0.5 s, and every other visible
// registered container and every visible registered control is disabled
// until the owner's interaction ends or free() is called.
//
// Only what the arbiter disabled is enabled again: a container or control
// that was already disabled when the drag was taken stays disabled. A container or control is
// unregistered when it leaves the stage (register it again when it returns);
// an unregistered container is no longer a candidate.
class ScrollManager final {
public:
    ScrollManager() = delete;

    static constexpr double SNAP_BACK_SECONDS = 0.5;

    // Registers a container once; a NaN priority counts as 0, and a
    // container already registered keeps its priority. While a drag is
    // owned a visible newcomer is disabled at once.
    static void add(platform::ui::Scroller& container, double priority = 0);
    // Registers a control once, only when it is enabled; while a drag is
    // owned it is disabled at once.
    static void addControl(platform::ui::Control& control);
    // Ends the current ownership: what the arbiter disabled is enabled
    // again. Nothing without an owner (an open window still decides).
    static void free();

    // For tests and diagnostics.
    static bool isRegistered(const platform::ui::Scroller& container);
    static bool isRegisteredControl(const platform::ui::Control& control);
    static const platform::ui::Scroller* owner();
    static std::size_t candidateCount();
    static bool isGathering();
};

} // namespace util

#pragma once

#include "platform/file/FileError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::file {

// The kinds of step at which a fault can be injected.
enum class FileOp { Open, Read, Write, Close, Delete, Move, MakeDirectory, FreeSpace };

// A process-wide test hook that makes the file layer fail on demand. Tests
// run as root, where no permission trick makes the system refuse anything,
// so every failure path is driven through here instead. Consulted before
// each step, by the thread doing it (the UI thread or a worker); thread-safe.
// Without rules or hook it costs one uncontended lock per step.
class FaultInjector {
public:
    // Answers 0 to let the step run, or a system error number (errno) with
    // which it fails. May block, to hold a worker at a known point.
    using Hook = std::function<int(FileOp op, const std::string& path)>;

    // Fails every `op` on a path that contains `pathPart` (any path when
    // empty) with `number`, after letting the first `skip` of them pass.
    // Rules add up; the first that matches decides.
    static void failOn(FileOp op, int number, std::string pathPart = {}, int skip = 0);
    // Asked after the rules; replaces an earlier hook.
    static void setHook(Hook hook);
    // The free space that freeSpace() reports instead of the volume's.
    static void setFreeSpace(std::optional<std::uint64_t> bytes);
    // Removes every rule, the hook and the free-space answer.
    static void reset();

    // For the layer: the error a step must fail with, if any.
    static std::optional<Error> check(FileOp op, const std::string& path);
    static std::optional<std::uint64_t> freeSpaceOverride();
};

// Resets the injector when it goes out of scope, so one test's faults never
// reach the next.
class ScopedFaults {
public:
    ScopedFaults() = default;
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
    ~ScopedFaults() { FaultInjector::reset(); }
};

} // namespace platform::file

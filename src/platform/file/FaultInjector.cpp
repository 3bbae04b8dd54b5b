/*
 * Holds one process-wide set of rules, a hook and a free-space answer behind a single mutex. Tests
 * fill it through the setters, and check() reads it before a file step, asking the rules first and
 * the hook only when no rule decides.
 */
#include "platform/file/FaultInjector.h"

#include <mutex>
#include <vector>

namespace platform::file {

namespace {

struct Rule {
    FileOp op;
    int number;
    std::string pathPart;
    // Matching steps still to let pass; check() counts it down.
    int skip;
};

struct State {
    std::mutex mutex;
    std::vector<Rule> rules;
    FaultInjector::Hook hook;
    std::optional<std::uint64_t> freeSpace;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void FaultInjector::failOn(FileOp op, int number, std::string pathPart, int skip)
{
    std::lock_guard lock(state().mutex);
    state().rules.push_back({op, number, std::move(pathPart), skip});
}

void FaultInjector::setHook(Hook hook)
{
    std::lock_guard lock(state().mutex);
    state().hook = std::move(hook);
}

void FaultInjector::setFreeSpace(std::optional<std::uint64_t> bytes)
{
    std::lock_guard lock(state().mutex);
    state().freeSpace = bytes;
}

void FaultInjector::reset()
{
    // Declared before the lock, so it is destroyed after the unlock and whatever the hook captured
    // is released outside the mutex.
    Hook dropped;
    std::lock_guard lock(state().mutex);
    state().rules.clear();
    dropped.swap(state().hook);
    state().freeSpace.reset();
}

std::optional<Error> FaultInjector::check(FileOp op, const std::string& path)
{
    Hook hook;
    {
        std::lock_guard lock(state().mutex);
        for (auto& rule : state().rules) {
            // An empty pathPart is found in every path, so such a rule depends on the operation
            // alone.
            if (rule.op != op || path.find(rule.pathPart) == std::string::npos) continue;
            // With skip 2 the first two matching steps pass and the third and later ones fail. A
            // passing step goes on to the next rule, which may still fail it.
            if (rule.skip > 0) {
                --rule.skip;
                continue;
            }
            return Error::fromNumber(rule.number);
        }
        // A copy, so the call below stays valid if another thread replaces or resets the hook
        // meanwhile.
        hook = state().hook;
    }
    // Called outside the lock: a hook may block a worker while the UI
    // thread goes on using the layer.
    if (!hook) return std::nullopt;
    if (const int number = hook(op, path)) return Error::fromNumber(number);
    return std::nullopt;
}

std::optional<std::uint64_t> FaultInjector::freeSpaceOverride()
{
    std::lock_guard lock(state().mutex);
    return state().freeSpace;
}

} // namespace platform::file

/*
 * Keeps debug and log lines in two separate lists in arrival order and announces changes through
 * one shared event. The list is altered before the event goes out, so a listener can fetch the new
 * line with getDebug(true) or getLog(true). Readers get copies.
 */
#include "application/debug/Debugger.h"

namespace application::debug {

namespace {

std::vector<std::string> select(const std::vector<std::string>& list, bool last)
{
    if (!last) return list;
    if (list.empty()) return {};
    return {list.back()};
}

} // namespace

Debugger& Debugger::instance()
{
    static const std::shared_ptr<Debugger> one = std::make_shared<Debugger>();
    return *one;
}

void Debugger::debug(const std::string& text)
{
    _debugStack.push_back(text);
    dispatchEventWith(EVENT_CHANGE);
}

void Debugger::log(const std::string& text)
{
    _logStack.push_back(text);
    dispatchEventWith(EVENT_CHANGE);
}

std::vector<std::string> Debugger::getDebug(bool last) const
{
    return select(_debugStack, last);
}

std::vector<std::string> Debugger::getLog(bool last) const
{
    return select(_logStack, last);
}

void Debugger::flush()
{
    _debugStack.clear();
    _logStack.clear();
    // One event covers both lists, and it is sent even when they were already empty.
    dispatchEventWith(EVENT_CHANGE);
}

} // namespace application::debug

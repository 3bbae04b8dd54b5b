#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <any>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// Records, in order, the events of the given types that dispatchers send, as
// Entry values (Entry::of(event); Entry has a `type` string), until the
// recorder goes: its listeners go with it.
template <class Entry>
struct BasicRecorder {
    std::vector<Entry> entries;
    platform::Subscriptions subscriptions;

    BasicRecorder() = default;
    BasicRecorder(platform::EventDispatcher& source, std::initializer_list<const char*> types)
    {
        attach(source, types);
    }

    void attach(platform::EventDispatcher& source, std::initializer_list<const char*> types)
    {
        for (const char* t : types)
            subscriptions.listen(source, t, [this](platform::Event& e) { entries.push_back(Entry::of(e)); });
    }

    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.type);
        return out;
    }
    // The types with runs of the same type folded into one ("progress*"
    // style checks).
    std::vector<std::string> collapsed() const
    {
        std::vector<std::string> out;
        for (const auto& e : entries)
            if (out.empty() || out.back() != e.type) out.push_back(e.type);
        return out;
    }
    int count(const std::string& type) const
    {
        int n = 0;
        for (const auto& e : entries) n += e.type == type;
        return n;
    }
    bool has(const std::string& type) const { return count(type) > 0; }
    // The last entry of that type, or null.
    const Entry* lastEntry(const std::string& type) const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
};

// An event as it came: its type and its payload.
struct RecordedEvent {
    std::string type;
    std::any data;

    static RecordedEvent of(platform::Event& e) { return {e.type(), e.data()}; }
};

} // namespace testsupport

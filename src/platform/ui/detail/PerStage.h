#pragma once

#include "platform/core/Disposable.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui::detail {

// One object of type T per living stage, made on first use. Entries of
// stages that are gone or disposed are dropped before every lookup, so a new
// stage at the address of an old one gets a new object.
template <class T>
class PerStage {
public:
    T& get(display::Stage& stage, const std::function<std::shared_ptr<T>()>& make)
    {
        purge();
        for (auto& e : _entries) {
            if (e.stage == &stage) return *e.object;
        }
        auto object = make();
        _entries.push_back({stage.lifeline(), &stage, object});
        return *object;
    }

    T* find(const display::Stage& stage)
    {
        purge();
        for (auto& e : _entries) {
            if (e.stage == &stage) return e.object.get();
        }
        return nullptr;
    }

private:
    void purge()
    {
        std::vector<std::shared_ptr<T>> gone;
        for (auto& e : _entries) {
            if (!e.life.alive()) gone.push_back(std::move(e.object));
        }
        _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.object; }),
                       _entries.end());
    }

    struct Entry {
        Disposable::Lifeline life;
        const display::Stage* stage;
        std::shared_ptr<T> object;
    };
    std::vector<Entry> _entries;
};

} // namespace platform::ui::detail

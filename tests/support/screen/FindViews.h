/*
 * Collects the views of a given type by walking the display tree depth first, parents before their
 * children.
 */
#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"

#include <functional>
#include <memory>
#include <vector>

namespace testsupport::screen {

// Every display object of type T below `root`, in tree order.
template <class T>
std::vector<std::shared_ptr<T>> findViews(platform::display::DisplayObject& root)
{
    std::vector<std::shared_ptr<T>> views;
    std::function<void(platform::display::DisplayObject&)> walk = [&](platform::display::DisplayObject& o) {
        // An object that is no container has no children to visit, which ends the descent.
        auto* c = dynamic_cast<platform::display::DisplayObjectContainer*>(&o);
        if (!c) return;
        for (const auto& child : c->children()) {
            // The cast also accepts subclasses of T, and the walk goes on below a match, so nested
            // ones are found too.
            if (auto v = std::dynamic_pointer_cast<T>(child)) views.push_back(v);
            walk(*child);
        }
    };
    walk(root);
    return views;
}

} // namespace testsupport::screen

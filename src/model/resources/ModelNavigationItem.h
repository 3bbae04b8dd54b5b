#pragma once

#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"

namespace model::resources {

// One entry of the main navigation tree.
class ModelNavigationItem {
public:
    // The item one level up; empty on the top level. Held weakly, so a tree
    // frees itself when its last owner lets go.
    std::weak_ptr<ModelNavigationItem> parent;
    // The entry kind and the prefix of its icon names ("home", "notepad", ...).
    base::Text type;
    // The "normal" and "active" icons.
    base::Table<base::ModelImage> images;
    // The label, tags already removed.
    base::Text text;
    // "default" fires when the entry is tapped.
    base::Table<base::ModelIntent> intents;
    // The sub-entries in document order; never an empty list, none instead.
    base::List<ModelNavigationItem> children;
    // The entry the navigator shows first.
    bool isStart = false;
    // "update" true: the entry shows the update badge once an update is offered.
    std::optional<std::map<std::string, bool, std::less<>>> accessories;

    // Disposes the children, then drops the links to parent, children, images
    // and intents; type, text, isStart and accessories stay.
    void dispose();
};

} // namespace model::resources

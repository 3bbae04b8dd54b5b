/*
 * Takes a navigation tree apart from the leaves up; items still held elsewhere lose their links
 * too.
 */
#include "model/resources/ModelNavigationItem.h"

namespace model::resources {

void ModelNavigationItem::dispose()
{
    if (children) {
        for (const auto& child : *children) {
            if (child) child->dispose();
        }
    }
    children.reset();
    parent.reset();
    images.reset();
    intents.reset();
}

} // namespace model::resources

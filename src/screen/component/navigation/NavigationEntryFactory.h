#pragma once

#include "screen/component/navigation/NavigationEntry.h"

namespace screen::component::navigation {

// Picks the entry kind for a navigation item: "home" a flat entry,
// "notepad" the notepad entry, any other item with children a picker, else
// a button entry.
class NavigationEntryFactory final {
public:
    NavigationEntryFactory() = delete;

    static std::shared_ptr<NavigationEntry> factory(NavigationEntry::Item item,
                                                    std::shared_ptr<util::TextureManager> textures,
                                                    double defaultHeight = NavigationEntry::NONE);
};

} // namespace screen::component::navigation

/*
 * Chooses the entry class from the item's type first and its children second, then hands over the
 * item, the textures and the height.
 */
#include "screen/component/navigation/NavigationEntryFactory.h"

#include "model/resources/ModelNavigationItem.h"
#include "screen/component/navigation/NavigationEntryNotepad.h"
#include "screen/component/navigation/NavigationEntryPicker.h"

namespace screen::component::navigation {

std::shared_ptr<NavigationEntry> NavigationEntryFactory::factory(NavigationEntry::Item item,
                                                                 std::shared_ptr<util::TextureManager> textures,
                                                                 double defaultHeight)
{
    // The type is copied before the item is moved into an entry. A missing item or type gives an
    // empty string, which matches neither name below.
    const std::string type = item && item->type ? *item->type : std::string();
    if (type == "home") return std::make_shared<NavigationEntryFlat>(std::move(item), std::move(textures), defaultHeight);
    if (type == "notepad")
        return std::make_shared<NavigationEntryNotepad>(std::move(item), std::move(textures), defaultHeight);
    // Reached only for other types, so a "home" or "notepad" item with children does not become a
    // picker. An empty child list counts as no children.
    if (item && item->children && !item->children->empty())
        return std::make_shared<NavigationEntryPicker>(std::move(item), std::move(textures), defaultHeight);
    return std::make_shared<NavigationEntryButton>(std::move(item), std::move(textures), defaultHeight);
}

} // namespace screen::component::navigation

#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <limits>
#include <memory>
#include <string>

namespace model::resources {
class ModelNavigationItem;
}

namespace util {
class TextureManager;
}

namespace screen::component::navigation {

// One entry of the navigation bar for a top-level navigation item. The
// navigator builds it, validates it, activates and deactivates it; the entry
// decides whether a tap fires the item's intent (never while it is active)
// and marks every intent it fires with its navigation item (data
// "navigation"). dispatch() fires whether or not the entry is active. The
// entry owns its item and disposes it with its children.
class NavigationEntry : public platform::display::Sprite {
public:
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
    using Item = std::shared_ptr<model::resources::ModelNavigationItem>;

    NavigationEntry(Item item, std::shared_ptr<util::TextureManager> textures, double defaultHeight = NONE);
    ~NavigationEntry() override;

    const Item& model() const { return _model; }
    bool isActivated() const { return _isActivated; }
    // Copied from the item.
    bool isStart = false;

    virtual void activate();
    virtual void deactivate();
    // Fires the item's intent of that linkage, when it has one.
    void dispatch(const std::string& linkage = "default");
    virtual void validate() {}

    void dispose() override;

protected:
    // A new Intent of the item's intent of that linkage, data "navigation"
    // the item, dispatched.
    void _throwIntent(const Item& item, const std::string& linkage = "default");
    // When the entry's item has an intent of that linkage: each "triggered"
    // of the target fires it, unless the entry is active (or, for button
    // kinds, its button is selected).
    void _registerListener(platform::EventDispatcher& target, const std::string& linkage = "default");
    // Whether a tap is to be ignored now.
    virtual bool _ignoresTap() const { return _isActivated; }

    Item _model;
    bool _isActivated = false;
    std::shared_ptr<util::TextureManager> _textures;
    double _defaultHeight;
    platform::Subscriptions _subscriptions;
};

} // namespace screen::component::navigation

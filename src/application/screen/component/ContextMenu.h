#pragma once

#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"

#include <QRectF>
#include <QRgb>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace application::screen::component {

class ContextMenuLayout;

// A horizontal bar on a solid background holding a row of controls by name.
//
// While it is on the stage a bar is registered under its name, so that a
// control built elsewhere (a button whose icon arrives later) can find its
// bar with get() and have it laid out again. One bar per name at a time: a
// second bar of a registered name fails to join the stage with
// "A context menu with given name already exists!" (the error reaches the
// code that added it; the bar stays unregistered and tries again at its next
// addition). A bar that leaves the stage leaves the registry.
//
// The background is always the first child and never a control; the
// controls follow in the order they were added, which is the order of
// getControls() and so of the layout. With autoLayout (the default) the bar
// lays out after every addControl and removeControl and when a layout is set.
//
// Make bars with std::make_shared.
class ContextMenu : public platform::display::Sprite {
public:
    using Control = std::shared_ptr<platform::display::DisplayObject>;

    // Position and size are rounded, halves upward; the background is the
    // rounded size in `color` (0xRRGGBB) at `alpha`.
    ContextMenu(std::string name, const QRectF& rect, QRgb color = 0, double alpha = 1);
    ~ContextMenu() override;

    // The bar registered under the name, or nullptr.
    static std::shared_ptr<ContextMenu> get(const std::string& name);
    // Disposes every registered bar (taking it off the stage first) and
    // empties the registry.
    static void disposeAll();

    const std::string& menuName() const { return _name; }
    double menuWidth() const { return _menuWidth; }
    double menuHeight() const { return _menuHeight; }

    // Disposes a control already held under the name (its place in the
    // order goes with it), then adds the new one on top, at the end.
    void addControl(const std::string& name, Control control);
    bool hasControl(const std::string& name) const;
    Control getControl(const std::string& name) const;
    // The controls in the order they were added.
    std::vector<Control> getControls() const;
    // Nothing when the name is not held (and no layout either).
    void removeControl(const std::string& name, bool dispose = true);
    // Removes every control, or every control not in `keep` (by identity);
    // the kept ones stay under their names in their order. Never lays out.
    void purge(bool dispose = true);
    void purge(const std::vector<Control>& keep, bool dispose = true);

    // Runs the layout, if one is set, whatever autoLayout says.
    void layout();
    const std::shared_ptr<ContextMenuLayout>& getLayout() const { return _layout; }
    void setLayout(std::shared_ptr<ContextMenuLayout> layout);

    bool autoLayout = true;

    void dispose() override;

private:
    void onStageAdd();
    void onStageRemove();
    void unregister();
    void forget(const std::string& name);

    std::string _name;
    std::shared_ptr<ContextMenuLayout> _layout;
    double _menuWidth;
    double _menuHeight;
    std::shared_ptr<platform::display::Quad> _background;
    std::map<std::string, Control> _controls;
    std::vector<std::string> _controlsOrder;
    bool _registered = false;
    platform::Listener _addedListener;
    platform::Listener _removedListener;
};

} // namespace application::screen::component

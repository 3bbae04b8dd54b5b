/*
 * Keeps a bar's controls in two places that have to agree, a map for finding them by name and a
 * list for their order, and keeps the bar itself in a registry of weak entries while it is on the
 * stage. Stage events drive the registration: joining checks the name and enters the bar, leaving
 * takes it out. addControl() and forget() change both containers together, and a layout object can
 * read the result through getControls().
 */
#include "application/screen/component/ContextMenu.h"

#include "application/screen/component/ContextMenuLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace application::screen::component {

namespace {

using platform::display::DisplayObject;

// The bars on the stage, by name. Weak: a bar that is destroyed without
// leaving the stage first is simply not found.
std::map<std::string, std::weak_ptr<ContextMenu>>& registry()
{
    static std::map<std::string, std::weak_ptr<ContextMenu>> r;
    return r;
}

double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

} // namespace

ContextMenu::ContextMenu(std::string name, const QRectF& rect, QRgb color, double alpha)
    : _name(std::move(name)), _menuWidth(roundHalfUp(rect.width())), _menuHeight(roundHalfUp(rect.height()))
{
    setPosition(roundHalfUp(rect.x()), roundHalfUp(rect.y()));
    _background = std::make_shared<platform::display::Quad>(_menuWidth, _menuHeight, color & 0xFFFFFF);
    _background->setAlpha(alpha);
    addChild(_background);

    _addedListener = platform::makeListener([this](platform::Event&) { onStageAdd(); });
    _removedListener = platform::makeListener([this](platform::Event&) { onStageRemove(); });
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
}

ContextMenu::~ContextMenu()
{
    unregister();
}

std::shared_ptr<ContextMenu> ContextMenu::get(const std::string& name)
{
    auto& r = registry();
    auto it = r.find(name);
    if (it == r.end()) return nullptr;
    auto menu = it->second.lock();
    // An entry whose bar is gone is dropped on the way, which frees the name.
    if (!menu) r.erase(it);
    return menu;
}

void ContextMenu::disposeAll()
{
    // Strong references are gathered first, because taking a bar off the stage erases its registry
    // entry and would upset a loop over the map.
    std::vector<std::shared_ptr<ContextMenu>> menus;
    for (auto& [name, weak] : registry()) {
        if (auto menu = weak.lock()) menus.push_back(menu);
    }
    for (auto& menu : menus) {
        if (menu->stage()) {
            menu->removeFromParent(true);
        } else {
            menu->dispose();
        }
        menu->unregister();
    }
    registry().clear();
}

void ContextMenu::onStageAdd()
{
    auto& r = registry();
    auto it = r.find(_name);
    if (it != r.end()) {
        // An expired entry does not block the name; only a living bar other than this one does.
        if (it->second.expired()) {
            r.erase(it);
        } else if (it->second.lock().get() != this) {
            throw std::runtime_error("A context menu with given name already exists!");
        }
    }
    auto self = std::dynamic_pointer_cast<ContextMenu>(weak_from_this().lock());
    if (!self) throw std::logic_error("A context menu must be shared-owned");
    r[_name] = self;
    _registered = true;
    removeEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
    addEventListener(DisplayObject::EVENT_REMOVED_FROM_STAGE, _removedListener);
}

void ContextMenu::onStageRemove()
{
    removeEventListener(DisplayObject::EVENT_REMOVED_FROM_STAGE, _removedListener);
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
    unregister();
}

void ContextMenu::unregister()
{
    // Reached from removal, disposal and the destructor, so repeated calls have to be harmless. A
    // bar that failed to register also stops here and leaves the other bar's entry under the same
    // name alone.
    if (!_registered) return;
    _registered = false;
    auto& r = registry();
    auto it = r.find(_name);
    if (it == r.end()) return;
    // Only its own entry: while it is being destroyed its weak entry has expired.
    auto holder = it->second.lock();
    if (!holder || holder.get() == this) r.erase(it);
}

void ContextMenu::addControl(const std::string& name, Control control)
{
    if (!control) throw std::invalid_argument("A control cannot be null");
    // With autoLayout on, replacing a control runs the layout twice: once here without it, once
    // below with the new one.
    removeControl(name, true);
    _controls[name] = control;
    _controlsOrder.push_back(name);
    addChild(control);
    if (autoLayout) layout();
}

bool ContextMenu::hasControl(const std::string& name) const
{
    return _controls.count(name) != 0;
}

ContextMenu::Control ContextMenu::getControl(const std::string& name) const
{
    auto it = _controls.find(name);
    return it == _controls.end() ? nullptr : it->second;
}

std::vector<ContextMenu::Control> ContextMenu::getControls() const
{
    std::vector<Control> list;
    list.reserve(_controlsOrder.size());
    for (const auto& name : _controlsOrder) list.push_back(_controls.at(name));
    return list;
}

void ContextMenu::forget(const std::string& name)
{
    _controls.erase(name);
    _controlsOrder.erase(std::remove(_controlsOrder.begin(), _controlsOrder.end(), name), _controlsOrder.end());
}

void ContextMenu::removeControl(const std::string& name, bool dispose)
{
    auto it = _controls.find(name);
    if (it == _controls.end()) return;
    // This reference keeps the control alive after forget() erases the map's own.
    Control control = it->second;
    forget(name);
    // A control that has since moved to another parent is only forgotten, neither removed from
    // there nor disposed. One without a parent is disposed directly, as it is no longer a child to
    // remove.
    if (control->parent() == this) {
        removeChild(control.get(), dispose);
    } else if (dispose && !control->parent()) {
        control->dispose();
    }
    if (autoLayout) layout();
}

void ContextMenu::purge(bool dispose)
{
    purge({}, dispose);
}

void ContextMenu::purge(const std::vector<Control>& keep, bool dispose)
{
    // A copy, since forget() shortens _controlsOrder during the loop.
    const std::vector<std::string> order = _controlsOrder;
    for (const auto& name : order) {
        Control control = _controls.at(name);
        if (std::find(keep.begin(), keep.end(), control) != keep.end()) continue;
        forget(name);
        if (control->parent() == this) {
            removeChild(control.get(), dispose);
        } else if (dispose && !control->parent()) {
            control->dispose();
        }
    }
}

void ContextMenu::layout()
{
    if (_layout) {
        // Holds the layout object while it runs, in case it calls setLayout() on the bar and so
        // replaces itself.
        auto keep = _layout;
        keep->layout(*this);
    }
}

void ContextMenu::setLayout(std::shared_ptr<ContextMenuLayout> layout)
{
    _layout = std::move(layout);
    if (_layout && autoLayout) this->layout();
}

void ContextMenu::dispose()
{
    _controls.clear();
    _controlsOrder.clear();
    // Covers a bar disposed while still registered; a later onStageRemove() or the destructor then
    // finds nothing to erase.
    unregister();
    Sprite::dispose();
}

} // namespace application::screen::component

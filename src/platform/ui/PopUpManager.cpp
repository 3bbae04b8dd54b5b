/*
 * Keeps one manager per stage and, in it, a list of entries whose order matches the stacking of
 * the pop-ups. addPopUp() records an entry, puts the overlay and then the pop-up on the layer, and
 * listens for the pop-up leaving the stage. Every removal goes through forget(), which drops the
 * entry before touching the display list, so events raised by the removal find nothing left to
 * remove. Stage resizes refit the overlays and recentre the pop-ups, and the back key goes to the
 * last entry.
 */
#include "platform/ui/PopUpManager.h"

#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/ui/Control.h"
#include "platform/ui/detail/PerStage.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace platform::ui {

using display::DisplayObject;

namespace {

detail::PerStage<PopUpManager>& registry()
{
    // Made at the first call, so it does not depend on the order in which static objects are set
    // up.
    static detail::PerStage<PopUpManager> r;
    return r;
}

} // namespace

PopUpManager& PopUpManager::forStage(display::Stage& stage)
{
    return registry().get(stage, [&stage] { return std::make_shared<PopUpManager>(stage); });
}

PopUpManager::PopUpManager(display::Stage& stage) : _stage(stage), _stageLife(stage.lifeline())
{
    _subscriptions.listen(stage, display::Stage::EVENT_RESIZE, [this](Event&) {
        for (auto& e : _entries) {
            if (e.overlay) fitOverlay(*e.overlay);
            if (e.centered) centerPopUp(*e.popUp);
        }
    });
}

PopUpManager::~PopUpManager() = default;

display::Sprite& PopUpManager::layer() const
{
    return *_stage.overlay(LAYER);
}

void PopUpManager::fitOverlay(DisplayObject& overlay) const
{
    overlay.setPosition(0, 0);
    if (auto* c = dynamic_cast<Control*>(&overlay)) {
        c->setSize(_stage.stageWidth(), _stage.stageHeight());
        return;
    }
    overlay.setWidth(_stage.stageWidth());
    overlay.setHeight(_stage.stageHeight());
}

void PopUpManager::addPopUp(std::shared_ptr<DisplayObject> popUp, bool isModal, bool isCentered,
                            OverlayFactory overlayFactory)
{
    if (!popUp || isDisposed() || !_stageLife.alive()) return;
    // Adding a pop-up again takes it off without disposing it and puts it back on top, with fresh
    // listeners and a fresh overlay. The popUp argument keeps it alive in between.
    if (isPopUp(popUp.get())) removePopUp(popUp.get());
    auto& layer = this->layer();
    listenForKeys(layer);
    Entry entry{popUp, nullptr, isCentered, std::make_unique<Subscriptions>()};
    if (isModal) {
        entry.overlay = overlayFactory ? overlayFactory() : Defaults::modalOverlayFactory()();
        // A factory may return null; the pop-up then has no overlay and does not count as modal in
        // isTopLevelPopUp().
        if (entry.overlay) {
            fitOverlay(*entry.overlay);
            // Added before the pop-up so that it lies directly beneath it.
            layer.addChild(entry.overlay);
        }
    }
    // Used for comparison only, to find the entry again.
    const DisplayObject* raw = popUp.get();
    // Taken off the stage by anyone: the pop-up and its overlay are gone.
    entry.subscriptions->listen(*popUp, DisplayObject::EVENT_REMOVED_FROM_STAGE, [this, raw](Event& e) {
        if (e.target() == raw) forget(raw);
    });
    if (isCentered) {
        entry.subscriptions->listen(*popUp, Control::EVENT_RESIZE, [this, raw](Event&) {
            for (auto& e : _entries)
                if (e.popUp.get() == raw) centerPopUp(*e.popUp);
        });
    }
    // Recorded before it joins the layer, so listeners that run as it comes on the stage already
    // find it here.
    _entries.push_back(std::move(entry));
    layer.addChild(popUp);
    // Asked again because such a listener may already have removed it.
    if (isCentered && isPopUp(raw)) centerPopUp(*popUp);
}

void PopUpManager::forget(const DisplayObject* popUp)
{
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.popUp.get() == popUp; });
    if (it == _entries.end()) return;
    // Moved out and erased first, so a nested call for the same pop-up returns at once. The
    // overlay is disposed with its removal.
    Entry entry = std::move(*it);
    _entries.erase(it);
    entry.subscriptions->clear();
    if (entry.overlay) entry.overlay->removeFromParent(true);
}

void PopUpManager::removePopUp(const DisplayObject* popUp, bool dispose)
{
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.popUp.get() == popUp; });
    if (it == _entries.end()) return;
    // Holds the pop-up past forget(), which drops the entry's reference. As forget() also clears
    // the listeners, the removal below does not lead back into it.
    auto held = it->popUp;
    forget(popUp);
    held->removeFromParent(dispose);
}

// Works from the top down and reads the entries afresh each round, so changes made by listeners
// along the way do no harm to the loop.
void PopUpManager::removeAllPopUps(bool dispose)
{
    while (!_entries.empty()) removePopUp(_entries.back().popUp.get(), dispose);
}

bool PopUpManager::isPopUp(const DisplayObject* popUp) const
{
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.popUp.get() == popUp; });
}

// Walks down from the top and compares before looking at the overlay, so a pop-up's own overlay
// does not count against it. With A modal, B plain and C modal, added in that order, only C
// passes; without C, both A and B do.
bool PopUpManager::isTopLevelPopUp(const DisplayObject* popUp) const
{
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        if (it->popUp.get() == popUp) return true;
        if (it->overlay) return false;
    }
    return false;
}

DisplayObject* PopUpManager::topPopUp() const
{
    return _entries.empty() ? nullptr : _entries.back().popUp.get();
}

DisplayObject* PopUpManager::overlayOf(const DisplayObject* popUp) const
{
    for (const auto& e : _entries)
        if (e.popUp.get() == popUp) return e.overlay.get();
    return nullptr;
}

void PopUpManager::centerPopUp(DisplayObject& popUp)
{
    // A control's size may be out of date until it is validated. The result is rounded to whole
    // units: a pop-up 300 wide on a stage 801 wide goes to 251, and one wider than the stage gets
    // a negative position.
    if (auto* c = dynamic_cast<Control*>(&popUp)) c->validate();
    popUp.setPosition(std::round((_stage.stageWidth() - popUp.width()) / 2),
                      std::round((_stage.stageHeight() - popUp.height()) / 2));
}

void PopUpManager::listenForKeys(display::Sprite& layer)
{
    // The bridge over the runtime current now; a later runtime gets one when
    // the next pop-up comes.
    display::StageKeyBridge::forStage(_stage);
    if (_listensForKeys) return;
    _listensForKeys = true;
    _subscriptions.listen(layer, EVENT_KEY_DOWN, [this](Event& e) { onKeyDown(e); });
}

void PopUpManager::onKeyDown(Event& event)
{
    auto* const* data = event.dataAs<KeyEvent*>();
    if (!data || !*data) return;
    KeyEvent& key = **data;
    if (key.key() != Key::Back || _entries.empty() || isDisposed()) return;
    // Held because the pop-up may remove itself while handling the key.
    auto top = _entries.back().popUp;
    auto pin = lifeline().pin();
    top->dispatchEventWith(EVENT_KEY_DOWN, false, &key);
    if (key.isDefaultPrevented()) event.stopImmediatePropagation();
}

void PopUpManager::dispose()
{
    if (isDisposed()) return;
    // Drops the listeners and entries; the pop-ups and overlays are not taken off the layer here.
    _subscriptions.clear();
    for (auto& e : _entries) e.subscriptions->clear();
    _entries.clear();
    Disposable::dispose();
}

} // namespace platform::ui

#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/StageKeyBridge.h"
#include "platform/ui/Defaults.h"

#include <memory>
#include <vector>

namespace platform::display {
class DisplayObject;
class Sprite;
class Stage;
} // namespace platform::display

namespace platform::ui {

// The pop-ups of a stage: a layer above the root (the stage's overlay
// "popups") that holds pop-ups in the order they were added, the last on top.
//
// A modal pop-up has an overlay beneath it that covers the stage and takes
// every touch there, so nothing beneath can be tapped: the overlay the
// caller's factory makes, or else the default one (Defaults: a black quad at
// alpha 0.65; dialogs bring their own). A centred pop-up is placed in the
// middle of the stage and kept there when it or the stage changes size.
// Removing a pop-up removes its overlay; so does taking it off the stage in
// any other way.
//
// The back key: while pop-ups are up, a press of the runtime's back key is
// sent to the top pop-up as the event "keyDown" (data: platform::KeyEvent*).
// A pop-up that acts on it calls preventDefault() on the key event; the
// press then reaches no other key listener. The keys come through the
// stage's key bridge (StageKeyBridge), which offers them to the pop-up layer
// before the stage, so the top pop-up hears Back before any screen does.
class PopUpManager : public Disposable {
public:
    static constexpr const char* LAYER = "popups";
    static constexpr const char* EVENT_KEY_DOWN = display::StageKeyBridge::EVENT_KEY_DOWN;

    using OverlayFactory = Defaults::OverlayFactory;

    // The manager of a stage, made on first use.
    static PopUpManager& forStage(display::Stage& stage);

    explicit PopUpManager(display::Stage& stage);
    ~PopUpManager() override;

    void addPopUp(std::shared_ptr<display::DisplayObject> popUp, bool isModal = true, bool isCentered = true,
                  OverlayFactory overlayFactory = {});
    void removePopUp(const display::DisplayObject* popUp, bool dispose = false);
    void removeAllPopUps(bool dispose = false);
    bool isPopUp(const display::DisplayObject* popUp) const;
    // Whether no modal pop-up lies above it.
    bool isTopLevelPopUp(const display::DisplayObject* popUp) const;
    void centerPopUp(display::DisplayObject& popUp);
    int popUpCount() const { return int(_entries.size()); }
    display::DisplayObject* topPopUp() const;
    // The overlay beneath a modal pop-up, or null.
    display::DisplayObject* overlayOf(const display::DisplayObject* popUp) const;
    display::Sprite& layer() const;

    void dispose() override;

private:
    struct Entry {
        std::shared_ptr<display::DisplayObject> popUp;
        std::shared_ptr<display::DisplayObject> overlay;
        bool centered;
        std::unique_ptr<Subscriptions> subscriptions;
    };
    void forget(const display::DisplayObject* popUp);
    void fitOverlay(display::DisplayObject& overlay) const;
    // Follows the keys the stage's bridge brings to the layer; once.
    void listenForKeys(display::Sprite& layer);
    void onKeyDown(Event& event);

    display::Stage& _stage;
    Disposable::Lifeline _stageLife;
    std::vector<Entry> _entries;
    Subscriptions _subscriptions;
    bool _listensForKeys = false;
};

} // namespace platform::ui

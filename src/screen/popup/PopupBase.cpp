/*
 * Drives a popup's life from stage events: being added subscribes to the Back key, the first time
 * also runs _initialize, and being removed ends the subscription. start and stop switch _state,
 * and close has the connected owner pop the popup. By default start has no effect off the stage,
 * and an unforced close none before start.
 */
#include "screen/popup/PopupBase.h"

#include "platform/display/Stage.h"
#include "platform/display/StageKeyBridge.h"

namespace screen::popup {

using platform::display::DisplayObject;

PopupBase::PopupBase()
{
    // The stage handler first, the one-time initialiser after it.
    _stageAddListener = platform::makeListener([this](platform::Event&) { onStageAdd(); });
    _initListener = platform::makeListener([this](platform::Event& e) {
        // The listener is removed before building, so a later return to the stage does not build
        // the content twice.
        if (e.target() != this) return;
        removeEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _initListener);
        _initialize();
    });
    _stageRemoveListener = platform::makeListener([this](platform::Event&) { onStageRemove(); });
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _stageAddListener);
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _initListener);
}

PopupBase::~PopupBase() = default;

bool PopupBase::_isCloseable() const
{
    return _state == STATE_START && visible() && !connected.expired();
}

void PopupBase::start()
{
    if (!_isStartable()) return;
    _state = STATE_START;
}

void PopupBase::stop()
{
    if (!_isStopable()) return;
    _state = STATE_STOP;
}

void PopupBase::close(bool force)
{
    if (!_isCloseable() && !force) return;
    // A listener of the close event may dispose this popup, so the pin is held across the dispatch
    // and isDisposed is checked before the owner is asked.
    auto pin = lifeline().pin();
    if (stage() && hasEventListener(EVENT_CLOSE)) dispatchEventWith(EVENT_CLOSE);
    if (isDisposed()) return;
    if (auto owner = connected.lock()) owner->popPopup(*this);
}

void PopupBase::dispose()
{
    connected.reset();
    _keySubscriptions.clear();
    Sprite::dispose();
}

void PopupBase::onStageAdd()
{
    addEventListener(DisplayObject::EVENT_REMOVED_FROM_STAGE, _stageRemoveListener);
    auto* onStage = stage();
    if (!onStage) return;
    platform::display::StageKeyBridge::forStage(*onStage);
    // Cleared first so that one key press is not handled twice.
    _keySubscriptions.clear();
    _keySubscriptions.listen(*onStage, platform::display::StageKeyBridge::EVENT_KEY_DOWN,
                             platform::guarded(*this, [this](platform::Event& e) { onKeyDown(e); }));
}

void PopupBase::onStageRemove()
{
    removeEventListener(DisplayObject::EVENT_REMOVED_FROM_STAGE, _stageRemoveListener);
    _keySubscriptions.clear();
}

void PopupBase::onKeyDown(platform::Event& event)
{
    auto* const* key = event.dataAs<platform::KeyEvent*>();
    if (!key || !*key || (*key)->key() != platform::Key::Back) return;
    // Returning before the key is stopped leaves Back to other listeners.
    if (!_isCloseable()) return;
    (*key)->stopPropagation();
    (*key)->preventDefault();
    event.stopImmediatePropagation();
    close();
}

} // namespace screen::popup

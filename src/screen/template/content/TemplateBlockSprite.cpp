#include "screen/template/content/TemplateBlockSprite.h"

#include "platform/core/Disposable.h"

namespace screen::tmpl::content {

using platform::display::DisplayObject;

TemplateBlockSprite::TemplateBlockSprite()
{
    _addedListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        removeEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
        _onFirstStageAdd();
    });
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
}

TemplateBlockSprite::~TemplateBlockSprite() = default;

void TemplateBlockSprite::start()
{
    if (!_isStartable()) return;
    _state = STATE_START;
}

void TemplateBlockSprite::stop()
{
    if (!_isStopable()) return;
    _state = STATE_STOP;
}

void TemplateBlockSprite::_flattenOnNextFrame(platform::display::Sprite* container)
{
    platform::display::Sprite* target = container ? container : this;
    // The frame callback is this sprite's: dispose() cancels it. The target
    // may go before that (a child replaced), so it is checked too.
    nextFrame([life = target->lifeline(), target] {
        if (life.alive() && !target->isFlattened()) target->flatten();
    });
}

void TemplateBlockSprite::_dispatchReady()
{
    if (_readySent || isDisposed()) return;
    _readySent = true;
    dispatchEventWith(EVENT_READY);
}

} // namespace screen::tmpl::content

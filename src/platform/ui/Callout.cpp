/*
 * Builds a pop-up bubble, sizes it around its content and places it beside an origin object.
 * Setters only store values and invalidate; draw() then measures, picks a side, moves the callout
 * and positions the one visible arrow. While on a stage, the callout listens for touches, resizes
 * and frames, and the latter two lead back to a new layout. Touches outside, the back key and
 * direct calls all end in close(), where _closing keeps a second close from starting inside the
 * first.
 */
#include "platform/ui/Callout.h"

#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/PopUpManager.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using display::DisplayObject;

namespace {

// Validates a control before reading it, so a pending layout can't yield a stale size. Null counts
// as 0 by 0, which lets draw() add a missing arrow or content without special cases.
QSizeF sizeOf(DisplayObject* o)
{
    if (!o) return {0, 0};
    if (auto* c = dynamic_cast<Control*>(o)) c->validate();
    return {o->width(), o->height()};
}

} // namespace

// Returns null, with no callout made, when the origin is not on a stage, because the pop-up
// manager is looked up by stage. Direction and origin are set before the callout is added, and
// validate() runs after it, when the stage size needed for placement is available.
std::shared_ptr<Callout> Callout::show(std::shared_ptr<DisplayObject> content, DisplayObject& origin,
                                       Direction direction, bool isModal, Defaults::OverlayFactory overlayFactory)
{
    display::Stage* stage = origin.stage();
    if (!stage) return nullptr;
    auto callout = std::make_shared<Callout>();
    callout->setContent(std::move(content));
    callout->setOrigin(&origin);
    callout->setSupportedDirection(direction);
    if (!overlayFactory) overlayFactory = [] { return Defaults::makeOverlay(0); };
    PopUpManager::forStage(*stage).addPopUp(callout, isModal, false, overlayFactory);
    callout->validate();
    return callout;
}

Callout::Callout() : _stagePadding(Defaults::calloutStagePadding())
{
    // The key's default is prevented only when this callout really closes on it; in the other
    // cases the event is left untouched.
    addEventListener(PopUpManager::EVENT_KEY_DOWN, makeListener([this](Event& e) {
        auto* const* key = e.dataAs<KeyEvent*>();
        if (!key || !*key || (*key)->key() != Key::Back || !_closeOnBack || !isOpen()) return;
        (*key)->preventDefault();
        close(_disposeOnSelfClose);
    }));
}

Callout::~Callout() = default;

void Callout::setContent(std::shared_ptr<DisplayObject> content)
{
    if (content == _content) return;
    // Content that has meanwhile been given another parent is left where it is.
    if (_content && _content->parent() == this) removeChild(_content.get());
    _content = std::move(content);
    if (_content) addChild(_content);
    invalidate(INVALIDATION_DATA);
}

DisplayObject* Callout::origin() const
{
    // The origin is not owned, so the raw pointer is handed out only while its lifeline is alive.
    return _originLife.alive() ? _origin : nullptr;
}

void Callout::setOrigin(DisplayObject* origin)
{
    _origin = origin;
    _originLife = origin ? origin->lifeline() : Disposable::Lifeline();
    invalidate(INVALIDATION_LAYOUT);
}

void Callout::setSupportedDirection(Direction direction)
{
    _direction = direction;
    invalidate(INVALIDATION_LAYOUT);
}

// Shared by the background and the four arrows. A new skin goes in hidden at index 0, beneath the
// children already present; draw() later shows the arrow it needs.
void Callout::setSkin(std::shared_ptr<DisplayObject>& slot, std::shared_ptr<DisplayObject> skin)
{
    if (skin == slot) return;
    if (slot && slot->parent() == this) removeChild(slot.get(), true);
    slot = std::move(skin);
    if (slot) {
        slot->setVisible(false);
        addChildAt(slot, 0);
    }
    invalidate(INVALIDATION_SKIN);
}

void Callout::setBackgroundSkin(std::shared_ptr<DisplayObject> skin)
{
    setSkin(_background, std::move(skin));
    // Undoes the hiding done by setSkin(), since draw() sizes the background but never makes it
    // visible.
    if (_background) {
        _background->setVisible(true);
        setChildIndex(_background.get(), 0);
    }
}

void Callout::setTopArrowSkin(std::shared_ptr<DisplayObject> skin)
{
    setSkin(_topArrow, std::move(skin));
}

void Callout::setBottomArrowSkin(std::shared_ptr<DisplayObject> skin)
{
    setSkin(_bottomArrow, std::move(skin));
}

void Callout::setLeftArrowSkin(std::shared_ptr<DisplayObject> skin)
{
    setSkin(_leftArrow, std::move(skin));
}

void Callout::setRightArrowSkin(std::shared_ptr<DisplayObject> skin)
{
    setSkin(_rightArrow, std::move(skin));
}

// Answers for the side chosen by the last draw(); before the first one that is the initial Up, so
// the bottom arrow is returned.
DisplayObject* Callout::currentArrow() const
{
    switch (_placed) {
    case Direction::Up: return _bottomArrow.get();
    case Direction::Down: return _topArrow.get();
    case Direction::Left: return _rightArrow.get();
    case Direction::Right: return _leftArrow.get();
    default: return nullptr;
    }
}

void Callout::setPadding(const Padding& padding)
{
    if (padding == _padding) return;
    _padding = padding;
    invalidate(INVALIDATION_STYLES);
}

void Callout::setStagePadding(double padding)
{
    _stagePadding = padding;
    invalidate(INVALIDATION_LAYOUT);
}

// Already false while close() is running, so the touch and key handlers ignore events that arrive
// during it.
bool Callout::isOpen() const
{
    return stage() && !isDisposed() && !_closing;
}

// _closing is set before the removal and stays set through the "close" event, so a listener
// calling close() again returns at once. It is cleared afterwards so that a callout kept with
// dispose = false can be shown and closed again. Disposal comes last, which leaves the content
// available to listeners.
void Callout::close(bool dispose)
{
    if (isDisposed() || _closing) return;
    auto pin = lifeline().pin();
    _closing = true;
    if (display::Stage* s = stage()) {
        auto& manager = PopUpManager::forStage(*s);
        // A callout that was added to a container directly is unknown to the manager and just
        // leaves its parent.
        if (manager.isPopUp(this)) manager.removePopUp(this);
        else removeFromParent();
    }
    dispatchEventWith(EVENT_CLOSE);
    _closing = false;
    if (dispose) this->dispose();
}

QRectF Callout::originBounds() const
{
    DisplayObject* o = origin();
    if (!o || !o->stage()) return {};
    return o->getBounds(nullptr);
}

// An explicit direction wins even if it doesn't fit. Otherwise the first side with room is taken,
// in the order Down, Up, Right, Left. With a stage 600 high, padding 10 and an origin bottom at
// 500, a height of 80 fits below (580 <= 590), while 100 does not and Up is tried next. If nothing
// fits, the larger of the spaces below and above decides, a tie going to Down.
Callout::Direction Callout::chooseDirection(const QRectF& o, double w, double h) const
{
    if (_direction != Direction::Any) return _direction;
    const display::Stage* s = stage();
    const double sw = s ? s->stageWidth() : 0;
    const double sh = s ? s->stageHeight() : 0;
    const double p = _stagePadding;
    if (o.bottom() + h <= sh - p) return Direction::Down;
    if (o.top() - h >= p) return Direction::Up;
    if (o.right() + w <= sw - p) return Direction::Right;
    if (o.left() - w >= p) return Direction::Left;
    return sh - o.bottom() >= o.top() ? Direction::Down : Direction::Up;
}

void Callout::draw()
{
    const QSizeF content = sizeOf(_content.get());
    const double bodyW = content.width() + _padding.left + _padding.right;
    const double bodyH = content.height() + _padding.top + _padding.bottom;
    const QRectF o = originBounds();
    // Remembered for the frame listener, which asks for a new layout only when the bounds differ
    // from these.
    _lastOrigin = o;

    // The arrow's size along the side it stands on decides the full size.
    auto arrowFor = [this](Direction d) -> DisplayObject* {
        switch (d) {
        case Direction::Up: return _bottomArrow.get();
        case Direction::Down: return _topArrow.get();
        case Direction::Left: return _rightArrow.get();
        case Direction::Right: return _leftArrow.get();
        default: return nullptr;
        }
    };
    const QSizeF bottom = sizeOf(_bottomArrow.get());
    const QSizeF right = sizeOf(_rightArrow.get());
    _placed = chooseDirection(o, bodyW + right.width(), bodyH + bottom.height());
    // The side may have changed since the last layout, so all arrows are hidden before one is
    // shown.
    for (auto* a : {_topArrow.get(), _bottomArrow.get(), _leftArrow.get(), _rightArrow.get()})
        if (a) a->setVisible(false);
    DisplayObject* arrow = arrowFor(_placed);
    const QSizeF a = sizeOf(arrow);
    const bool vertical = _placed == Direction::Up || _placed == Direction::Down;
    // The arrow lengthens the callout only along the axis it points on. A 200 by 100 body with a
    // 20 by 10 arrow placed Down gives 200 by 110, with the body starting at y = 10.
    const double w = bodyW + (vertical ? 0 : a.width());
    const double h = bodyH + (vertical ? a.height() : 0);
    setSizeInternal(w, h);

    // The body's place inside the callout: the arrow takes the side towards the origin.
    double bx = 0, by = 0;
    // Only Down and Right shift the body, as their arrow comes before it; for Up and Left the
    // arrow follows the body, which stays at 0.
    if (_placed == Direction::Down) by = a.height();
    if (_placed == Direction::Right) bx = a.width();
    if (_background) {
        _background->setPosition(bx, by);
        _background->setWidth(bodyW);
        _background->setHeight(bodyH);
    }
    if (_content) _content->setPosition(bx + _padding.left, by + _padding.top);

    // The callout's place on the stage.
    const display::Stage* s = stage();
    const double sw = s ? s->stageWidth() : w;
    const double sh = s ? s->stageHeight() : h;
    const double p = _stagePadding;
    // The lower bound is applied last, so when the callout is larger than the room and hi falls
    // below lo, the left or top edge still keeps the padding.
    auto clampTo = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    double x = 0, y = 0;
    switch (_placed) {
    case Direction::Up:
        x = o.center().x() - w / 2;
        y = o.top() - h;
        break;
    case Direction::Down:
        x = o.center().x() - w / 2;
        y = o.bottom();
        break;
    case Direction::Left:
        x = o.left() - w;
        y = o.center().y() - h / 2;
        break;
    default:
        x = o.right();
        y = o.center().y() - h / 2;
        break;
    }
    // Up to here x and y are the ideal place in stage coordinates. An origin centred at x = 30
    // with a 200 wide callout gives -70, which a padding of 10 turns into 10.
    x = clampTo(x, p, sw - p - w);
    y = clampTo(y, p, sh - p - h);
    x = std::round(x);
    y = std::round(y);
    // The position is relative to the parent, so the rounded stage point has to be converted
    // first.
    if (parent()) {
        const QPointF local = parent()->globalToLocal({x, y});
        setPosition(local.x(), local.y());
    } else {
        setPosition(x, y);
    }

    if (arrow) {
        arrow->setVisible(true);
        if (vertical) {
            // Subtracting the clamped x makes up for the shift: with the centre at 30, x = 10 and
            // an arrow 20 wide, ax is 10 and the arrow's middle is back at 30. The clamp keeps the
            // arrow within the body's width.
            const double ax = clampTo(o.center().x() - x - a.width() / 2, 0, bodyW - a.width());
            arrow->setPosition(std::round(ax), _placed == Direction::Up ? bodyH : 0);
        } else {
            const double ay = clampTo(o.center().y() - y - a.height() / 2, 0, bodyH - a.height());
            arrow->setPosition(_placed == Direction::Left ? bodyW : 0, std::round(ay));
        }
    }
}

void Callout::onAddedToStage()
{
    Control::onAddedToStage();
    display::Stage* s = stage();
    if (!s) return;
    // Listening on the stage is what lets the callout notice touches that land outside it. Only
    // the start of a touch counts, so one that began inside and is dragged out doesn't close it.
    subscriptions().listen(*s, display::TouchProcessor::EVENT_TOUCH, [this](Event& e) {
        const auto* data = e.dataAs<display::TouchEventData>();
        if (!data || !_closeOnTouchOutside || !isOpen()) return;
        const auto& t = data->changed();
        if (t.phase() != display::Touch::Phase::Began || t.isTouching(*this)) return;
        close(_disposeOnSelfClose);
    });
    subscriptions().listen(*s, display::Stage::EVENT_RESIZE, [this](Event&) { invalidate(INVALIDATION_LAYOUT); });
    // The origin may move (a list scrolls, a layout changes): follow it.
    subscriptions().listen(*this, DisplayObject::EVENT_ENTER_FRAME, [this](Event&) {
        if (originBounds() != _lastOrigin) invalidate(INVALIDATION_LAYOUT);
    });
}

// Drops the listeners made in onAddedToStage(), so adding the callout again doesn't double them.
void Callout::onRemovedFromStage()
{
    subscriptions().clear();
    Control::onRemovedFromStage();
}

void Callout::dispose()
{
    if (isDisposed()) return;
    // Content that must survive is taken out before the base class disposes the callout with its
    // children.
    if (_content && !_disposeContent && _content->parent() == this) removeChild(_content.get());
    _content.reset();
    Control::dispose();
}

} // namespace platform::ui

/*
 * Manages the top of a display tree: its background, root object, named layers, frame events and
 * redraw requests. Two scheduler handles do the timing: _frames repeats while something listens
 * for the frame event, and _redrawFrame is a single shot that gathers any number of changes into
 * one request. Without a current scheduler neither is set up.
 */
#include "platform/display/Stage.h"

#include <QColor>
#include <QPainter>
#include <QSizeF>

#include <algorithm>

namespace platform::display {

namespace {

// Goes depth first, a parent before its children. The shared pointers keep the objects alive while
// the events go out.
void collectListening(const std::shared_ptr<DisplayObject>& o, std::vector<std::shared_ptr<DisplayObject>>& out)
{
    if (o->hasEventListener(DisplayObject::EVENT_ENTER_FRAME)) out.push_back(o);
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(o.get())) {
        for (const auto& child : c->children()) collectListening(child, out);
    }
}

} // namespace

Stage::Stage(double width, double height) : _width(width), _height(height)
{
    _isStage = true;
}

Stage::~Stage() = default;

void Stage::wantFrames()
{
    if (_frames.active() || isDisposed() || !Scheduler::hasCurrent()) return;
    Scheduler& s = Scheduler::current();
    _frames = TimerHandle(s, s.onFrame(guarded(*this, [this](double seconds) { advanceFrame(seconds); })));
}

void Stage::setRedrawRequest(std::function<void()> fn)
{
    _redrawRequest = std::move(fn);
    if (!_redrawRequest) {
        _redrawFrame.cancel();
    } else if (needsRender()) {
        // Catches up on changes made before there was a request to call.
        changed();
    }
}

void Stage::changed()
{
    if (!_redrawRequest || _redrawFrame.active() || isDisposed() || !Scheduler::hasCurrent()) return;
    Scheduler& s = Scheduler::current();
    _redrawFrame = TimerHandle(s, s.nextFrame(guarded(*this, [this] {
        // Let go first, so that a change made while the request runs can schedule a new frame.
        _redrawFrame.release();
        // A render may have happened since the change, which leaves nothing to ask for.
        if (!needsRender() || !_redrawRequest) return;
        auto request = _redrawRequest; // it may replace itself
        request();
    })));
}

void Stage::setSize(double width, double height)
{
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    requestRedraw();
    dispatchEventWith(EVENT_RESIZE, false, QSizeF(width, height));
}

void Stage::setColor(QRgb rgb)
{
    rgb &= 0xFFFFFF;
    if (rgb == _color) return;
    _color = rgb;
    requestRedraw();
}

void Stage::setRoot(std::shared_ptr<DisplayObject> root)
{
    if (root == _root) return;
    auto previous = std::move(_root);
    // Set before the old root leaves, so code run by the removal already finds the new one in
    // place.
    _root = root;
    if (previous && previous->parent() == this) removeChild(previous.get(), false);
    if (root) addChildAt(root, 0);
}

std::shared_ptr<Sprite> Stage::overlay(const std::string& name)
{
    for (const auto& [n, layer] : _overlays) {
        if (n == name) return layer;
    }
    auto layer = std::make_shared<Sprite>();
    layer->setName(name);
    _overlays.emplace_back(name, layer);
    addChild(layer);
    return layer;
}

bool Stage::hasOverlay(const std::string& name) const
{
    return std::any_of(_overlays.begin(), _overlays.end(), [&](const auto& e) { return e.first == name; });
}

std::vector<std::shared_ptr<Sprite>> Stage::overlays() const
{
    std::vector<std::shared_ptr<Sprite>> out;
    // Walks the children, not _overlays, so the result is in child order and leaves out layers no
    // longer on the stage.
    for (const auto& child : children()) {
        for (const auto& [n, layer] : _overlays) {
            if (child == layer) out.push_back(layer);
        }
    }
    return out;
}

void Stage::advanceFrame(double seconds)
{
    auto pin = lifeline().pin();
    std::vector<std::shared_ptr<DisplayObject>> listening;
    for (const auto& c : children()) collectListening(c, listening);
    if (listening.empty() && !hasEventListener(EVENT_ENTER_FRAME)) {
        // Nobody listens any more: no more frames until someone does.
        _frames.cancel();
        return;
    }
    dispatchEventWith(EVENT_ENTER_FRAME, false, seconds);
    for (const auto& o : listening) {
        // An earlier listener may have disposed or removed this object; one added meanwhile waits
        // for the next frame.
        if (o->isDisposed() || o->stage() != this) continue;
        o->dispatchEventWith(EVENT_ENTER_FRAME, false, seconds);
    }
}

DisplayObject* Stage::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || isDisposed()) return nullptr;
    if (DisplayObject* hit = hitTestChildren(p)) return hit;
    // A point over no child still hits the stage: on an empty 800 x 600 stage, (400, 300) returns
    // the stage and (900, 300) null.
    return QRectF(0, 0, _width, _height).contains(p) ? this : nullptr;
}

void Stage::render(QPainter& painter, const RenderState& state) const
{
    painter.fillRect(QRectF(0, 0, _width, _height), QColor::fromRgb(_color));
    DisplayObjectContainer::render(painter, state);
}

void Stage::dispose()
{
    if (isDisposed()) return;
    // Both handles and the request go before the children do, so taking the tree apart asks for no
    // redraw.
    _frames.cancel();
    _redrawFrame.cancel();
    _redrawRequest = nullptr;
    _root.reset();
    _overlays.clear();
    DisplayObjectContainer::dispose();
}

} // namespace platform::display

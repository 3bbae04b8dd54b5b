/*
 * Keeps the ordered child list and the parent links in step, and tells subtrees when they join or
 * leave a stage. Additions go through insertChild, which links the child before announcing it;
 * removals announce first and unlink afterwards, so listeners see a connected tree in both cases.
 * Because listeners may change the tree, indices and membership are checked again after they have
 * run. Bounds, drawing and hit tests walk the same list, the first two from the bottom and the
 * last from the top.
 */
#include "platform/display/DisplayObjectContainer.h"

#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform::display {

namespace {

// Lists a parent before its children. The shared pointers in the list keep the objects alive while
// listeners take the tree apart.
void collect(const std::shared_ptr<DisplayObject>& o, std::vector<std::shared_ptr<DisplayObject>>& out)
{
    out.push_back(o);
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(o.get())) {
        for (const auto& child : c->children()) collect(child, out);
    }
}

} // namespace

// Sends the stage events to an object and its subtree, parents first. The
// list is fixed before anyone runs; an object that a listener took off (or
// put on) the stage meanwhile is skipped.
class StageBroadcast {
public:
    static void added(const std::shared_ptr<DisplayObject>& top)
    {
        std::vector<std::shared_ptr<DisplayObject>> list;
        collect(top, list);
        // Enter-frame listeners may have been added before the subtree had a stage, so the stage
        // is asked for frames on joining. One listener anywhere in the subtree is enough.
        const bool listening = std::any_of(list.begin(), list.end(), [](const auto& o) {
            return o->hasEventListener(DisplayObject::EVENT_ENTER_FRAME);
        });
        if (listening) {
            if (Stage* s = top->stage()) s->wantFrames();
        }
        for (const auto& o : list) {
            // Tested just before each object's turn: if a parent's listener removes a child, that
            // child gets no added event here.
            if (o->isDisposed() || !o->stage()) continue;
            o->onAddedToStage();
            o->dispatchEventWith(DisplayObject::EVENT_ADDED_TO_STAGE);
        }
    }

    // Must run while the parent links still stand, since objects without a stage are skipped.
    static void removed(const std::shared_ptr<DisplayObject>& top)
    {
        std::vector<std::shared_ptr<DisplayObject>> list;
        collect(top, list);
        for (const auto& o : list) {
            if (o->isDisposed() || !o->stage()) continue;
            o->onRemovedFromStage();
            o->dispatchEventWith(DisplayObject::EVENT_REMOVED_FROM_STAGE);
        }
    }
};

DisplayObjectContainer::DisplayObjectContainer()
{
    _isContainer = true;
}

DisplayObjectContainer::~DisplayObjectContainer()
{
    // Children held elsewhere can outlive the container and must not keep a pointer to it.
    for (auto& c : _children) c->_parent = nullptr;
}

void DisplayObjectContainer::insertChild(std::shared_ptr<DisplayObject> child, int index)
{
    if (!child) throw std::invalid_argument("A child cannot be null");
    if (dynamic_cast<Stage*>(child.get())) throw std::invalid_argument("A stage cannot be a child");
    // Walking up from this container finds the child if it is the container itself or an ancestor;
    // linking it would close a loop, and the walks along parent links would not end.
    for (const DisplayObject* p = this; p; p = p->_parent) {
        if (p == child.get())
            throw std::invalid_argument("An object cannot be added to itself or to one of its descendants");
    }
    if (index < 0 || index > numChildren()) throw std::out_of_range("Child index out of range");

    if (child->_parent == this) {
        auto it = std::find(_children.begin(), _children.end(), child);
        _children.erase(it);
        // The child has just left the list, so the top index is one lower: adding A at 3 to [A, B,
        // C] clamps to 2 and gives [B, C, A]. No stage events are sent for such a move.
        index = std::min(index, numChildren());
        _children.insert(_children.begin() + index, child);
        touchFrom(this);
        return;
    }

    auto pin = lifeline().pin();
    // Removal listeners run here and may give the child a new parent, which the next check
    // refuses, or take children out of this container, which is why the index is clamped again.
    if (child->_parent) child->_parent->removeChild(child.get(), false);
    if (child->_parent) throw std::logic_error("A child was added elsewhere while it was being moved");

    index = std::min(index, numChildren());
    _children.insert(_children.begin() + index, child);
    child->_parent = this;
    touchFrom(this);
    // Comes after the link and the revision are set, so listeners find the child in place.
    if (stage()) StageBroadcast::added(child);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const DisplayObject* child, bool dispose)
{
    int index = getChildIndex(child);
    if (index < 0) return nullptr;
    return removeChildAt(index, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose)
{
    if (index < 0 || index >= numChildren()) throw std::out_of_range("Child index out of range");
    auto pin = lifeline().pin();
    // This copy keeps the child alive after it is erased from the list, for the dispose call and
    // the return value.
    std::shared_ptr<DisplayObject> child = _children[index];
    if (stage()) StageBroadcast::removed(child);
    // Listeners may have moved children around: find it again.
    auto it = std::find(_children.begin(), _children.end(), child);
    // A listener may already have taken the child out; its parent link is then left alone, but a
    // requested dispose still happens.
    if (it != _children.end()) {
        _children.erase(it);
        child->_parent = nullptr;
        touchFrom(this);
    }
    if (dispose) child->dispose();
    return child;
}

void DisplayObjectContainer::removeChildren(int begin, int end, bool dispose)
{
    if (end < 0 || end >= numChildren()) end = numChildren() - 1;
    // Going from the top down keeps the lower indices valid. The size is tested each time because
    // listeners may have removed further children.
    for (int i = end; i >= begin && i >= 0; --i) {
        if (i < numChildren()) removeChildAt(i, dispose);
    }
}

const std::shared_ptr<DisplayObject>& DisplayObjectContainer::getChildAt(int index) const
{
    if (index < 0 || index >= numChildren()) throw std::out_of_range("Child index out of range");
    return _children[index];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const
{
    for (const auto& c : _children) {
        if (c->name() == name) return c;
    }
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const
{
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index)
{
    int old = getChildIndex(child);
    if (old < 0) throw std::invalid_argument("Not a child of this container");
    if (index < 0 || index >= numChildren()) throw std::out_of_range("Child index out of range");
    if (old == index) return;
    auto moved = _children[old];
    // The index counts positions after the removal: moving A to 2 in [A, B, C] gives [B, C, A].
    // The child stays on the stage, so no events are sent.
    _children.erase(_children.begin() + old);
    _children.insert(_children.begin() + index, std::move(moved));
    touchFrom(this);
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const
{
    for (const DisplayObject* p = object; p; p = p->_parent) {
        if (p == this) return true;
    }
    return false;
}

QRectF DisplayObjectContainer::localBounds() const
{
    return mappedBounds(QTransform());
}

QRectF DisplayObjectContainer::mappedBounds(const QTransform& toTarget) const
{
    return childrenBounds(toTarget);
}

QRectF DisplayObjectContainer::childrenBounds(const QTransform& toTarget) const
{
    if (_children.empty()) return QRectF(toTarget.map(QPointF()), QSizeF(0, 0));
    // QRectF::united skips empty rectangles; a zero-width spacer must count.
    double l = std::numeric_limits<double>::infinity(), t = l;
    double r = -l, b = -l;
    for (const auto& c : _children) {
        // Each child is mapped straight to the target and united there; mapping an already united
        // rectangle through a rotation could give a larger box. A child of zero width at x 10 and
        // one from 20 to 50 give bounds from 10 to 50.
        QRectF cb = c->mappedBounds(c->transformationMatrix() * toTarget);
        l = std::min(l, cb.left());
        t = std::min(t, cb.top());
        r = std::max(r, cb.right());
        b = std::max(b, cb.bottom());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

DisplayObject* DisplayObjectContainer::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || isDisposed()) return nullptr;
    return hitTestChildren(p);
}

// Takes a point in this container's space and maps it into each child's. A child scaled to 0 has
// no inverse and is passed over, and the container itself is never the answer.
DisplayObject* DisplayObjectContainer::hitTestChildren(const QPointF& p)
{
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* child = _children[i].get();
        bool invertible = false;
        QTransform down = child->transformationMatrix().inverted(&invertible);
        if (!invertible) continue;
        if (DisplayObject* hit = child->hitTest(down.map(p))) return hit;
    }
    return nullptr;
}

void DisplayObjectContainer::render(QPainter& painter, const RenderState& state) const
{
    for (const auto& c : _children) paintObject(*c, painter, state);
}

void DisplayObjectContainer::dispose()
{
    if (isDisposed()) return;
    // The list is emptied and each parent link cleared before the child is disposed, so a child's
    // dispose finds no parent to mark as changed. No removal events are sent on this path.
    auto kids = std::move(_children);
    _children.clear();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        (*it)->_parent = nullptr;
        (*it)->dispose();
    }
    DisplayObject::dispose();
}

} // namespace platform::display

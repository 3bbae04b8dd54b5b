#pragma once

#include "platform/display/DisplayObject.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::display {

// A display object with an ordered list of children: index 0 is drawn first
// (beneath everything), the last child on top.
//
// Bounds are the union of the children's bounds, from the leftmost and
// topmost child edge. Every child counts, also hidden ones and quads of
// alpha 0: invisible spacers and hit areas size their containers, and a
// layout that stacks children gives hidden ones their place. A container
// without children has an empty bounds rectangle at its origin.
//
// Adding a child that has another parent takes it from there first (with
// its removal events); adding it to its own parent again moves it to the
// new index. Stage events run inside addChild and removeChild (see
// DisplayObject).
class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // Adds on top.
    template <class T>
    std::shared_ptr<T> addChild(std::shared_ptr<T> child)
    {
        insertChild(child, numChildren());
        return child;
    }
    // Adds at an index from 0 (beneath everything) to numChildren() (on
    // top); throws std::out_of_range otherwise. Throws std::invalid_argument
    // for nullptr, a stage, the container itself or one of its ancestors.
    template <class T>
    std::shared_ptr<T> addChildAt(std::shared_ptr<T> child, int index)
    {
        insertChild(child, index);
        return child;
    }

    // Takes a child out (disposing it when asked) and answers it; an object
    // that is not a child is left alone and nullptr is answered.
    std::shared_ptr<DisplayObject> removeChild(const DisplayObject* child, bool dispose = false);
    // Throws std::out_of_range for a bad index.
    std::shared_ptr<DisplayObject> removeChildAt(int index, bool dispose = false);
    // Removes the children from index `begin` up to and including `end`
    // (-1: the last one), top first.
    void removeChildren(int begin = 0, int end = -1, bool dispose = false);

    int numChildren() const { return static_cast<int>(_children.size()); }
    // Throws std::out_of_range for a bad index.
    const std::shared_ptr<DisplayObject>& getChildAt(int index) const;
    // The first child of that name, or nullptr.
    std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
    // The child's index, or -1 when it is not a child.
    int getChildIndex(const DisplayObject* child) const;
    // Moves a child to an index from 0 to numChildren() - 1; throws
    // std::invalid_argument for a non-child, std::out_of_range for a bad index.
    void setChildIndex(const DisplayObject* child, int index);
    // Whether the object is this container or one of its descendants.
    bool contains(const DisplayObject* object) const;

    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return _children; }

    QRectF localBounds() const override;
    // The topmost child hit, searched from the top.
    DisplayObject* hitTest(const QPointF& localPoint) override;
    // Draws the children in order.
    void render(QPainter& painter, const RenderState& state) const override;

    // Disposes the children (top first), then the container.
    void dispose() override;

protected:
    QRectF mappedBounds(const QTransform& toTarget) const override;
    // The children's part of mappedBounds, for subclasses that cut it.
    QRectF childrenBounds(const QTransform& toTarget) const;
    // The first child hit from the top, without the container's own tests.
    DisplayObject* hitTestChildren(const QPointF& localPoint);

private:
    void insertChild(std::shared_ptr<DisplayObject> child, int index);
    std::vector<std::shared_ptr<DisplayObject>> _children;
};

} // namespace platform::display

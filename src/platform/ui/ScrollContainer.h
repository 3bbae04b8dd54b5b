#pragma once

#include "platform/ui/Layout.h"
#include "platform/ui/Scroller.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// The viewport of a scroll container: its children, placed by a layout (or
// left where they are), and as large as they are.
class LayoutViewPort : public ViewPort {
public:
    LayoutViewPort();
    const std::shared_ptr<Layout>& layout() const { return _layout; }
    void setLayout(std::shared_ptr<Layout> layout);

    LayoutResult layoutContent(const LayoutBounds& visible) override;
    void dispose() override;

private:
    std::shared_ptr<Layout> _layout;
    Listener _layoutListener;
};

// A scroller of any display objects. Its children are the content: the
// child functions (addChild, removeChild, numChildren, getChildAt, ...) work
// on the content inside the viewport, not on the container's own parts
// (background skin, viewport, scroll bars), which the container's base class
// reaches. A layout places the children; without one they stay where they
// are and the content is as large as their bounds from the origin.
class ScrollContainer : public Scroller {
public:
    ScrollContainer();

    const std::shared_ptr<Layout>& layout() const;
    void setLayout(std::shared_ptr<Layout> layout);

    template <class T>
    std::shared_ptr<T> addChild(std::shared_ptr<T> child)
    {
        _content->addChild(child);
        contentChanged();
        return child;
    }
    template <class T>
    std::shared_ptr<T> addChildAt(std::shared_ptr<T> child, int index)
    {
        _content->addChildAt(child, index);
        contentChanged();
        return child;
    }
    std::shared_ptr<display::DisplayObject> removeChild(const display::DisplayObject* child, bool dispose = false);
    std::shared_ptr<display::DisplayObject> removeChildAt(int index, bool dispose = false);
    void removeChildren(int begin = 0, int end = -1, bool dispose = false);
    int numChildren() const { return _content->numChildren(); }
    const std::shared_ptr<display::DisplayObject>& getChildAt(int index) const { return _content->getChildAt(index); }
    std::shared_ptr<display::DisplayObject> getChildByName(const std::string& name) const
    {
        return _content->getChildByName(name);
    }
    int getChildIndex(const display::DisplayObject* child) const { return _content->getChildIndex(child); }
    void setChildIndex(const display::DisplayObject* child, int index);
    const std::vector<std::shared_ptr<display::DisplayObject>>& children() const { return _content->children(); }

    LayoutViewPort& content() const { return *_content; }

private:
    explicit ScrollContainer(std::shared_ptr<LayoutViewPort> content);
    void contentChanged();
    std::shared_ptr<LayoutViewPort> _content;
};

} // namespace platform::ui

#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Layout.h"

#include <memory>

namespace platform::ui {

// A container whose children a layout places; it is as large as the layout
// measures (or its explicit size). Without a layout the children stay where
// they are and the group is as large as their bounds from its origin. A
// child control that changes size lays the group out again.
class LayoutGroup : public Control {
public:
    LayoutGroup();

    const std::shared_ptr<Layout>& layout() const { return _layout; }
    void setLayout(std::shared_ptr<Layout> layout);

    // Adding and removing children lays the group out again.
    template <class T>
    std::shared_ptr<T> addChild(std::shared_ptr<T> child)
    {
        Control::addChild(child);
        invalidate(INVALIDATION_LAYOUT);
        return child;
    }
    template <class T>
    std::shared_ptr<T> addChildAt(std::shared_ptr<T> child, int index)
    {
        Control::addChildAt(child, index);
        invalidate(INVALIDATION_LAYOUT);
        return child;
    }
    std::shared_ptr<display::DisplayObject> removeChild(const display::DisplayObject* child, bool dispose = false);
    std::shared_ptr<display::DisplayObject> removeChildAt(int index, bool dispose = false);
    void removeChildren(int begin = 0, int end = -1, bool dispose = false);

    void dispose() override;

protected:
    void draw() override;
    void childResized(Control&) override { invalidate(INVALIDATION_LAYOUT); }

private:
    std::shared_ptr<Layout> _layout;
    Listener _layoutListener;
};

} // namespace platform::ui

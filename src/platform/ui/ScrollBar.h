#pragma once

#include "platform/ui/Align.h"
#include "platform/ui/Control.h"

#include <memory>

namespace platform::ui {

// A scroll bar made of a thumb only, showing where the visible part of a
// scroll container's content lies. It takes no touches. The thumb skin (a
// three-slice image, as a rule) keeps its thickness across the bar and is
// stretched along it in proportion to the visible share of the content, but
// never shorter than its own preset length; the paddings keep it from the
// bar's ends and outer edge.
class SimpleScrollBar : public Control {
public:
    enum class Direction { Horizontal, Vertical };

    explicit SimpleScrollBar(Direction direction = Direction::Vertical);

    Direction direction() const { return _direction; }
    void setDirection(Direction direction);

    void setThumbSkin(std::shared_ptr<display::DisplayObject> skin);
    display::DisplayObject* thumb() const { return _thumb.get(); }

    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding);

    // The scroll range, the position and the visible length (one page).
    void setValues(double minimum, double maximum, double value, double page);
    double minimum() const { return _min; }
    double maximum() const { return _max; }
    double value() const { return _value; }
    double page() const { return _page; }

protected:
    void draw() override;

private:
    Direction _direction;
    std::shared_ptr<display::DisplayObject> _thumb;
    double _thumbWidth = 0;
    double _thumbHeight = 0;
    Padding _padding;
    double _min = 0, _max = 0, _value = 0, _page = 0;
};

} // namespace platform::ui

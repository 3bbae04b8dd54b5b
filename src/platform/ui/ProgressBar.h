#pragma once

#include "platform/ui/Align.h"
#include "platform/ui/BackgroundSkin.h"
#include "platform/ui/Control.h"

#include <memory>

namespace platform::ui {

// A horizontal progress bar: a fill skin over a background skin, inside
// paddings (fractions allowed). The fill starts at the width it had when
// it was set and grows with the value to the whole width inside the
// paddings at the maximum. Without an explicit size the bar has its
// background's size.
class ProgressBar : public Control {
public:
    ProgressBar();

    double minimum() const { return _minimum; }
    double maximum() const { return _maximum; }
    double value() const { return _value; }
    void setMinimum(double v);
    void setMaximum(double v);
    // Kept within the range.
    void setValue(double v);

    void setBackgroundSkin(std::shared_ptr<display::DisplayObject> skin);
    void setFillSkin(std::shared_ptr<display::DisplayObject> skin);
    display::DisplayObject* fill() const { return _fill.get(); }

    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding);

protected:
    void draw() override;

private:
    double _minimum = 0, _maximum = 1, _value = 0;
    BackgroundSkin _background;
    std::shared_ptr<display::DisplayObject> _fill;
    double _fillWidth = 0;
    Padding _padding;
};

} // namespace platform::ui

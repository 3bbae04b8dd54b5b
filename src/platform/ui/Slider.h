#pragma once

#include "platform/ui/Control.h"

#include <memory>

namespace platform::ui {

// A horizontal slider: a thumb dragged along a track between a minimum and
// a maximum, the value kept on multiples of `step` from the minimum (step 0:
// any value). The minimum track skin fills the track left of the thumb's
// centre, the maximum track skin the part right of it; the tracks take no
// touches, only the thumb is dragged. The end insets keep the thumb from the
// track's ends; negative insets let it overhang them (half its width: its
// centre reaches the ends).
//
// Events: "beginInteraction" when the thumb is touched, "endInteraction"
// when it is let go, "change" at every change of the value (also one set by
// code). With live dragging off the value changes only when the thumb is
// released; until then the thumb follows the finger alone.
class Slider : public Control {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr const char* EVENT_BEGIN_INTERACTION = "beginInteraction";
    static constexpr const char* EVENT_END_INTERACTION = "endInteraction";

    Slider();

    double minimum() const { return _minimum; }
    double maximum() const { return _maximum; }
    double value() const { return _value; }
    double step() const { return _step; }
    // The step of a move by a page (kept for the owner's use; the tracks take no touches).
    double pageStep() const { return _pageStep; }
    void setMinimum(double v);
    void setMaximum(double v);
    // Kept within the range and on the step.
    void setValue(double v);
    void setStep(double v);
    void setPageStep(double v) { _pageStep = v; }

    bool liveDragging() const { return _liveDragging; }
    void setLiveDragging(bool live) { _liveDragging = live; }

    // End insets of the thumb's travel (negative: the thumb overhangs).
    double minimumPadding() const { return _minimumPadding; }
    double maximumPadding() const { return _maximumPadding; }
    void setMinimumPadding(double v);
    void setMaximumPadding(double v);

    void setMinimumTrackSkin(std::shared_ptr<display::DisplayObject> skin);
    void setMaximumTrackSkin(std::shared_ptr<display::DisplayObject> skin);
    void setThumbSkin(std::shared_ptr<display::DisplayObject> skin);
    display::DisplayObject* thumb() const { return _thumb.get(); }
    display::DisplayObject* minimumTrack() const { return _minTrack.get(); }
    display::DisplayObject* maximumTrack() const { return _maxTrack.get(); }

    bool isDragging() const { return _touchId >= 0; }

    void setEnabled(bool enabled) override;

protected:
    void draw() override;

private:
    double normalize(double v) const;
    double travel() const;
    void placeThumb(double thumbX);
    void onTouch(Event& event);
    void endDrag(bool commit);
    void setSkin(std::shared_ptr<display::DisplayObject>& slot, std::shared_ptr<display::DisplayObject> skin,
                 int index);

    double _minimum = 0, _maximum = 1, _value = 0, _step = 0, _pageStep = 0;
    bool _liveDragging = true;
    double _minimumPadding = 0, _maximumPadding = 0;
    std::shared_ptr<display::DisplayObject> _minTrack, _maxTrack, _thumb;
    double _trackNaturalHeight = 0;
    double _minTrackNaturalWidth = 0;
    int _touchId = -1;
    double _grabOffset = 0;
    double _dragValue = 0;
};

} // namespace platform::ui

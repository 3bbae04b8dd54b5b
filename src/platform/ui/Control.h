#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <limits>
#include <string>
#include <vector>

namespace platform::ui {

// The base of every control: a container with a size of its own, validation
// of what changed, an enabled state, style names and a life cycle.
//
// Size. A control has an explicit width and height (NaN: not set) and an
// actual size that its validation measures: an explicit value is taken as it
// is; a measured one is kept between the minimum and the maximum. width()
// and height() answer the actual size (times the scale, as for every display
// object); setting them sets the explicit size. "resize" is sent whenever the
// actual size changes.
//
// Validation. Setters mark parts of the control invalid; the control is then
// validated at the start of the next display frame while it is on the stage
// (parents before children), or at once by validate(), which also measures.
// The first validation builds the control's children (initialize()).
//
// Life cycle. The first time the control is added to the stage it is styled
// by the StyleProvider (after everything its creator set before), then built
// if it was not built yet. Removing it and adding it again styles it no more.
//
// A disabled control ignores touches (it is still hit, so a touch on it does
// not reach what lies beneath).
class Control : public display::Sprite {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr double INF = std::numeric_limits<double>::infinity();
    static constexpr const char* EVENT_RESIZE = "resize";

    enum InvalidationFlag : unsigned {
        INVALIDATION_SIZE = 1u << 0,
        INVALIDATION_STYLES = 1u << 1, // formats, paddings, gaps, alignment
        INVALIDATION_SKIN = 1u << 2,
        INVALIDATION_STATE = 1u << 3, // enabled, pressed, focused
        INVALIDATION_DATA = 1u << 4,  // texts, items, values
        INVALIDATION_SELECTED = 1u << 5,
        INVALIDATION_LAYOUT = 1u << 6,
        INVALIDATION_SCROLL = 1u << 7,
        INVALIDATION_ALL = 0xFFFFu,
    };

    Control();
    ~Control() override;

    // Size
    double width() const override;
    double height() const override;
    void setWidth(double width) override;
    void setHeight(double height) override;
    void setSize(double width, double height);
    double explicitWidth() const { return _explicitWidth; }
    double explicitHeight() const { return _explicitHeight; }
    // The size in the control's own space.
    double actualWidth() const { return _actualWidth; }
    double actualHeight() const { return _actualHeight; }
    double minWidth() const { return _minWidth; }
    double minHeight() const { return _minHeight; }
    double maxWidth() const { return _maxWidth; }
    double maxHeight() const { return _maxHeight; }
    void setMinWidth(double value);
    void setMinHeight(double value);
    void setMaxWidth(double value);
    void setMaxHeight(double value);

    // The smallest area, centred on the control, that a touch hits (0: the
    // control's own size); buttons use it to be easy to tap.
    double minTouchWidth() const { return _minTouchWidth; }
    double minTouchHeight() const { return _minTouchHeight; }
    void setMinTouchWidth(double value);
    void setMinTouchHeight(double value);

    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);

    // Style names: the styles of the control's class under these names run
    // when it is first added to the stage.
    const std::vector<std::string>& styleNames() const { return _styleNames; }
    // Replaces every name with this one (the empty name leaves none).
    void setStyleName(const std::string& name);
    void addStyleName(const std::string& name);
    void removeStyleName(const std::string& name);
    bool hasStyleName(const std::string& name) const;
    // Whether the style has run (it runs once).
    bool isStyled() const { return _styled; }
    bool isInitialized() const { return _initialized; }

    void invalidate(unsigned flags = INVALIDATION_ALL);
    bool isInvalid(unsigned flags = INVALIDATION_ALL) const { return (_invalid & flags) != 0; }
    // Validates now, building the control first when that has not happened.
    void validate();

    QRectF localBounds() const override;
    // Children first; then the control itself inside its minimum touch area
    // when it has one.
    DisplayObject* hitTest(const QPointF& localPoint) override;

    void dispose() override;

protected:
    // Builds the children, once, before the first validation.
    virtual void initialize() {}
    // Brings the control up to date with what is invalid (isInvalid(flag))
    // and measures it (setSizeInternal).
    virtual void draw() {}
    // Takes a measured size: explicit values win, measured ones are kept
    // between minimum and maximum. Answers whether the actual size changed.
    bool setSizeInternal(double measuredWidth, double measuredHeight);
    // The width and height validation should give, explicit or measured.
    double resolveWidth(double measured) const;
    double resolveHeight(double measured) const;
    // A child control's actual size changed; layout containers lay out again.
    virtual void childResized(Control&) {}
    // The touch area in the control's own space.
    QRectF touchArea() const;

    void onAddedToStage() override;
    void onRemovedFromStage() override;
    QRectF mappedBounds(const QTransform& toTarget) const override;
    void disposeAnimations() override;

    // Listeners on other objects, dropped in dispose().
    Subscriptions& subscriptions() { return _subscriptions; }

private:
    friend class ValidationQueue;
    void initializeNow();

    double _explicitWidth = NaN;
    double _explicitHeight = NaN;
    double _actualWidth = 0;
    double _actualHeight = 0;
    double _minWidth = 0;
    double _minHeight = 0;
    double _maxWidth = INF;
    double _maxHeight = INF;
    double _minTouchWidth = 0;
    double _minTouchHeight = 0;
    bool _enabled = true;
    std::vector<std::string> _styleNames;
    bool _styled = false;
    bool _initialized = false;
    bool _initializing = false;
    bool _validating = false;
    unsigned _invalid = INVALIDATION_ALL;
    unsigned _delayedInvalid = 0;
    Subscriptions _subscriptions;
};

} // namespace platform::ui

#pragma once

#include "platform/display/TextField.h"
#include "platform/ui/Align.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextProperties.h"

#include <QSizeF>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

enum class ButtonState { Up, Down, Disabled, SelectedUp, SelectedDown, SelectedDisabled };

// A value per button state with fallbacks: a state without its own value
// takes, when selected, the default selected value, then the value of the
// same state unselected; and finally the default value.
template <class T>
class StateValues {
public:
    void setDefault(std::optional<T> v) { _default = std::move(v); }
    void setDefaultSelected(std::optional<T> v) { _defaultSelected = std::move(v); }
    void set(ButtonState s, std::optional<T> v) { _values[index(s)] = std::move(v); }
    std::optional<T>& slot(ButtonState s) { return _values[index(s)]; }
    std::optional<T>& defaultSlot() { return _default; }
    std::optional<T>& defaultSelectedSlot() { return _defaultSelected; }

    const T* resolve(ButtonState s) const
    {
        if (const auto& v = _values[index(s)]) return &*v;
        if (isSelectedState(s)) {
            if (_defaultSelected) return &*_defaultSelected;
            if (const auto& v = _values[index(unselected(s))]) return &*v;
        }
        return _default ? &*_default : nullptr;
    }

    template <class F>
    void forEach(F fn) const
    {
        if (_default) fn(*_default);
        if (_defaultSelected) fn(*_defaultSelected);
        for (const auto& v : _values)
            if (v) fn(*v);
    }

    static bool isSelectedState(ButtonState s) { return index(s) >= 3; }
    static ButtonState unselected(ButtonState s) { return static_cast<ButtonState>(index(s) % 3); }

private:
    static int index(ButtonState s) { return static_cast<int>(s); }
    std::optional<T> _default;
    std::optional<T> _defaultSelected;
    std::array<std::optional<T>, 6> _values;
};

// A push button: a label, skins and icons per state, paddings, alignment and
// a "triggered" event at every tap (a touch that began on the button and
// ends on it, unless a scroll container took it over meanwhile).
//
// Skins (textures, nine- or three-slice images, quads) fill the button; the
// skin shown is the one of the current state. Without an explicit size the
// button is as large as its content plus paddings, at least the size its
// current skin had when it was set, and at least its minimum size. The icon
// stands left of, right of or above the label, `gap` away (an infinite gap
// puts icon and label at the two ends); with word wrap on, the label wraps
// at the width that the paddings, icon and gap leave.
//
// The selected state ("change" when it changes) shows the selected skins,
// icons and label formats; toggle buttons switch it by tapping.
class Button : public Control {
public:
    static constexpr const char* EVENT_TRIGGERED = "triggered";
    static constexpr const char* EVENT_CHANGE = "change";

    enum class IconPosition { Left, Right, Top };

    Button();
    ~Button() override;

    const std::string& label() const { return _label; }
    void setLabel(std::string label);

    void setDefaultSkin(std::shared_ptr<display::DisplayObject> skin);
    void setDefaultSelectedSkin(std::shared_ptr<display::DisplayObject> skin);
    void setSkin(ButtonState state, std::shared_ptr<display::DisplayObject> skin);
    // The skin of a state after the fallbacks; null when there is none.
    display::DisplayObject* skinFor(ButtonState state) const;

    void setDefaultIcon(std::shared_ptr<display::DisplayObject> icon);
    void setDefaultSelectedIcon(std::shared_ptr<display::DisplayObject> icon);
    void setIcon(ButtonState state, std::shared_ptr<display::DisplayObject> icon);
    display::DisplayObject* iconFor(ButtonState state) const;

    // Label settings per state, changed in place (each call marks them
    // changed); a state without its own settings falls back as skins do.
    TextRendererProperties& defaultLabelProperties();
    TextRendererProperties& defaultSelectedLabelProperties();
    TextRendererProperties& labelProperties(ButtonState state);
    const TextRendererProperties* labelPropertiesFor(ButtonState state) const { return _labelProperties.resolve(state); }

    IconPosition iconPosition() const { return _iconPosition; }
    void setIconPosition(IconPosition position);
    double gap() const { return _gap; }
    void setGap(double gap);
    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding);
    void setPadding(double all) { setPadding(Padding::all(all)); }
    void setPaddingTop(double v);
    void setPaddingRight(double v);
    void setPaddingBottom(double v);
    void setPaddingLeft(double v);
    HorizontalAlign horizontalAlign() const { return _horizontalAlign; }
    void setHorizontalAlign(HorizontalAlign align);
    VerticalAlign verticalAlign() const { return _verticalAlign; }
    void setVerticalAlign(VerticalAlign align);

    bool isSelected() const { return _selected; }
    virtual void setSelected(bool selected);

    ButtonState currentState() const;
    bool isDown() const { return _down; }

    // Does what a tap does: "triggered" (and, for toggles, the switch);
    // nothing while disabled.
    void trigger();

    void setEnabled(bool enabled) override;

    // Null until the button is built.
    const std::shared_ptr<display::TextField>& labelRenderer() const { return _labelRenderer; }
    display::DisplayObject* currentSkin() const { return _currentSkin.get(); }
    display::DisplayObject* currentIcon() const { return _currentIcon.get(); }

    display::DisplayObject* hitTest(const QPointF& localPoint) override;
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;

    // A tap: sends "triggered". Toggles switch their state after it.
    virtual void handleTap();
    // The touch handling: presses, releases, taps (calls handleTap()).
    virtual void handleTouch(Event& event);
    // Lets go of the touch being followed (the button is no longer down).
    void cancelPress();

    // The content's size (icon, label, gap; no paddings) for a label that
    // may be at most `maxLabelWidth` wide. Subclasses add parts.
    virtual QSizeF measureContent(double maxContentWidth);
    // Places the content inside the area the paddings leave.
    virtual void layoutContent(const QRectF& inner);
    // Sets the label renderer up for the current state and a wrap width.
    void prepareLabel(double maxLabelWidth);
    double labelWidth() const;
    double labelHeight() const;
    // The width the label may take inside a content width.
    double labelRoomIn(double contentWidth) const;

private:
    struct Skin {
        std::shared_ptr<display::DisplayObject> object;
        double naturalWidth = 0;
        double naturalHeight = 0;
    };
    static Skin makeSkin(std::shared_ptr<display::DisplayObject> object);
    void setSlot(std::optional<Skin>& slot, std::shared_ptr<display::DisplayObject> object);
    // The object a state shows after the fallbacks; null when there is none.
    static display::DisplayObject* objectFor(const StateValues<Skin>& values, ButtonState state);
    // The settings in the slot, made when missing, to be changed in place.
    TextRendererProperties& editLabelProperties(std::optional<TextRendererProperties>& slot);
    void setPaddingSide(double Padding::*side, double v);
    void refreshSkin();
    void refreshIcon();
    void setDown(bool down);

    std::string _label;
    StateValues<Skin> _skins;
    StateValues<Skin> _icons;
    StateValues<TextRendererProperties> _labelProperties;
    std::shared_ptr<display::DisplayObject> _currentSkin;
    double _skinNaturalWidth = 0;
    double _skinNaturalHeight = 0;
    std::shared_ptr<display::DisplayObject> _currentIcon;
    std::shared_ptr<display::TextField> _labelRenderer;
    IconPosition _iconPosition = IconPosition::Left;
    double _gap = 0;
    Padding _padding;
    HorizontalAlign _horizontalAlign = HorizontalAlign::Center;
    VerticalAlign _verticalAlign = VerticalAlign::Middle;
    bool _selected = false;
    bool _down = false;
    int _touchId = -1;
    Listener _claimListener;
};

} // namespace platform::ui

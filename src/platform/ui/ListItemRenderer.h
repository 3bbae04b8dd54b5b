#pragma once

#include "platform/ui/ToggleButton.h"

#include <memory>
#include <string>

namespace platform::ui {

class List;
struct ListItem;

// The standard renderer of list rows: a toggle button whose label, icon and
// accessory come from fields of the item it shows (labelField, iconField,
// accessoryField: "text", "icon" and "accessory" by default). The accessory
// stands at the right end, accessoryGap right of the label. A tap selects
// the item in the list. A renderer is enabled while its list is and its
// item's "enabled" field (when it has one) is not false; a disabled renderer
// shows its disabled skins and formats and ignores touches.
//
// Subclasses may take over the item commit (commitData), the enabled setter,
// the touch handling and the reaction to the list's starting to scroll.
class ListItemRenderer : public ToggleButton {
public:
    ListItemRenderer();
    ~ListItemRenderer() override;

    List* owner() const;
    int index() const { return _index; }
    // The item shown, or null.
    const ListItem* data() const;
    // Set by the list: the item at `index` of `owner` (-1: none).
    void setData(List* owner, int index);

    const std::string& labelField() const { return _labelField; }
    void setLabelField(std::string field);
    const std::string& iconField() const { return _iconField; }
    void setIconField(std::string field);
    const std::string& accessoryField() const { return _accessoryField; }
    void setAccessoryField(std::string field);
    double accessoryGap() const { return _accessoryGap; }
    void setAccessoryGap(double gap);
    display::DisplayObject* accessory() const { return _accessory.get(); }

    // The list started to drag: a pressed renderer lets go.
    virtual void ownerScrollStarted();

    void dispose() override;

protected:
    // The item commit: label, icon and accessory from the item's fields, and
    // the enabled state.
    virtual void commitData();
    void draw() override;
    void handleTap() override;
    QSizeF measureContent(double maxContentWidth) override;
    void layoutContent(const QRectF& inner) override;
    // Lets go of the item's display objects (icon, accessory).
    void releaseItemObjects();

private:
    friend class ListViewPort;
    Disposable::Lifeline _ownerLife;
    List* _owner = nullptr;
    int _index = -1;
    std::string _labelField = "text";
    std::string _iconField = "icon";
    std::string _accessoryField = "accessory";
    double _accessoryGap = 0;
    std::shared_ptr<display::DisplayObject> _accessory;
    std::shared_ptr<display::DisplayObject> _itemIcon;
};

} // namespace platform::ui

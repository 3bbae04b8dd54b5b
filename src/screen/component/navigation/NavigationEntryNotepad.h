#pragma once

#include "screen/component/navigation/NavigationEntryButton.h"

namespace platform::display {
class DisplayObject;
}

namespace platform::ui {
class Label;
}

namespace screen::component::navigation {

// The "notepad" entry: a flat entry with the notepad's product count in a
// bubble. When it first reaches the stage it makes a new, empty Notepad for
// the app object (which disposes the one it held) and follows its "change".
// The bubble shows "> 1000" from 1000 on and hides at 0; it is never
// narrower than round(31 x s). None of its parts takes touches.
class NavigationEntryNotepad : public NavigationEntryFlat {
public:
    using NavigationEntryFlat::NavigationEntryFlat;
    ~NavigationEntryNotepad() override;

    // A count that is not a number is ignored.
    void setProductCount(double count);

    const std::shared_ptr<platform::display::DisplayObject>& bubbleBackground() const { return _bubbleBackground; }
    const std::shared_ptr<platform::display::DisplayObject>& bubbleTail() const { return _bubbleTail; }
    const std::shared_ptr<platform::ui::Label>& bubbleText() const { return _bubbleText; }

    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    void _renderBubble();
    void _layout();

    std::shared_ptr<platform::display::DisplayObject> _bubbleBackground;
    std::shared_ptr<platform::display::DisplayObject> _bubbleTail;
    std::shared_ptr<platform::ui::Label> _bubbleText;
    bool _rendered = false;
    bool _notepadMade = false;
    platform::Subscriptions _notepadSubscription;
};

} // namespace screen::component::navigation

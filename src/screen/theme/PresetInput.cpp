/*
 * Keeps a hint button in step with a text input through a small state shared by the input's four
 * listeners. Reaching the stage places the button, leaving it disposes the button, and focus
 * changes or a tap decide which of the two the user sees. Once the button is gone, each handler
 * finds a null preset and does nothing.
 */
#include "screen/theme/PresetInput.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"

#include <QString>

namespace screen::theme {

namespace {

struct State {
    // A plain pointer is enough: the input's own listeners own this state, and a shared one would
    // form a cycle that keeps the input alive.
    platform::ui::TextInput* input = nullptr;
    std::shared_ptr<platform::ui::Button> preset;
    bool placed = false;

    bool active() const { return preset != nullptr; }

    void onAdded()
    {
        if (placed || !preset) return;
        auto* parent = input->parent();
        // Without a parent nothing is marked as placed, so the next arrival on the stage tries
        // again.
        if (!parent) return;
        placed = true;
        // Laid out first, so that the size taken over is final.
        input->validate();
        preset->setPosition(input->x(), input->y());
        preset->setSize(input->width(), input->height());
        parent->addChildAt(preset, parent->getChildIndex(input) + 1);
    }

    void onRemoved()
    {
        if (!placed || !preset) return;
        // Moved out before the removal, so a handler that runs during it already finds no preset,
        // while the local keeps the button alive until the end.
        auto gone = std::move(preset);
        if (gone->parent()) gone->removeFromParent(true);
        else gone->dispose();
    }

    void onFocusIn()
    {
        // While the hint shows, the input does not keep the focus.
        if (preset && preset->visible()) input->clearFocus();
    }

    void onFocusOut()
    {
        // A visible hint means the focus was lost through onFocusIn(), so there is nothing to
        // restore.
        if (!preset || preset->visible()) return;
        const QString text = QString::fromStdString(input->text()).trimmed();
        if (text.isEmpty()) preset->setVisible(true);
    }
};

} // namespace

// Both arguments must be non-null. Call it before the input reaches the stage, because only that
// event places the button.
void PresetInput::attach(const std::shared_ptr<platform::ui::TextInput>& input,
                         std::shared_ptr<platform::ui::Button> preset)
{
    using platform::display::DisplayObject;
    auto state = std::make_shared<State>();
    state->input = input.get();
    state->preset = std::move(preset);
    // The button holds the state weakly: the input's listeners own it.
    std::weak_ptr<State> weak = state;
    state->preset->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                    platform::makeListener([weak](platform::Event&) {
                                        auto s = weak.lock();
                                        if (!s || !s->preset) return;
                                        // Hidden before the focus is set; otherwise onFocusIn()
                                        // would see the hint and clear the focus again.
                                        s->preset->setVisible(false);
                                        s->input->setFocus();
                                    }));
    input->addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, platform::makeListener([state](platform::Event& e) {
                                if (e.target() == state->input) state->onAdded();
                            }));
    input->addEventListener(DisplayObject::EVENT_REMOVED_FROM_STAGE,
                            platform::makeListener([state](platform::Event& e) {
                                if (e.target() == state->input) state->onRemoved();
                            }));
    input->addEventListener(platform::ui::TextInput::EVENT_FOCUS_IN,
                            platform::makeListener([state](platform::Event&) { state->onFocusIn(); }));
    input->addEventListener(platform::ui::TextInput::EVENT_FOCUS_OUT,
                            platform::makeListener([state](platform::Event&) { state->onFocusOut(); }));
}

} // namespace screen::theme

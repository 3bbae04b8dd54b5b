#pragma once

#include "platform/display/TextField.h"
#include "platform/ui/Align.h"
#include "platform/ui/BackgroundSkin.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextEditor.h"

#include <QRectF>

#include <memory>
#include <string>

namespace platform::ui {

// A single-line text entry: a background skin, and inside its paddings the
// text, drawn on the stage while the input has no focus and edited in the
// text editor (Defaults' factory; on the desktop a native line edit laid
// over the stage at the input's place) while it has. A tap on the input or
// setFocus() gives it the focus (unless focus is refused or it is disabled);
// clearFocus(), a touch elsewhere on the stage, leaving the stage or
// disabling takes it away, which closes the soft keyboard. One input has the
// focus at a time.
//
// Events: "change" at every change of the text (typed or set), "enter" when
// the return key is pressed, "focusIn" and "focusOut".
class TextInput : public Control {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr const char* EVENT_ENTER = "enter";
    static constexpr const char* EVENT_FOCUS_IN = "focusIn";
    static constexpr const char* EVENT_FOCUS_OUT = "focusOut";

    TextInput();
    ~TextInput() override;

    const std::string& text() const { return _text; }
    void setText(std::string text);

    bool displayAsPassword() const { return _password; }
    void setDisplayAsPassword(bool password);

    const TextEditorFormat& editorFormat() const { return _format; }
    void setEditorFormat(const TextEditorFormat& format);

    // "done", "go", ... (TextEditor::RETURN_KEY_*).
    const std::string& returnKeyLabel() const { return _returnKeyLabel; }
    void setReturnKeyLabel(std::string label);

    bool isFocusEnabled() const { return _focusEnabled; }
    void setIsFocusEnabled(bool enabled);
    bool hasFocus() const { return _focused; }
    void setFocus();
    void clearFocus();
    // The input that has the focus, or null.
    static TextInput* focusedInput();
    // Takes the focus from whichever input has it (the soft keyboard closes).
    static void clearFocusedInput();

    void setBackgroundSkin(std::shared_ptr<display::DisplayObject> skin);
    display::DisplayObject* backgroundSkin() const { return _background.get(); }
    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding);

    // The editor (null until the input is built) and the text drawn on the stage.
    TextEditor* editor() const { return _editor.get(); }
    const std::shared_ptr<display::TextField>& textRenderer() const { return _renderer; }
    // The stage rectangle the editor covers.
    QRectF editorRect() const;

    void setEnabled(bool enabled) override;
    display::DisplayObject* hitTest(const QPointF& localPoint) override;
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;
    void onRemovedFromStage() override;

private:
    void onTouch(Event& event);
    void editorChanged();
    void refreshRenderer();
    // Moves the editor to the input's stage rectangle when that has changed.
    void followWithEditor();

    std::string _text;
    bool _password = false;
    TextEditorFormat _format;
    std::string _returnKeyLabel = TextEditor::RETURN_KEY_DEFAULT;
    bool _focusEnabled = true;
    bool _focused = false;
    BackgroundSkin _background;
    Padding _padding;
    std::unique_ptr<TextEditor> _editor;
    std::shared_ptr<display::TextField> _renderer;
    int _touchId = -1;
    QRectF _lastRect;
    std::unique_ptr<Subscriptions> _focusSubscriptions;
};

} // namespace platform::ui

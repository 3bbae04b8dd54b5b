#pragma once

#include "platform/ui/TextEditor.h"

#include <QPointer>

class QLineEdit;

namespace platform::display {
class DisplayWindow;
}

namespace platform::ui {

// The desktop text editor: a native QLineEdit laid over the stage in a
// display window's native-view layer while the input has the focus, hidden
// otherwise. Without a window the line edit exists but never shows (the
// text input then only draws its text on the stage), which is how headless
// tests drive it.
//
// The return key's label reaches input methods (a virtual keyboard) as the
// editor's enter-key type.
class NativeTextEditor : public TextEditor {
public:
    explicit NativeTextEditor(display::DisplayWindow* window);
    ~NativeTextEditor() override;

    void setCallbacks(Callbacks callbacks) override { _callbacks = std::move(callbacks); }
    std::string text() const override;
    void setText(const std::string& text) override;
    void setDisplayAsPassword(bool password) override;
    void setFormat(const TextEditorFormat& format) override;
    void setReturnKeyLabel(const std::string& label) override;
    void setEnabled(bool enabled) override;
    void focus(const QRectF& stageRect) override;
    void moveTo(const QRectF& stageRect) override;
    void blur() override;
    bool isFocused() const override { return _focused; }

    // The native widget (for tests and platform code).
    QLineEdit* lineEdit() const;
    display::DisplayWindow* window() const;
    const std::string& returnKeyLabel() const { return _returnKeyLabel; }

private:
    class Edit;
    void onFocusOut();
    QPointer<display::DisplayWindow> _window;
    QPointer<Edit> _edit;
    Callbacks _callbacks;
    std::string _returnKeyLabel = RETURN_KEY_DEFAULT;
    bool _focused = false;
    bool _settingText = false;
    bool _blurring = false;
};

} // namespace platform::ui

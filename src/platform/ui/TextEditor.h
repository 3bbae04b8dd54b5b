#pragma once

#include <QRectF>

#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {

// The look of the text being edited.
struct TextEditorFormat {
    // A font name or a list of them, as for text formats ("Arial,_sans").
    std::string font = "_sans";
    int size = 12;
    std::uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    // Extra space between lines, in pixels.
    double leading = 0;

    bool operator==(const TextEditorFormat&) const = default;
};

// What a text input edits through: a single-line editor that shows over the
// stage while the input has the focus. The desktop one is a native line edit
// in the window's native-view layer (NativeTextEditor).
class TextEditor {
public:
    // The labels of the on-screen keyboard's return key.
    static constexpr const char* RETURN_KEY_DEFAULT = "default";
    static constexpr const char* RETURN_KEY_DONE = "done";
    static constexpr const char* RETURN_KEY_GO = "go";
    static constexpr const char* RETURN_KEY_NEXT = "next";
    static constexpr const char* RETURN_KEY_SEARCH = "search";

    struct Callbacks {
        // The user changed the text.
        std::function<void()> changed;
        // The return key was pressed.
        std::function<void()> entered;
        // The editor lost the keyboard focus on its own (the user moved it).
        std::function<void()> focusLost;
    };

    virtual ~TextEditor() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;

    virtual std::string text() const = 0;
    // Sets the text without reporting a change.
    virtual void setText(const std::string& text) = 0;
    virtual void setDisplayAsPassword(bool password) = 0;
    virtual void setFormat(const TextEditorFormat& format) = 0;
    virtual void setReturnKeyLabel(const std::string& label) = 0;
    virtual void setEnabled(bool enabled) = 0;

    // Shows the editor over a stage rectangle and gives it the keyboard focus.
    virtual void focus(const QRectF& stageRect) = 0;
    // Follows the input when it moves while focused.
    virtual void moveTo(const QRectF& stageRect) = 0;
    // Takes the focus away, closes the soft keyboard and hides the editor.
    virtual void blur() = 0;
    virtual bool isFocused() const = 0;
};

} // namespace platform::ui

#pragma once

#include "platform/core/Scheduler.h"
#include "screen/popup/DialogPopup.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
class TextInput;
} // namespace platform::ui

namespace screen::popup {

// Switches between the public and the preview content mode. In public mode
// it asks for the access code (the build setting behind the run
// configuration's "preview-key", compared in constant time and never shown)
// and enters preview mode on a match; with any restriction set it offers to
// leave preview mode. The view is chosen once, when the dialog is built.
class ModeTogglePreviewPopup final : public DialogPopup {
public:
    static constexpr double ANDROID_CLOSE_DELAY_MS = 1000;
    static constexpr const char* RESTRICTION_PREVIEW = "preview";
    static constexpr const char* WRONG_CODE_TEXT = "Password incorrect! Please try again... ";

    explicit ModeTogglePreviewPopup(double popupWidth = NONE, double popupHeight = NONE, double scale = NONE);
    ~ModeTogglePreviewPopup() override;

    // Whether an entry opens preview mode for the configured code: the entry
    // lower-cased equals the code exactly; no code matches nothing.
    static bool matchesCode(const std::string& entry, const std::string& code);

    const std::shared_ptr<platform::ui::Label>& headline() const { return _headline; }
    const std::shared_ptr<platform::ui::Label>& copy() const { return _copy; }
    const std::shared_ptr<platform::ui::TextInput>& codeInput() const { return _input; }
    const std::shared_ptr<platform::ui::Button>& confirmButton() const { return _confirm; }
    const std::shared_ptr<platform::ui::Button>& abortButton() const { return _abort; }
    const std::shared_ptr<platform::display::Sprite>& container() const { return _container; }
    bool closePending() const { return _timeout != 0; }

    void dispose() override;

protected:
    double innerWidth() const;
    void _initialize() override;
    void _showPasswordContainer();
    void _showDisableContainer();
    void _doClose();

private:
    double beginView(const std::string& copyText);
    std::shared_ptr<platform::ui::Button> addButton(const std::string& label, double& y, double gap);
    void finishView(double y);
    void submit();

    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::display::Sprite> _container;
    platform::TimerId _timeout = 0;
    std::shared_ptr<platform::ui::Label> _copy;
    std::shared_ptr<platform::ui::TextInput> _input;
    std::shared_ptr<platform::ui::Button> _confirm;
    std::shared_ptr<platform::ui::Button> _abort;
};

} // namespace screen::popup

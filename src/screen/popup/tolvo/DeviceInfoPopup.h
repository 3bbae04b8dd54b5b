#pragma once

#include "screen/popup/StandardDialogPopup.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

namespace screen::popup::tolvo {

// The modal dialog that shows the device number of the stored loyalty
// token: a headline, a copy with the number in bold right of it, and a blue
// close button. Made only while the programme exists and its token is
// valid: the constructor refuses otherwise (std::logic_error).
class DeviceInfoPopup final : public StandardDialogPopup {
public:
    static constexpr const char* DEFAULT_HEADLINE = "Device information";
    static constexpr const char* DEFAULT_COPY = "Your Device-ID:";
    static constexpr const char* REFUSAL = "Cannot show device info without tolvo and token initialized and valid";
    static constexpr std::uint32_t TEXT_COLOUR = 0x333333;

    explicit DeviceInfoPopup(double width = NONE, double height = NONE, double scale = NONE);

    std::string headline;
    std::string copy;

    const std::shared_ptr<platform::ui::Label>& headlineLabel() const { return _headline; }
    const std::shared_ptr<platform::ui::Label>& copyLabel() const { return _copy; }
    const std::shared_ptr<platform::ui::Label>& numberLabel() const { return _number; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return _button; }

protected:
    void _initialize() override;

private:
    std::shared_ptr<platform::ui::Label> label(const std::string& font, int size, bool bold) const;

    std::string _deviceNumber;
    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _copy;
    std::shared_ptr<platform::ui::Label> _number;
    std::shared_ptr<platform::ui::Button> _button;
};

} // namespace screen::popup::tolvo

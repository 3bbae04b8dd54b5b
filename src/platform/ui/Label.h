#pragma once

#include "platform/display/TextField.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextProperties.h"

#include <memory>
#include <string>

namespace platform::ui {

// A text in a format, plain or in the markup subset of the copy texts (HTML
// mode). Without an explicit width the label is as wide as its text (with
// word wrap on, at most its maximum width); with one, word wrap breaks lines
// at it and the format's alignment aligns them in it. It is as high as its
// text unless a height is set. Labels take no touches by default.
// validate() measures at once; textWidth() then tells the width the text
// itself takes.
class Label : public Control {
public:
    Label();

    const std::string& text() const { return _text; }
    void setText(std::string text);

    // The text is read as markup (<b>, <br>, <font color="#RRGGBB">, ...).
    bool isHTML() const { return _html; }
    void setIsHTML(bool html);

    const TextRendererProperties& textProperties() const { return _properties; }
    // For changing the settings in place; marks them changed.
    TextRendererProperties& textProperties();
    void setTextProperties(const TextRendererProperties& properties);
    void setTextFormat(const display::TextFormat& format);
    void setWordWrap(bool wrap);

    // The laid-out text's width and height (after validation).
    double textWidth() const;
    double textHeight() const;

    // Null until the label is built.
    const std::shared_ptr<display::TextField>& textRenderer() const { return _renderer; }

protected:
    void initialize() override;
    void draw() override;

private:
    std::string _text;
    bool _html = false;
    TextRendererProperties _properties;
    std::shared_ptr<display::TextField> _renderer;
};

} // namespace platform::ui

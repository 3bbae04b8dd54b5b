/*
 * Passes text and format settings to a text renderer and takes its own size from the laid-out
 * result. Setters only mark the label invalid; draw() hands everything over in one go during
 * validation, after initialize() has made the renderer.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Defaults.h"

#include <cmath>

namespace platform::ui {

Label::Label()
{
    setTouchable(false);
}

void Label::setText(std::string text)
{
    if (text == _text) return;
    _text = std::move(text);
    invalidate(INVALIDATION_DATA);
}

void Label::setIsHTML(bool html)
{
    if (html == _html) return;
    _html = html;
    invalidate(INVALIDATION_DATA);
}

TextRendererProperties& Label::textProperties()
{
    // The label can't see writes through the returned reference, so it is marked in advance. Call
    // this again for each later change instead of keeping the reference.
    invalidate(INVALIDATION_STYLES);
    return _properties;
}

void Label::setTextProperties(const TextRendererProperties& properties)
{
    if (properties == _properties) return;
    _properties = properties;
    invalidate(INVALIDATION_STYLES);
}

void Label::setTextFormat(const display::TextFormat& format)
{
    if (format == _properties.textFormat) return;
    _properties.textFormat = format;
    invalidate(INVALIDATION_STYLES);
}

void Label::setWordWrap(bool wrap)
{
    if (wrap == _properties.wordWrap) return;
    _properties.wordWrap = wrap;
    invalidate(INVALIDATION_STYLES);
}

// Answers 0 before the renderer exists.
double Label::textWidth() const
{
    return _renderer ? _renderer->textWidth() : 0;
}

double Label::textHeight() const
{
    return _renderer ? _renderer->textHeight() : 0;
}

void Label::initialize()
{
    _renderer = Defaults::makeTextRenderer();
    addChild(_renderer);
}

void Label::draw()
{
    // Format, wrapping and text go in before the width is chosen, since the measurements below
    // depend on them.
    auto& r = *_renderer;
    r.setFormat(_properties.textFormat);
    r.setWordWrap(_properties.wordWrap);
    if (_html) r.setHtmlText(_text);
    else r.setText(_text);

    const double explicitW = explicitWidth();
    if (!std::isnan(explicitW)) {
        r.setBoxWidth(explicitW);
    } else {
        // The text is first measured unconstrained and boxed only if it is too wide: with wrapping
        // on and a maximum of 200, a text of 350 wraps at 200, while one of 120 stays 120 wide.
        r.setBoxWidth(display::TextField::AUTO);
        if (_properties.wordWrap && std::isfinite(maxWidth()) && r.textWidth() > maxWidth()) r.setBoxWidth(maxWidth());
    }
    const double boxW = std::isnan(r.boxWidth()) ? r.textWidth() : r.boxWidth();
    setSizeInternal(boxW, r.textHeight());
}

} // namespace platform::ui

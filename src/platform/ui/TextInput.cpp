/*
 * Switches a text entry between two views of the same string: a renderer drawn on the stage and an
 * editor laid over it while focused. _text is the master copy; setText() pushes it to the editor,
 * and editorChanged() pulls typed text back. setFocus() and clearFocus() do the switching and keep
 * the file-wide record of the focused input. Disabling, leaving the stage and disposing all go
 * through clearFocus(), so the editor is blurred and its last text taken in each case.
 */
#include "platform/ui/TextInput.h"

#include "platform/display/HtmlText.h"
#include "platform/display/Stage.h"
#include "platform/display/TextLayout.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/TouchClaims.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace platform::ui {

using display::Touch;
using display::TouchEventData;

namespace {

TextInput* g_focused = nullptr;
// Tells whether g_focused may still be used; the two are set and cleared together when the focus
// moves.
Disposable::Lifeline g_focusedLife;

display::TextFormat toTextFormat(const TextEditorFormat& f)
{
    display::TextFormat t;
    t.font = f.font;
    t.size = f.size;
    t.color = f.color;
    t.bold = f.bold;
    t.italic = f.italic;
    t.leading = f.leading;
    return t;
}

} // namespace

TextInput::TextInput()
{
    addEventListener(display::TouchProcessor::EVENT_TOUCH, makeListener([this](Event& e) { onTouch(e); }));
}

TextInput::~TextInput()
{
    if (g_focused == this) g_focused = nullptr;
}

TextInput* TextInput::focusedInput()
{
    return g_focusedLife.alive() ? g_focused : nullptr;
}

void TextInput::clearFocusedInput()
{
    if (TextInput* f = focusedInput()) f->clearFocus();
}

void TextInput::setText(std::string text)
{
    if (text == _text) return;
    _text = std::move(text);
    // The editor sets this without reporting a change, so the event below is the only one.
    if (_editor) _editor->setText(_text);
    invalidate(INVALIDATION_DATA);
    auto pin = lifeline().pin();
    dispatchEventWith(EVENT_CHANGE);
}

void TextInput::setDisplayAsPassword(bool password)
{
    if (password == _password) return;
    _password = password;
    if (_editor) _editor->setDisplayAsPassword(password);
    invalidate(INVALIDATION_STYLES);
}

void TextInput::setEditorFormat(const TextEditorFormat& format)
{
    if (format == _format) return;
    _format = format;
    if (_editor) _editor->setFormat(format);
    invalidate(INVALIDATION_STYLES);
}

void TextInput::setReturnKeyLabel(std::string label)
{
    _returnKeyLabel = std::move(label);
    if (_editor) _editor->setReturnKeyLabel(_returnKeyLabel);
}

void TextInput::setIsFocusEnabled(bool enabled)
{
    _focusEnabled = enabled;
    if (!enabled) clearFocus();
}

void TextInput::setBackgroundSkin(std::shared_ptr<display::DisplayObject> skin)
{
    _background.set(*this, std::move(skin));
}

void TextInput::setPadding(const Padding& padding)
{
    if (padding == _padding) return;
    _padding = padding;
    invalidate(INVALIDATION_STYLES);
}

void TextInput::initialize()
{
    // The setters skip the editor while it is null, so whatever was set before this point is
    // handed over here.
    _editor = Defaults::makeTextEditor();
    _editor->setText(_text);
    _editor->setDisplayAsPassword(_password);
    _editor->setFormat(_format);
    _editor->setReturnKeyLabel(_returnKeyLabel);
    _editor->setEnabled(isEnabled());
    TextEditor::Callbacks callbacks;
    callbacks.changed = guarded(*this, [this] { editorChanged(); });
    callbacks.entered = guarded(*this, [this] { dispatchEventWith(EVENT_ENTER); });
    callbacks.focusLost = guarded(*this, [this] { clearFocus(); });
    _editor->setCallbacks(std::move(callbacks));
    _renderer = Defaults::makeTextRenderer();
    _renderer->setTouchable(false);
    addChild(_renderer);
}

// Comparing with _text makes a repeated call harmless: clearFocus() calls this too, and a change
// already reported is not sent again.
void TextInput::editorChanged()
{
    std::string typed = _editor->text();
    if (typed == _text) return;
    _text = std::move(typed);
    invalidate(INVALIDATION_DATA);
    dispatchEventWith(EVENT_CHANGE);
}

void TextInput::refreshRenderer()
{
    _renderer->setFormat(toTextFormat(_format));
    if (_password) {
        // Counted on the QString, not the UTF-8 bytes: "é" takes two bytes but shows one bullet.
        const int n = static_cast<int>(QString::fromStdString(_text).size());
        _renderer->setText(QString(n, QChar(0x2022)).toStdString());
    } else {
        _renderer->setText(_text);
    }
    _renderer->setVisible(!_focused);
}

QRectF TextInput::editorRect() const
{
    const QPointF a = localToGlobal({_padding.left, _padding.top});
    const QPointF b = localToGlobal({actualWidth() - _padding.right, actualHeight() - _padding.bottom});
    // Normalized, as a flipped parent or paddings larger than the input would put the second
    // corner before the first.
    return QRectF(a, b).normalized();
}

void TextInput::draw()
{
    const display::TextFormat format = toTextFormat(_format);
    // The line height comes from a fixed sample with a tall letter and a descender, so the input's
    // height does not depend on its text, even when that is empty.
    display::TextLayout probe;
    probe.layout(display::plainText("Ag", format), format, Control::NaN, Control::NaN);
    const double lineHeight = probe.textHeight();
    setSizeInternal(_background.naturalWidth(),
                    std::max(_background.naturalHeight(), _padding.top + lineHeight + _padding.bottom));
    const double w = actualWidth(), h = actualHeight();
    _background.fill(w, h);
    refreshRenderer();
    const double innerW = std::max(0.0, w - _padding.left - _padding.right);
    const double innerH = std::max(0.0, h - _padding.top - _padding.bottom);
    _renderer->setBoxWidth(innerW);
    _renderer->setBoxHeight(innerH);
    // Centres one line: an inner height of 30 and a line of 16 give an offset of 7. A line too
    // tall for the box starts at the top padding.
    _renderer->setPosition(_padding.left, _padding.top + std::max(0.0, (innerH - lineHeight) / 2));
    if (_focused) followWithEditor();
}

void TextInput::followWithEditor()
{
    // Runs on every frame while focused, so the editor is moved only when the rectangle differs
    // from the last one.
    const QRectF r = editorRect();
    if (r != _lastRect) {
        _lastRect = r;
        _editor->moveTo(r);
    }
}

void TextInput::setFocus()
{
    if (_focused || !_focusEnabled || !isEnabled() || !stage() || isDisposed()) return;
    auto pin = lifeline().pin();
    if (TextInput* other = focusedInput(); other && other != this) other->clearFocus();
    // The other input's listeners ran during its clearFocus() and may have disposed this one or
    // taken it off the stage.
    if (isDisposed() || !stage()) return;
    // Layout must be current before editorRect() reads the size.
    validate();
    _focused = true;
    g_focused = this;
    g_focusedLife = lifeline();
    _lastRect = editorRect();
    _editor->setText(_text);
    _editor->focus(_lastRect);
    _renderer->setVisible(false);

    // These listeners are wanted only while focused; clearFocus() drops them.
    _focusSubscriptions = std::make_unique<Subscriptions>();
    // A touch anywhere else on the stage ends the editing.
    _focusSubscriptions->listen(*stage(), display::TouchProcessor::EVENT_TOUCH, [this](Event& e) {
        const auto* data = e.dataAs<TouchEventData>();
        if (!data || !_focused) return;
        const Touch& t = data->changed();
        if (t.phase() == Touch::Phase::Began && !t.isTouching(*this)) clearFocus();
    });
    // The editor follows the input when it moves (a scroll, a layout).
    _focusSubscriptions->listen(*this, display::DisplayObject::EVENT_ENTER_FRAME, [this](Event&) {
        if (_focused) followWithEditor();
    });
    dispatchEventWith(EVENT_FOCUS_IN);
}

void TextInput::clearFocus()
{
    if (!_focused) return;
    auto pin = lifeline().pin();
    // Cleared first, so that a focusLost callback or a listener calling back in here returns at
    // once.
    _focused = false;
    if (g_focused == this) {
        g_focused = nullptr;
        g_focusedLife = Disposable::Lifeline();
    }
    if (_focusSubscriptions) _focusSubscriptions->clear();
    if (_editor) {
        _editor->blur();
        // Takes over text the editor has not reported yet; its change event thus comes before
        // focusOut.
        editorChanged();
    }
    // A change listener may have disposed the input, and with it the renderer.
    if (isDisposed()) return;
    if (_renderer) refreshRenderer();
    invalidate(INVALIDATION_STATE);
    dispatchEventWith(EVENT_FOCUS_OUT);
}

// A tap counts on release: the touch must begin on the input, end inside its touch area, and be
// neither cancelled nor claimed by another control. The id is dropped before these checks, so a
// refused tap does not block the next one.
void TextInput::onTouch(Event& event)
{
    const auto* data = event.dataAs<TouchEventData>();
    if (!data || !stage()) return;
    const Touch& t = data->changed();
    if (_touchId < 0) {
        if (t.phase() == Touch::Phase::Began && t.isTouching(*this)) _touchId = t.id();
        return;
    }
    if (t.id() != _touchId || t.phase() != Touch::Phase::Ended) return;
    _touchId = -1;
    if (t.cancelled() || TouchClaims::of(*stage()).isClaimedByOther(t.id(), *this)) return;
    if (touchArea().contains(t.location(*this))) setFocus();
}

void TextInput::setEnabled(bool enabled)
{
    if (!enabled) clearFocus();
    if (_editor) _editor->setEnabled(enabled);
    Control::setEnabled(enabled);
}

display::DisplayObject* TextInput::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || isDisposed()) return nullptr;
    if (DisplayObject* hit = Sprite::hitTest(p)) return hit;
    // The renderer takes no touches and there may be no background, so the whole touch area counts
    // as the input itself.
    return touchArea().contains(p) ? this : nullptr;
}

void TextInput::onRemovedFromStage()
{
    clearFocus();
    Control::onRemovedFromStage();
}

void TextInput::dispose()
{
    if (isDisposed()) return;
    // Must come before the resets and the base call: it still uses the editor and renderer, and
    // focusOut is dispatched only while the input is not disposed.
    clearFocus();
    _focusSubscriptions.reset();
    _editor.reset();
    _renderer.reset();
    Control::dispose();
}

} // namespace platform::ui

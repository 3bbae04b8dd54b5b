/*
 * Edits text in a real QLineEdit laid over the display window. focus() puts the edit into the
 * window, or shows it again, and gives it the keyboard; blur() or a focus loss hides it. Typing,
 * return and focus loss reach the user of the editor through _callbacks. The flags _settingText,
 * _focused and _blurring keep changes made by the program from being reported as the user's.
 */
#include "platform/ui/NativeTextEditor.h"

#include "platform/display/DisplayWindow.h"
#include "platform/display/FontRegistry.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPalette>

namespace platform::ui {

class NativeTextEditor::Edit : public QLineEdit {
public:
    explicit Edit(NativeTextEditor* owner) : _owner(owner)
    {
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        // The input's own skin shows through around the text.
        setStyleSheet("QLineEdit { background: transparent; border: none; padding: 0; }");
    }

    // Cleared by the editor's destructor, since the edit can still get a focus-out after that.
    NativeTextEditor* _owner;
    Qt::EnterKeyType enterKey = Qt::EnterKeyDefault;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        // The input method asks for this to choose the return key it shows.
        if (query == Qt::ImEnterKeyType) return int(enterKey);
        return QLineEdit::inputMethodQuery(query);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // Losing the window's activation is no choice of the user's.
        if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
        if (_owner) _owner->onFocusOut();
    }
};

NativeTextEditor::NativeTextEditor(display::DisplayWindow* window) : _window(window)
{
    // Made without a parent and hidden; it enters the window at the first focus().
    _edit = new Edit(this);
    _edit->hide();
    QObject::connect(_edit.data(), &QLineEdit::textChanged, _edit.data(), [this](const QString&) {
        // textChanged is also sent for setText(), which the flag keeps from the callback.
        if (!_settingText && _callbacks.changed) _callbacks.changed();
    });
    QObject::connect(_edit.data(), &QLineEdit::returnPressed, _edit.data(), [this] {
        if (_callbacks.entered) _callbacks.entered();
    });
}

NativeTextEditor::~NativeTextEditor()
{
    if (!_edit) return;
    // The edit is cut off from this object first, because removing or deleting it can still send a
    // focus-out or signals.
    _edit->_owner = nullptr;
    _edit->disconnect();
    // An edit in the window is handed to the window for removal; one that never got a parent is
    // deleted here.
    if (_window && _window->hasNativeView(_edit)) _window->removeNativeView(_edit);
    else if (!_edit->parent()) delete _edit.data();
}

void NativeTextEditor::onFocusOut()
{
    if (_blurring || !_focused) return;
    // Cleared before the callback, so a blur() called from there returns at once.
    _focused = false;
    if (_edit) _edit->hide();
    if (_callbacks.focusLost) _callbacks.focusLost();
}

std::string NativeTextEditor::text() const
{
    return _edit ? _edit->text().toStdString() : std::string();
}

void NativeTextEditor::setText(const std::string& text)
{
    if (!_edit) return;
    const QString t = QString::fromStdString(text);
    // Setting the same text again would move the cursor to the end and drop the selection.
    if (t == _edit->text()) return;
    _settingText = true;
    _edit->setText(t);
    _settingText = false;
}

void NativeTextEditor::setDisplayAsPassword(bool password)
{
    if (_edit) _edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void NativeTextEditor::setFormat(const TextEditorFormat& format)
{
    if (!_edit) return;
    _edit->setFont(display::FontRegistry::instance().font(format.font, format.size, format.bold, format.italic, false));
    QPalette palette = _edit->palette();
    // The mask keeps the low 24 bits: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99.
    palette.setColor(QPalette::Text, QColor::fromRgb(format.color & 0xFFFFFF));
    _edit->setPalette(palette);
}

void NativeTextEditor::setReturnKeyLabel(const std::string& label)
{
    _returnKeyLabel = label;
    if (!_edit) return;
    // Labels not listed below get the platform's default key.
    Qt::EnterKeyType type = Qt::EnterKeyDefault;
    if (label == RETURN_KEY_DONE) type = Qt::EnterKeyDone;
    else if (label == RETURN_KEY_GO) type = Qt::EnterKeyGo;
    else if (label == RETURN_KEY_NEXT) type = Qt::EnterKeyNext;
    else if (label == RETURN_KEY_SEARCH) type = Qt::EnterKeySearch;
    _edit->enterKey = type;
    // An input method already in use has to be told to ask again.
    if (_edit->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnterKeyType);
}

void NativeTextEditor::setEnabled(bool enabled)
{
    if (_edit) _edit->setEnabled(enabled);
}

void NativeTextEditor::focus(const QRectF& stageRect)
{
    _focused = true;
    if (!_edit || !_window) return;
    // After a blur() the edit is still in the window but hidden, so it is moved, shown and raised
    // instead of added twice.
    if (_window->hasNativeView(_edit)) {
        _window->setNativeViewRect(_edit, stageRect);
        _edit->show();
        _edit->raise();
    } else {
        _window->addNativeView(_edit, stageRect);
    }
    _edit->setFocus(Qt::OtherFocusReason);
    // Puts the cursor behind the text without selecting it.
    _edit->end(false);
}

void NativeTextEditor::moveTo(const QRectF& stageRect)
{
    // Does nothing until focus() has put the edit into the window.
    if (_edit && _window && _window->hasNativeView(_edit)) _window->setNativeViewRect(_edit, stageRect);
}

void NativeTextEditor::blur()
{
    if (!_focused) return;
    _focused = false;
    // clearFocus() sends the focus-out at once, and these flags make onFocusOut() ignore it, so a
    // blur by the program does not call focusLost.
    _blurring = true;
    if (_edit) {
        _edit->clearFocus();
        _edit->hide();
    }
    QGuiApplication::inputMethod()->hide();
    _blurring = false;
}

QLineEdit* NativeTextEditor::lineEdit() const
{
    return _edit.data();
}

display::DisplayWindow* NativeTextEditor::window() const
{
    return _window.data();
}

} // namespace platform::ui

/*
 * Translates Qt key events and tray activations into the core's KeyPress and TrayEvent values, and
 * decides whether the core keeps a key from its widget. A key is offered to the core first as a
 * key; in the field, the printable character it types is then offered to CharacterTyped.
 */
#include "QtInput.h"

#include "mz/Text.h"

namespace mz {

namespace {

Key ToKey(int key) {
    switch (key) {
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Escape:
        return Key::Escape;
    default:
        return Key::Other;
    }
}

// The character a key types, as opposed to control keys and shortcuts; 0 for none.
char TypedCharacter(const QKeyEvent& event) {
    if (event.text().isEmpty() ||
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return 0;
    }
    const QChar c = event.text().front();
    // Control characters and DEL count as none, so Backspace, Tab and the like reach the widget.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
        return 0;
    }
    // Only the first byte of the Windows-1252 form is kept.
    return Utf8ToCp1252(QString(c).toStdString()).front();
}

} // namespace

KeyPress ToKeyPress(const QKeyEvent& event, Focus focus) {
    KeyPress press{ToKey(event.key()), focus, 0};
    if (event.modifiers().testFlag(Qt::AltModifier) && event.key() >= Qt::Key_A &&
        event.key() <= Qt::Key_Z) {
        // Qt's letter keys are consecutive: Alt+S is Key_A plus 18, giving 'S'.
        press.altLetter = static_cast<char>('A' + (event.key() - Qt::Key_A));
    }
    return press;
}

TrayEvent ToTrayEvent(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayEvent::LeftClick;
    case QSystemTrayIcon::DoubleClick:
        return TrayEvent::LeftDoubleClick;
    case QSystemTrayIcon::Context:
        // Qt reports the right button when it goes down, and the keyboard's menu key.
        return TrayEvent::RightButtonUp;
    default:
        return TrayEvent::Other;
    }
}

bool TakenByCore(InputRules& input, const QKeyEvent& event, Focus focus) {
    if (input.KeyPressed(ToKeyPress(event, focus))) {
        return true;
    }
    // Only the field takes typed characters; elsewhere a key the core left goes to the widget.
    if (focus != Focus::Field) {
        return false;
    }
    const char typed = TypedCharacter(event);
    // A character the core refuses is swallowed; an accepted one, or none, stays with the widget.
    return typed != 0 && !input.CharacterTyped(typed);
}

} // namespace mz

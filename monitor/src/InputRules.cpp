#include "mz/monitor/InputRules.h"

#include "mz/monitor/IntervalRules.h"

#include <utility>

namespace mz {

namespace {

constexpr int WheelNotch = 120;

bool IsControlCharacter(char c) noexcept {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

} // namespace

InputRules::InputRules(IMonitorView& view, HandlerGuard& guard, WindowRules& window, Stepper step)
    : view_(view), guard_(guard), window_(window), step_(std::move(step)) {}

bool InputRules::KeyPressed(const KeyPress& press) noexcept {
    if (press.key == Key::Escape) {
        window_.EscapePressed();
        return true;
    }
    // Alt+S and Alt+C run the buttons wherever the focus is.
    if (press.altLetter == 'S') {
        window_.SavePressed();
        return true;
    }
    if (press.altLetter == 'C') {
        window_.CancelPressed();
        return true;
    }
    if (press.key == Key::Enter) {
        // Enter runs a focused button as Space does, and nothing anywhere else: the window has
        // no default button.
        if (press.focus == Focus::SaveButton) {
            window_.SavePressed();
        } else if (press.focus == Focus::CancelButton) {
            window_.CancelPressed();
        }
        return true;
    }
    if (press.focus != Focus::Field) {
        return false;
    }
    switch (press.key) {
    case Key::Up:
    case Key::Down:
        // One step whatever the modifiers: a toolkit's Ctrl+arrow would step by ten.
        Step(press.key == Key::Up ? 1 : -1);
        return true;
    case Key::PageUp:
    case Key::PageDown:
        return true;
    default:
        return false;
    }
}

bool InputRules::CharacterTyped(char c) noexcept {
    // What is typed stays as it is (never validated); only characters no number has are kept
    // out.
    if (IsControlCharacter(c) || IsIntervalCharacter(c)) {
        return true;
    }
    guard_.Run([this] { view_.Beep(); });
    return false;
}

void InputRules::StepperUsed(int steps) noexcept {
    Step(steps);
}

void InputRules::WheelTurned(int delta) noexcept {
    // One step per whole notch whatever the modifiers, as the arrow keys; a fine-grained wheel
    // adds up its parts of a notch first.
    wheelRest_ += delta;
    const int notches = wheelRest_ / WheelNotch;
    wheelRest_ -= notches * WheelNotch;
    if (notches != 0) {
        Step(notches);
    }
}

void InputRules::TrayInput(TrayEvent event) noexcept {
    switch (event) {
    case TrayEvent::LeftDoubleClick:
        window_.TrayDoubleClick();
        break;
    case TrayEvent::RightButtonUp:
    case TrayEvent::KeyboardSelect:
        guard_.Run([this] { view_.OpenTrayMenu(); });
        break;
    default:
        // A single click does nothing: it is the first half of a double click.
        break;
    }
}

void InputRules::Step(int steps) noexcept {
    guard_.Run([this, steps] { view_.SetIntervalText(step_(view_.IntervalText(), steps)); });
}

} // namespace mz

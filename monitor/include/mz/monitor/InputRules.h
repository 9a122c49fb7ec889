#pragma once

#include "mz/monitor/HandlerGuard.h"
#include "mz/monitor/MonitorView.h"
#include "mz/monitor/WindowRules.h"

#include <functional>
#include <string>
#include <string_view>

namespace mz {

// The keys of the main window the rules tell apart; a front end maps its native keys to these.
enum class Key { Up, Down, PageUp, PageDown, Enter, Escape, Other };
// The control that has the keyboard focus.
enum class Focus { Field, SaveButton, CancelButton, Other };

struct KeyPress {
    Key key = Key::Other;
    Focus focus = Focus::Other;
    // The key's letter, upper case, when Alt is held with a letter key ('S'); 0 otherwise.
    char altLetter = 0;
};

// What the user did to the tray icon.
enum class TrayEvent { LeftClick, LeftDoubleClick, RightButtonUp, KeyboardSelect, Other };

// The keyboard, the interval field and the tray icon, for every front end: a front end hands
// its native input here, mapped to the types above, and carries out what the view is told.
class InputRules {
public:
    // step gives the field's text after |steps| steps of the up or down stepper.
    using Stepper = std::function<std::string(std::string_view text, int steps)>;

    InputRules(IMonitorView& view, HandlerGuard& guard, WindowRules& window, Stepper step);

    // A key went down in the main window (a box has its own keys). True: the key is taken, and
    // the window must see nothing more of it.
    bool KeyPressed(const KeyPress& press) noexcept;
    // A character typed into the interval field (Windows-1252; control characters included).
    // False: refused, with the beep; the field must not take it.
    bool CharacterTyped(char c) noexcept;
    // The field's up or down buttons were used |steps| times (negative: down).
    void StepperUsed(int steps) noexcept;
    // The wheel turned over the field; delta in the usual units, 120 a notch.
    void WheelTurned(int delta) noexcept;
    void TrayInput(TrayEvent event) noexcept;

private:
    void Step(int steps) noexcept;

    IMonitorView& view_;
    HandlerGuard& guard_;
    WindowRules& window_;
    Stepper step_;
    int wheelRest_ = 0; // the wheel's turn not yet a whole notch
};

} // namespace mz

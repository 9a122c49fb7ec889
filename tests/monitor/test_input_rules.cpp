// The keyboard, the interval field and the tray icon: what each input does, for every front end.
#include "core_bench.h"

#include <gtest/gtest.h>

namespace mz::test {
namespace {

// One input to the core's rules.
struct Input {
    enum class Kind { Key, Character, Stepper, Wheel, Tray } kind;
    KeyPress press = {};
    char character = 0;
    int amount = 0; // steps, or the wheel's delta
    TrayEvent tray = TrayEvent::Other;
};

Input KeyIn(Key key, Focus focus, char altLetter = 0) {
    return {Input::Kind::Key, KeyPress{key, focus, altLetter}};
}
Input Typed(char c) {
    return {Input::Kind::Character, {}, c};
}
Input Stepper(int steps) {
    return {Input::Kind::Stepper, {}, 0, steps};
}
Input Wheel(int delta) {
    return {Input::Kind::Wheel, {}, 0, delta};
}
Input Tray(TrayEvent event) {
    return {Input::Kind::Tray, {}, 0, 0, event};
}

struct InputCase {
    const char* name;
    std::string field; // the field's text before
    std::vector<Input> inputs;
    std::vector<bool> taken; // what each key or character returned (others: true)
    std::vector<std::string> calls;
};

class InputRulesTable : public testing::TestWithParam<InputCase> {
protected:
    bool Apply(const Input& input) {
        InputRules& rules = bench.core.Input();
        switch (input.kind) {
        case Input::Kind::Key:
            return rules.KeyPressed(input.press);
        case Input::Kind::Character:
            return rules.CharacterTyped(input.character);
        case Input::Kind::Stepper:
            rules.StepperUsed(input.amount);
            return true;
        case Input::Kind::Wheel:
            rules.WheelTurned(input.amount);
            return true;
        case Input::Kind::Tray:
            rules.TrayInput(input.tray);
            return true;
        }
        return false;
    }

    CoreBench bench;
};

TEST_P(InputRulesTable, DoesWhatTheInputAsks) {
    const InputCase& c = GetParam();
    bench.view.interval = c.field;
    std::vector<bool> taken;
    for (const Input& input : c.inputs) {
        taken.push_back(Apply(input));
    }
    bench.view.RunPosted();
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(bench.view.calls, c.calls);
    EXPECT_TRUE(bench.view.errors.empty());
}

const std::vector<std::string> SavedAndPutAway = {"mark",     "process", "sleep 400",
                                                  "put away", "no mark", "process"};

INSTANTIATE_TEST_SUITE_P(
    Input, InputRulesTable,
    testing::Values(
        // Escape ends the program wherever the focus is.
        InputCase{"EscapeInTheField", "7", {KeyIn(Key::Escape, Focus::Field)}, {true}, {"end"}},
        InputCase{"EscapeOnAButton", "7", {KeyIn(Key::Escape, Focus::SaveButton)}, {true}, {"end"}},
        // Alt and the marked letter run the buttons from anywhere; other letters are left.
        InputCase{"AltSSavesFromTheField",
                  "12",
                  {KeyIn(Key::Other, Focus::Field, 'S')},
                  {true},
                  SavedAndPutAway},
        InputCase{"AltCCancelsFromAButton",
                  "12",
                  {KeyIn(Key::Other, Focus::SaveButton, 'C')},
                  {true},
                  {"field 5", "put away"}},
        InputCase{
            "AltAndAnotherLetterIsLeft", "12", {KeyIn(Key::Other, Focus::Field, 'X')}, {false}, {}},
        // Enter runs a focused button, and nothing anywhere else.
        InputCase{
            "EnterOnSalvar", "12", {KeyIn(Key::Enter, Focus::SaveButton)}, {true}, SavedAndPutAway},
        InputCase{"EnterOnCancelar",
                  "12",
                  {KeyIn(Key::Enter, Focus::CancelButton)},
                  {true},
                  {"field 5", "put away"}},
        InputCase{
            "EnterInTheFieldDoesNothing", "12", {KeyIn(Key::Enter, Focus::Field)}, {true}, {}},
        // The field steps by one with the arrows, clamped; the page keys do nothing.
        InputCase{"ArrowsStep",
                  "7",
                  {KeyIn(Key::Up, Focus::Field), KeyIn(Key::Up, Focus::Field),
                   KeyIn(Key::Down, Focus::Field)},
                  {true, true, true},
                  {"field 8", "field 9", "field 8"}},
        InputCase{
            "ArrowsStopAtTheRange", "30", {KeyIn(Key::Up, Focus::Field)}, {true}, {"field 30"}},
        InputCase{
            "ArrowsOnAButtonAreLeft", "7", {KeyIn(Key::Up, Focus::CancelButton)}, {false}, {}},
        InputCase{"PageKeysDoNothing",
                  "10",
                  {KeyIn(Key::PageUp, Focus::Field), KeyIn(Key::PageDown, Focus::Field)},
                  {true, true},
                  {}},
        InputCase{"OtherKeysAreLeft", "10", {KeyIn(Key::Other, Focus::Field)}, {false}, {}},
        // Typing: digits and signs, and control characters, pass; anything else beeps.
        InputCase{"DigitsSignsAndControlsPass",
                  "1",
                  {Typed('0'), Typed('9'), Typed('+'), Typed('-'), Typed('\b'), Typed('\x7F')},
                  {true, true, true, true, true, true},
                  {}},
        InputCase{"OtherCharactersBeep",
                  "1",
                  {Typed('a'), Typed(' '), Typed('.'), Typed(','), Typed('\xE3')},
                  {false, false, false, false, false},
                  {"beep", "beep", "beep", "beep", "beep"}},
        // The steppers and the wheel: whole notches, the rest kept for the next turn.
        InputCase{"StepperButtons",
                  "9",
                  {Stepper(1), Stepper(-1), Stepper(-1)},
                  {true, true, true},
                  {"field 10", "field 9", "field 8"}},
        InputCase{"WheelByNotches",
                  "9",
                  {Wheel(240), Wheel(-120)},
                  {true, true},
                  {"field 11", "field 10"}},
        InputCase{"WheelPartsAddUp",
                  "9",
                  {Wheel(60), Wheel(40), Wheel(20), Wheel(-119)},
                  {true, true, true, true},
                  {"field 10"}},
        // The tray: only a double click acts; a right click or the keyboard opens the menu.
        InputCase{"TrayClickDoesNothing", "5", {Tray(TrayEvent::LeftClick)}, {true}, {}},
        InputCase{"TrayMenuOnRightButtonAndKeyboard",
                  "5",
                  {Tray(TrayEvent::RightButtonUp), Tray(TrayEvent::KeyboardSelect),
                   Tray(TrayEvent::Other)},
                  {true, true, true},
                  {"menu", "menu"}}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(InputRules, ATrayDoubleClickTogglesTheWindow) {
    CoreBench bench;
    bench.core.Input().TrayInput(TrayEvent::LeftDoubleClick);
    bench.view.RunPosted();
    EXPECT_EQ(bench.view.calls, (std::vector<std::string>{"put away"}));
    bench.core.Input().TrayInput(TrayEvent::LeftDoubleClick);
    bench.view.RunPosted();
    EXPECT_EQ(bench.view.calls, (std::vector<std::string>{"put away", "centre", "show"}));
}

} // namespace
} // namespace mz::test

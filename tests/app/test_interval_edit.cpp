/*
 * Tests the interval field on its own: which typed keys it accepts, pasting, leaving the field,
 * stepping by keys, wheel and buttons, and values the program sets. FieldBench attaches the field
 * to a MonitorCore whose view is the field alone and which counts beeps, so each refused key shows
 * up as one beep. The expected texts show the rules: typing and pasting never correct the text,
 * while a step reads the text, adds or subtracts one and clamps the result to 5..30.
 */
#include "TestClock.h"
#include "TestFiles.h"
#include "WindowBench.h"
#include "WindowlessView.h"
#include "mz/monitor/MonitorCore.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace mz {
namespace {

// The field on its own, with a core whose view is the field alone and counts its beeps.
class FieldBench {
public:
    FieldBench() {
        edit.Attach(core);
        // 57 by 21 is the field's size in the window's layout; the spin buttons clicked in Apply
        // are placed within this rectangle.
        edit.resize(57, 21);
    }
    QLineEdit& Line() { return *edit.findChild<QLineEdit*>(); }
    void SetText(const QString& text) { Line().setText(text); }

    class FieldView : public test::WindowlessView {
    public:
        explicit FieldView(FieldBench& bench) : bench_(bench) {}
        // Never active, so no wait in the core is held up by a settings window.
        bool IsActive() const override { return false; }
        std::string IntervalText() const override { return bench_.edit.Text(); }
        void SetIntervalText(const std::string& text) override { bench_.edit.SetText(text); }
        void ProcessMessages() override {}
        void ShowError(const std::string&) override {}
        void ShowStatus(const std::string&) override {}
        void Beep() override { ++bench_.beeps; }

    private:
        FieldBench& bench_;
    };
    test::TempDir dir;
    test::FixedClock clock;
    RegionalSettings regional;
    RegionalSettingsOwner regionalOwner{[this] { return regional; }};
    // NoSleeper and a temporary directory keep the core's waits and files off the real machine.
    Services services{platform::SystemFileSystem(), clock, test::NoSleeper(),
                      regionalOwner.Current()};
    FieldView view{*this};
    SilentEventLog events;
    TIntervalEdit edit;
    // The core comes after every collaborator it takes; the constructor then attaches the field to
    // it.
    MonitorCore core{dir.Path(), services, regionalOwner, view, events};
    int beeps = 0;
};

struct TypingCase {
    const char* name;
    QString initial;
    // Receives the field itself, so the keys go through the field's own filtering before reaching
    // its line edit.
    std::function<void(QWidget&)> keys;
    QString expected;
    // One beep for each refused key.
    int expectedBeeps;
};

class FieldTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(FieldTyping, AcceptsDigitsAndSignsOnlyAndCorrectsNothing) {
    const TypingCase& c = GetParam();
    FieldBench field;
    field.SetText(c.initial);
    c.keys(field.edit);
    EXPECT_EQ(field.edit.text(), c.expected);
    EXPECT_EQ(field.beeps, c.expectedBeeps);
}

void Type(QWidget& w, const char* text) {
    // Sends each character as its own press and release, so each one is filtered separately.
    QTest::keyClicks(&w, QString::fromUtf8(text));
}

// Traces: "1 .2," keeps the digits 1 and 2 and beeps once each for the blank, the dot and the
// comma; "99" is kept although it is above 30, since typing never clamps.
INSTANTIATE_TEST_SUITE_P(
    Field, FieldTyping,
    testing::Values(TypingCase{"Digits", "", [](QWidget& w) { Type(w, "007"); }, "007", 0},
                    TypingCase{"SignsAnywhere", "", [](QWidget& w) { Type(w, "+-5-"); }, "+-5-", 0},
                    TypingCase{"LetterRefused", "", [](QWidget& w) { Type(w, "1a2"); }, "12", 1},
                    TypingCase{"BlankAndSeparatorsRefused", "",
                               [](QWidget& w) { Type(w, "1 .2,"); }, "12", 3},
                    TypingCase{"AccentedLetterRefused", "3",
                               [](QWidget& w) {
                                   // The event is built by hand so that it carries its own
                                   // non-ASCII text along with the key code.
                                   QKeyEvent press(QEvent::KeyPress, Qt::Key_Atilde, Qt::NoModifier,
                                                   QString::fromUtf8("\xC3\xA3"));
                                   QApplication::sendEvent(&w, &press);
                               },
                               "3", 1},
                    TypingCase{"BackspaceAccepted", "123",
                               [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Backspace); }, "12", 0},
                    TypingCase{"AboveRangeKept", "", [](QWidget& w) { Type(w, "99"); }, "99", 0},
                    TypingCase{"EnterCorrectsNothing", "45",
                               [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Return); }, "45", 0},
                    TypingCase{"PageKeysDoNothing", "10",
                               [](QWidget& w) {
                                   // Neither page key steps the value, so "10" is left as it is.
                                   QTest::keyClick(&w, Qt::Key_PageUp);
                                   QTest::keyClick(&w, Qt::Key_PageDown);
                               },
                               "10", 0}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST(Field, PastedTextIsNotFiltered) {
    FieldBench field;
    field.SetText("");
    QApplication::clipboard()->setText(QStringLiteral("abc 1.5"));
    // Ctrl+V pastes the clipboard into the field.
    QTest::keyClick(&field.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.edit.text(), QStringLiteral("abc 1.5"));
    EXPECT_EQ(field.beeps, 0);
    // Text that cannot be read still yields 5, matching the step case in which "abc" goes up to 6.
    EXPECT_EQ(field.edit.Value(), 5);
}

TEST(Field, LeavingTheFieldCorrectsNothing) {
    FieldBench field;
    for (const QString& text :
         {QStringLiteral("45"), QStringLiteral("0"), QStringLiteral(""), QStringLiteral("-")}) {
        field.SetText(text);
        // The focus-out is sent directly, so the field need not be shown or focused; even "0", ""
        // and "-" stay as they are.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&field.edit, &out);
        EXPECT_EQ(field.edit.text(), text);
    }
}

enum class Step {
    UpKey,
    DownKey,
    CtrlUpKey,
    CtrlDownKey,
    WheelUp,
    WheelDown,
    CtrlWheelUp,
    UpButton,
    DownButton
};

// Performs one step on the field the way a user would: a key, a wheel notch or a click on a spin
// button.
void Apply(TIntervalEdit& edit, Step step) {
    // The button rectangle comes from the current style, using the same option fields the spin box
    // sets for itself, so the click hits wherever that style draws the button.
    const auto click = [&edit](QStyle::SubControl control) {
        QStyleOptionSpinBox option;
        option.initFrom(&edit);
        option.rect = edit.rect();
        option.subControls = QStyle::SC_All;
        option.buttonSymbols = edit.buttonSymbols();
        // Both directions are enabled so the style returns a rectangle for each button whatever
        // the value.
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.frame = edit.hasFrame();
        const QRect button =
            edit.style()->subControlRect(QStyle::CC_SpinBox, &option, control, &edit);
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, button.center());
    };
    const auto wheel = [&edit](int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The wheel turns over the middle of the field; 120 is one standard notch.
        const QPointF at(edit.width() / 2.0, edit.height() / 2.0);
        QWheelEvent event(at, edit.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &event);
    };
    switch (step) {
    case Step::UpKey:
        QTest::keyClick(&edit, Qt::Key_Up);
        break;
    case Step::DownKey:
        QTest::keyClick(&edit, Qt::Key_Down);
        break;
    case Step::CtrlUpKey:
        QTest::keyClick(&edit, Qt::Key_Up, Qt::ControlModifier);
        break;
    case Step::CtrlDownKey:
        QTest::keyClick(&edit, Qt::Key_Down, Qt::ControlModifier);
        break;
    case Step::CtrlWheelUp:
        wheel(120, Qt::ControlModifier);
        break;
    case Step::WheelUp:
        wheel(120);
        break;
    case Step::WheelDown:
        wheel(-120);
        break;
    case Step::UpButton:
        click(QStyle::SC_SpinBoxUp);
        break;
    case Step::DownButton:
        click(QStyle::SC_SpinBoxDown);
        break;
    }
}

struct StepCase {
    QString initial;
    Step step;
    QString expected;
};

class FieldSteppers : public testing::TestWithParam<StepCase> {};

// Stepping never beeps, even when the value is clamped.
TEST_P(FieldSteppers, ReadAddAndSetClamped) {
    FieldBench field;
    field.SetText(GetParam().initial);
    Apply(field.edit, GetParam().step);
    EXPECT_EQ(field.edit.text(), GetParam().expected);
    EXPECT_EQ(field.beeps, 0);
}

// Traces: "3" up gives 4, raised to 5; "45" down gives 44, lowered to 30; "-7" up gives -6, raised
// to 5; "2147483647" up ends at 30, not 5; "abc" reads as 5 and goes up to 6; "007" reads as 7 and
// becomes 8.
INSTANTIATE_TEST_SUITE_P(
    Field, FieldSteppers,
    testing::Values(StepCase{"10", Step::UpKey, "11"}, StepCase{"10", Step::DownKey, "9"},
                    StepCase{"30", Step::UpKey, "30"}, StepCase{"5", Step::DownKey, "5"},
                    StepCase{"3", Step::UpKey, "5"}, StepCase{"45", Step::DownKey, "30"},
                    StepCase{"007", Step::UpKey, "8"}, StepCase{"abc", Step::UpKey, "6"},
                    StepCase{"", Step::DownKey, "5"}, StepCase{"-7", Step::UpKey, "5"},
                    StepCase{"2147483647", Step::UpKey, "30"}, StepCase{"10", Step::WheelUp, "11"},
                    StepCase{"10", Step::WheelDown, "9"}, StepCase{"30", Step::WheelUp, "30"},
                    // With Ctrl the toolkit would step by ten; the field steps by one.
                    StepCase{"10", Step::CtrlUpKey, "11"}, StepCase{"10", Step::CtrlDownKey, "9"},
                    StepCase{"10", Step::CtrlWheelUp, "11"}, StepCase{"10", Step::UpButton, "11"},
                    StepCase{"10", Step::DownButton, "9"}, StepCase{"5", Step::DownButton, "5"},
                    StepCase{"45", Step::UpButton, "30"}));

TEST(Field, ValueSetByProgramIsClampedPlainDecimal) {
    FieldBench field;
    // Before any value is set, the field shows 5.
    EXPECT_EQ(field.edit.text(), QStringLiteral("5"));
    const std::vector<std::pair<int, QString>> cases = {{0, "5"},   {3, "5"},   {17, "17"},
                                                        {30, "30"}, {45, "30"}, {-7, "5"}};
    for (const auto& [value, text] : cases) {
        // Every value goes through IntervalText and then SetText: 0, 3 and -7 come out as 5 and 45
        // as 30, while 17 and 30 are kept.
        field.edit.SetText(IntervalText(value));
        EXPECT_EQ(field.edit.text(), text) << value;
    }
}

} // namespace
} // namespace mz

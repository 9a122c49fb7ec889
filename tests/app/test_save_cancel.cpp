/*
 * Drives Save and Cancel on a settings window that started from an interval file holding 10. Save
 * writes the typed text as it stands, hides the window and asks for one 400 ms sleep, unless the
 * text reads above 30, decimal or $-hex, in which case an error box refuses and the window stays.
 * A read-only file shows the write error. Cancel reloads the field from the file as it is at that
 * moment, clamped into 5..30 with 5 for unreadable or missing, and writes nothing. Enter, Return
 * and Alt with S or C run the buttons, and neither command changes the minute count.
 */
#include "WindowBench.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace mz::test {
namespace {

// Builds the file bytes with CRLF line ends, so that comparisons against the file are byte for
// byte.
std::string Interval(const std::string& value) {
    return "[MONITOR]\r\nintervalo=" + value + "\r\n";
}

// A window started up with the interval file saying 10 and then brought on screen.
class SettingsWindow : public testing::Test {
protected:
    // The file is written before Create so the window loads 10; StartUp then BringUp put it on
    // screen.
    void SetUp() override {
        WriteBytes(bench.IntervalPath(), Interval("10"));
        bench.Create();
        bench.StartUp();
        bench.BringUp();
    }
    TFrmInicio& Window() { return *bench.window; }
    void Click(const char* button) {
        Window().findChild<QPushButton*>(QString::fromUtf8(button))->click();
        // A refusal's box comes up once the click has been handled.
        bench.Settle();
    }

    WindowBench bench;
};

struct SaveCase {
    const char* name;
    QString typed;
    std::optional<std::string> savedValue; // none: the file is left as it was
    // Texts of the error boxes expected, in order.
    QStringList expectedErrors;
};

class Save : public SettingsWindow, public testing::WithParamInterface<SaveCase> {};

TEST_P(Save, WritesTheTypedTextOrRefusesAboveThirty) {
    const SaveCase& c = GetParam();
    bench.SetFieldText(c.typed);
    Click("btnBtnSalvar");
    // A refused save compares against the 10 written in SetUp, so the file must be untouched.
    EXPECT_EQ(TryReadBytes(bench.IntervalPath()), Interval(c.savedValue.value_or("10")));
    EXPECT_EQ(bench.errors, c.expectedErrors);
    EXPECT_EQ(bench.FieldText(), c.typed);
    const bool saved = c.savedValue.has_value();
    EXPECT_EQ(Window().isVisible(), !saved);
    EXPECT_EQ(Window().Core().Window().WindowShown(), !saved);
    // Sleeps records each pause asked for: a save asks for exactly one of 400 ms, a refusal for
    // none.
    EXPECT_EQ(bench.markShownDuringSleep, saved);
    EXPECT_EQ(bench.sleeper.Sleeps(),
              saved ? std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(400)}
                    : std::vector<std::chrono::milliseconds>{});
    EXPECT_FALSE(Window().findChild<QLabel*>(QStringLiteral("ImgOK"))->isVisibleTo(&Window()));
}

// Only the upper limit is checked when saving: 3, 0, -2, empty, 007 and abc are all written
// exactly as typed, while 31 and $20 (hex, 32) are refused.
INSTANTIATE_TEST_SUITE_P(
    Window, Save,
    testing::Values(SaveCase{"Thirty", "30", "30", {}}, SaveCase{"Five", "5", "5", {}},
                    SaveCase{"ThirtyOne", "31", std::nullopt, {"Intervalo maximo de 30 minutos."}},
                    SaveCase{
                        "HexAboveThirty", "$20", std::nullopt, {"Intervalo maximo de 30 minutos."}},
                    SaveCase{"BelowRangeKeptAsTyped", "3", "3", {}}, SaveCase{"Zero", "0", "0", {}},
                    SaveCase{"Negative", "-2", "-2", {}}, SaveCase{"Empty", "", "", {}},
                    SaveCase{"LeadingZeros", "007", "007", {}},
                    SaveCase{"Pasted", "abc", "abc", {}}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A saved 3 sets the cycle to three ticks, but the next creation clamps the field to 5 and leaves
// the 3 in the file.
TEST_F(SettingsWindow, SavedValueBelowRangeDrivesTheCycleAndIsRaisedAtTheNextStart) {
    int tests = 0;
    bench.AttachDataModule([] {},
                           [&] {
                               ++tests;
                               return true;
                           });
    bench.SetFieldText("3");
    Click("btnBtnSalvar");
    // Ticks 1, 2 and 3 give one test run, at the third tick.
    for (int tick = 1; tick <= 3; ++tick) {
        Window().tmrTempoTimer();
    }
    EXPECT_EQ(tests, 1);

    // Destroying the window before Create stands for a restart of the program.
    bench.window.reset();
    bench.Create();
    EXPECT_EQ(bench.FieldText(), QStringLiteral("5"));
    EXPECT_EQ(TryReadBytes(bench.IntervalPath()), Interval("3"));
}

TEST_F(SettingsWindow, SaveToAReadOnlyFileShowsTheWriteErrorAndKeepsTheWindow) {
    // SetUp's window is replaced by one built over read-only files; the file still holds the 10
    // written before.
    bench.window.reset();
    bench.Create(bench.readOnlyFiles);
    bench.StartUp();
    bench.BringUp();
    bench.SetFieldText("20");
    Click("btnBtnSalvar");
    // The error text carries the full path and ends with a full stop.
    EXPECT_EQ(bench.errors, QStringList{QString::fromStdString("Unable to write to " +
                                                               bench.IntervalPath() + ".")});
    EXPECT_TRUE(bench.sleeper.Sleeps().empty());
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(TryReadBytes(bench.IntervalPath()), Interval("10"));
}

TEST_F(SettingsWindow, EnterAndReturnOnAFocusedButtonRunIt) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // BringUp is called each round because both save and cancel hide the window.
        bench.BringUp();
        bench.SetFieldText("12");
        auto* save = Window().findChild<QPushButton*>(QStringLiteral("btnBtnSalvar"));
        save->setFocus();
        QTest::keyClick(save, key);
        EXPECT_EQ(TryReadBytes(bench.IntervalPath()), Interval("12"));
        EXPECT_FALSE(Window().Core().Window().WindowShown());

        bench.BringUp();
        bench.SetFieldText("20");
        auto* cancel = Window().findChild<QPushButton*>(QStringLiteral("btnBtnCancelar"));
        cancel->setFocus();
        QTest::keyClick(cancel, key);
        // Cancel brings back the 12 saved earlier in the same round, not the 20 typed.
        EXPECT_EQ(bench.FieldText(), QStringLiteral("12"));
        EXPECT_FALSE(Window().Core().Window().WindowShown());
    }
    EXPECT_TRUE(bench.errors.isEmpty());
}

TEST_F(SettingsWindow, AltAndTheMarkedLetterRunTheButtonsFromAnyControl) {
    // qt_spinbox_lineedit is the spin box's inner line edit, so Alt works from inside the field as
    // well as from either button.
    for (const char* control : {"qt_spinbox_lineedit", "btnBtnSalvar", "btnBtnCancelar"}) {
        auto* target = Window().findChild<QWidget*>(QString::fromUtf8(control));
        ASSERT_NE(target, nullptr) << control;
        bench.BringUp();
        bench.SetFieldText("12");
        target->setFocus();
        QTest::keyClick(target, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(TryReadBytes(bench.IntervalPath()), Interval("12")) << control;
        EXPECT_FALSE(Window().Core().Window().WindowShown()) << control;

        bench.BringUp();
        bench.SetFieldText("20");
        target->setFocus();
        QTest::keyClick(target, Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(bench.FieldText(), QStringLiteral("12")) << control;
        EXPECT_FALSE(Window().Core().Window().WindowShown()) << control;
    }
    EXPECT_TRUE(bench.errors.isEmpty());
}

struct CancelCase {
    const char* name;
    std::optional<std::string> fileAtCancel; // none: the file was deleted
    QString expectedField;
};

class Cancel : public SettingsWindow, public testing::WithParamInterface<CancelCase> {};

TEST_P(Cancel, ShowsTheSavedValueAgainAndTouchesNoFile) {
    const CancelCase& c = GetParam();
    // The file is changed under the window after typing, so Cancel shows what the file holds now,
    // not the 10 loaded at start.
    bench.SetFieldText("22");
    if (c.fileAtCancel) {
        WriteBytes(bench.IntervalPath(), *c.fileAtCancel);
    } else {
        std::filesystem::remove(bench.IntervalPath());
    }
    Click("btnBtnCancelar");
    EXPECT_EQ(bench.FieldText(), c.expectedField);
    // TryReadBytes gives none for the deleted file, so the file must still be absent after Cancel.
    EXPECT_EQ(TryReadBytes(bench.IntervalPath()), c.fileAtCancel);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(Window().Core().Window().WindowShown());
    EXPECT_TRUE(bench.errors.isEmpty());
}

// 45 is clamped to 30, while 3, an unreadable x and a deleted file each give 5.
INSTANTIATE_TEST_SUITE_P(Window, Cancel,
                         testing::Values(CancelCase{"SavedValue", Interval("10"), "10"},
                                         CancelCase{"SavedAboveRange", Interval("45"), "30"},
                                         CancelCase{"SavedBelowRange", Interval("3"), "5"},
                                         CancelCase{"Unreadable", Interval("x"), "5"},
                                         CancelCase{"FileDeleted", std::nullopt, "5"}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SettingsWindow, NeitherCommandChangesTheCount) {
    // Two ticks leave the counter at 2, and both commands keep it there.
    Window().tmrTempoTimer();
    Window().tmrTempoTimer();
    Click("btnBtnCancelar");
    EXPECT_EQ(Window().Core().MinuteCounter(), 2);
    bench.BringUp();
    Click("btnBtnSalvar");
    EXPECT_EQ(Window().Core().MinuteCounter(), 2);
}

} // namespace
} // namespace mz::test

/*
 * Checks that quitting is asked for and never done on the spot. Escape from any control, the close
 * box and the tray menu item each add one request, and the bench counts it only after pending
 * events are settled; the window and the field text stay as they were. F4 and Ctrl+Q ask nothing.
 * The last test runs the real main loop with recording off, to show that a quit taken from the
 * queue inside a test's own message processing lets that test run to its end before exec returns.
 */
#include "WindowBench.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace mz::test {
namespace {

// Names the child that gets the key, and the modifiers held with it.
struct EscapeCase {
    const char* control;
    Qt::KeyboardModifiers modifiers;
};

class EscapeKey : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeKey, AnywhereInTheWindowAsksToQuit) {
    WindowBench bench;
    TFrmInicio& window = bench.Create();
    bench.SetFieldText("12");
    // The "window" case names no child, so findChild gives null and the key goes to the window
    // itself.
    auto* target = window.findChild<QWidget*>(QString::fromUtf8(GetParam().control));
    if (target == nullptr) {
        target = &window;
    }
    // The modifier cases show that Escape asks to quit with Shift, Control or Alt+Shift held too.
    QTest::keyClick(target, Qt::Key_Escape, GetParam().modifiers);
    // Asked for, not done: the request is taken out of the queue later.
    EXPECT_EQ(bench.quits, 0);
    bench.Settle();
    EXPECT_EQ(bench.quits, 1);
    EXPECT_TRUE(window.Core().EndRequested());
    // Escape leaves the typed text alone: it neither saves nor cancels.
    EXPECT_EQ(bench.FieldText(), QStringLiteral("12"));
}

INSTANTIATE_TEST_SUITE_P(Window, EscapeKey,
                         testing::Values(EscapeCase{"EdtMinutos", Qt::NoModifier},
                                         EscapeCase{"qt_spinbox_lineedit", Qt::NoModifier},
                                         EscapeCase{"btnBtnSalvar", Qt::ShiftModifier},
                                         EscapeCase{"btnBtnCancelar", Qt::ControlModifier},
                                         EscapeCase{"window",
                                                    Qt::AltModifier | Qt::ShiftModifier}));

TEST(Window, OtherKeysDoNotQuit) {
    WindowBench bench;
    TFrmInicio& window = bench.Create();
    // Neither F4 nor Ctrl+Q counts as a quit request here.
    QTest::keyClick(&window.EdtMinutos(), Qt::Key_F4);
    QTest::keyClick(&window.EdtMinutos(), Qt::Key_Q, Qt::ControlModifier);
    bench.Settle();
    EXPECT_EQ(bench.quits, 0);
}

TEST(Window, CloseBoxAndTrayMenuAskToQuitAndKeepTheWindow) {
    WindowBench bench;
    TFrmInicio& window = bench.Create();
    bench.StartUp();
    bench.BringUp();
    // close() returns false because the close is refused, yet one quit is still asked for.
    EXPECT_FALSE(window.close());
    bench.Settle();
    EXPECT_EQ(bench.quits, 1);
    EXPECT_TRUE(window.isVisible());

    // A second source gives a second request: requests are counted one each and are not merged.
    window.findChild<QAction*>(QStringLiteral("Fechar1"))->trigger();
    bench.Settle();
    EXPECT_EQ(bench.quits, 2);
}

// The real quit request, taken out of the queue while a test processes messages in its wait:
// the test runs to its end, then the main loop ends.
TEST(Window, QuitDuringATestTakesEffectWhenTheTestHasReturned) {
    WindowBench bench;
    // With recording off, the request is left to end the main loop, which is what lets exec below
    // return.
    bench.recordQuits = false;
    TFrmInicio& real = bench.Create();
    bench.SetFieldText("0");

    int passesAfterQuit = 0;
    bool testFinished = false;
    // The first callback is the connect step and the second is the test run; returning false makes
    // the run a failed reply.
    bench.AttachDataModule([] {},
                           [&] {
                               // The quit is queued from inside the run, and the three
                               // ProcessMessages passes then take place while it is pending.
                               real.Core().Window().CloseRequested();
                               for (int pass = 0; pass < 3; ++pass) {
                                   real.ProcessMessages();
                                   ++passesAfterQuit;
                               }
                               testFinished = true;
                               return false;
                           });
    // A zero-delay single shot fires once exec has started, so the test runs inside the real loop;
    // the field set to "0" above lets this one tick run it.
    QTimer::singleShot(0, &real, &TFrmInicio::tmrTempoTimer);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(testFinished);
    EXPECT_EQ(passesAfterQuit, 3);
    // The failed reply leaves exactly one log line and brings up no error box.
    EXPECT_EQ(bench.LogLines(), std::vector<std::string>{"Falha ao obter a resposta do zelnor"});
    EXPECT_TRUE(bench.errors.isEmpty());
}

} // namespace
} // namespace mz::test

/*
 * Covers the tray icon's part in the window's life. Start-up hides the window and leaves only the
 * icon, or just minimises it when there is no tray. A double-click toggles the window, the Context
 * reason opens the menu once, and the other reasons do nothing. The settings item brings the
 * window up without moving one already shown. Minimising goes to the tray, and coming back
 * restores the focused control. An active window skips due tests and restarts the count, and
 * destroying the window removes the icon.
 */
#include "WindowBench.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace mz::test {
namespace {

// A window started up (and so put into the tray by its first activation).
class Tray : public testing::Test {
protected:
    // trayAvailable is set before Create and StartUp, so both of them see it.
    TFrmInicio& StartUp(bool trayAvailable) {
        bench.trayAvailable = trayAvailable;
        bench.Create();
        bench.StartUp();
        return *bench.window;
    }
    // Calls the slot as the icon would, then settles the work it queues.
    void Activate(QSystemTrayIcon::ActivationReason reason) {
        bench.window->IconeTrayActivated(reason);
        bench.Settle();
    }
    WindowBench bench;
};

TEST_F(Tray, StartUpLeavesOnlyTheIcon) {
    TFrmInicio& window = StartUp(true);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Core().Window().WindowShown());
    EXPECT_FALSE(window.IsActive());
    EXPECT_TRUE(window.findChild<QSystemTrayIcon*>(QStringLiteral("IconeTray"))->isVisible());
}

TEST_F(Tray, WithoutATrayTheWindowOnlyMinimisesAndStaysReachable) {
    TFrmInicio& window = StartUp(false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(window.Core().Window().WindowShown());
    EXPECT_FALSE(window.IsActive());
    // Without a tray the window stays reachable: asking to show it un-minimises it.
    window.Core().Window().ShowRequested();
    bench.Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.Core().Window().WindowShown());
}

TEST_F(Tray, DoubleClickTogglesAndOtherClicksDoNothing) {
    TFrmInicio& window = StartUp(true);
    struct Step {
        QSystemTrayIcon::ActivationReason reason;
        bool expectedOnScreen;
    };
    // Trace: Trigger, MiddleClick and Context leave the window hidden; the first DoubleClick shows
    // it; Trigger and MiddleClick leave it shown; the next two DoubleClicks hide it and then show
    // it again.
    const std::vector<Step> steps = {
        {QSystemTrayIcon::Trigger, false},     {QSystemTrayIcon::MiddleClick, false},
        {QSystemTrayIcon::Context, false},     {QSystemTrayIcon::DoubleClick, true},
        {QSystemTrayIcon::Trigger, true},      {QSystemTrayIcon::MiddleClick, true},
        {QSystemTrayIcon::DoubleClick, false}, {QSystemTrayIcon::DoubleClick, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Activate(steps[i].reason);
        // On screen means visible and not minimised, since a minimised window still reports
        // visible.
        EXPECT_EQ(window.isVisible() && !window.isMinimized(), steps[i].expectedOnScreen) << i;
        EXPECT_EQ(window.Core().Window().WindowShown(), steps[i].expectedOnScreen) << i;
    }
}

TEST_F(Tray, TheRightButtonOpensTheMenuAtThePointerOnce) {
    TFrmInicio& window = StartUp(true);
    auto* menu = window.findChild<QMenu*>(QStringLiteral("TrayMenu"));
    ASSERT_NE(menu, nullptr);
    // Two double-clicks show the window and hide it again, and neither opens the menu.
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick,
                              QSystemTrayIcon::DoubleClick, QSystemTrayIcon::DoubleClick}) {
        Activate(reason);
        EXPECT_FALSE(menu->isVisible()) << reason;
    }
    Activate(QSystemTrayIcon::Context);
    EXPECT_TRUE(menu->isVisible());
    // The position is kept to prove that the second request neither reopens nor moves the menu.
    const QPoint at = menu->pos();
    // Asked again while open (Qt opened it itself on the right button): the same menu stays.
    Activate(QSystemTrayIcon::Context);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), at);
    menu->hide();
}

TEST_F(Tray, ComingBackRestoresTheFocusedControl) {
    TFrmInicio& window = StartUp(true);
    bench.BringUp();
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("btnBtnCancelar"));
    cancel->setFocus();
    // The window goes to the tray with Cancel focused; on coming back, focus returns to Cancel and
    // not to the field.
    window.Core().Window().MinimiseRequested();
    bench.Settle();
    EXPECT_FALSE(window.IsActive());
    bench.BringUp();
    EXPECT_EQ(window.focusWidget(), cancel);
    EXPECT_TRUE(window.IsActive());
}

TEST_F(Tray, FirstActivationPutsTheFocusOnTheField) {
    TFrmInicio& window = StartUp(true);
    bench.BringUp();
    ASSERT_NE(window.focusWidget(), nullptr);
    // Focus may sit on the spin box itself or on its inner line edit.
    EXPECT_TRUE(window.focusWidget() == &window.EdtMinutos() ||
                window.focusWidget()->parentWidget() == &window.EdtMinutos());
}

TEST_F(Tray, SettingsItemBringsTheWindowUpAndLeavesAShownWindowAlone) {
    TFrmInicio& window = StartUp(true);
    auto* settings = window.findChild<QAction*>(QStringLiteral("Configuraes1"));
    settings->trigger();
    bench.Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Core().Window().WindowShown());
    // The geometry is kept so that the second trigger can be shown not to move a window already
    // shown.
    const QRect where = window.geometry();
    settings->trigger();
    bench.Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), where);
    // A window brought up from the menu counts as shown, so a double-click hides it.
    Activate(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Tray, MinimisingPutsTheWindowIntoTheTray) {
    TFrmInicio& window = StartUp(true);
    bench.BringUp();
    // As the window manager reports a click on the minimise button.
    window.setWindowState(Qt::WindowMinimized);
    bench.Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Core().Window().WindowShown());
    Activate(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(Tray, ActiveWindowSkipsTheDueTestAndRestartsTheCount) {
    TFrmInicio& window = StartUp(true);
    int tests = 0;
    bench.AttachDataModule([] {},
                           [&] {
                               ++tests;
                               return true;
                           });
    bench.BringUp();
    ASSERT_TRUE(window.IsActive());
    // No file was written, so the interval is 5: while the window is active, five ticks run no
    // test and the counter stays 0.
    for (int tick = 1; tick <= 5; ++tick) {
        window.tmrTempoTimer();
    }
    EXPECT_EQ(tests, 0);
    EXPECT_EQ(window.Core().MinuteCounter(), 0);
    window.Core().Window().MinimiseRequested();
    bench.Settle();
    // Once the window is back in the tray, the same five ticks run exactly one test.
    for (int tick = 1; tick <= 5; ++tick) {
        window.tmrTempoTimer();
    }
    EXPECT_EQ(tests, 1);
    // A good reply writes nothing to the log.
    EXPECT_TRUE(bench.LogLines().empty());
}

TEST_F(Tray, ShutdownRemovesTheIcon) {
    StartUp(true);
    // The QPointer is cleared when the icon is destroyed, so it reads null once the window has
    // gone.
    QPointer<QSystemTrayIcon> icon =
        bench.window->findChild<QSystemTrayIcon*>(QStringLiteral("IconeTray"));
    ASSERT_TRUE(icon);
    bench.window.reset();
    EXPECT_FALSE(icon);
}

} // namespace
} // namespace mz::test

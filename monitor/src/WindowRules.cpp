#include "mz/monitor/WindowRules.h"

#include "mz/Exception.h"
#include "mz/monitor/ProgramTexts.h"

#include <chrono>
#include <utility>

namespace mz {

namespace {

// How long Save shows its mark before the window goes; nothing is processed meanwhile.
constexpr std::chrono::milliseconds SavedMarkDuration{400};

} // namespace

WindowRules::WindowRules(IMonitorView& view, HandlerGuard& guard, Hooks hooks)
    : view_(view), guard_(guard), hooks_(std::move(hooks)) {}

void WindowRules::Created() noexcept {
    firstActivation_ = true;
    guard_.Run([this] { view_.ShowStatus(InitialStatusText); });
    // A failure of start-up is shown before start-up goes on, each in a box of its own.
    std::string text = IntervalText(MinInterval);
    RunStartUpStep([&] {
        hooks_.intervalFile.CreateIfMissing();
        text = IntervalText(hooks_.intervalFile.Read(0));
    });
    RunStartUpStep([&] { view_.SetIntervalText(text); });
    if (hooks_.created) {
        hooks_.created();
    }
}

void WindowRules::Start(bool minimised) noexcept {
    // Brought up already from the tray while a box of the window's creation was open.
    if (shownOnce_) {
        return;
    }
    guard_.Run([&] {
        if (minimised) {
            // Not shown yet: the show handler and the first activation wait for the first
            // bring-up, and the window is still taken to be shown.
            view_.ShowMinimised();
            onScreen_ = false;
            return;
        }
        FirstShow();
        view_.ShowOnScreen();
        onScreen_ = true;
    });
}

void WindowRules::Activated() noexcept {
    // An activation before the first showing (a window system activating a minimised
    // launch) is not the first activation.
    if (!shownOnce_ || !firstActivation_) {
        return;
    }
    guard_.Run([this] {
        firstActivation_ = false;
        HideToTray();
    });
}

void WindowRules::Restored() noexcept {
    guard_.Run([this] {
        if (!shownOnce_) {
            FirstShow();
        }
        windowShown_ = true;
        onScreen_ = true;
    });
}

void WindowRules::MinimiseRequested() noexcept {
    guard_.Run([this] { HideToTray(); });
}

void WindowRules::TrayDoubleClick() noexcept {
    guard_.Run([this] {
        if (windowShown_) {
            HideToTray();
        } else {
            ShowFromTray();
        }
    });
}

void WindowRules::ShowRequested() noexcept {
    guard_.Run([this] { ShowFromTray(); });
}

void WindowRules::CloseRequested() noexcept {
    guard_.Run([this] { EndProgram(); });
}

void WindowRules::EscapePressed() noexcept {
    // An open box takes the keyboard: its Escape closes the box, not the program.
    if (guard_.ReportOpen()) {
        return;
    }
    guard_.Run([this] { EndProgram(); });
}

void WindowRules::SavePressed() noexcept {
    guard_.Run([this] { Save(); });
}

void WindowRules::Save() {
    const std::string text = view_.IntervalText();
    if (ReadIntervalText(text, hooks_.services.regional.numbers) > MaxInterval) {
        throw Exception("Intervalo maximo de 30 minutos.");
    }
    // The text as typed, not a normalised number.
    hooks_.intervalFile.Write(text);
    view_.ShowSavedMark(true);
    view_.ProcessMessages();
    hooks_.services.sleeper.Sleep(SavedMarkDuration);
    HideToTray();
    view_.ShowSavedMark(false);
    view_.ProcessMessages();
}

void WindowRules::CancelPressed() noexcept {
    std::int32_t saved = 0;
    try {
        saved = hooks_.intervalFile.Read(0);
    } catch (...) {
        // Cancel never fails on reading: a file that cannot be read gives the default.
    }
    guard_.Run([&] {
        view_.SetIntervalText(IntervalText(saved));
        HideToTray();
    });
}

void WindowRules::HideToTray() {
    view_.PutAway();
    windowShown_ = false;
    onScreen_ = false;
}

void WindowRules::ShowFromTray() {
    windowShown_ = true;
    // Already on screen: neither raised nor activated.
    if (onScreen_) {
        return;
    }
    if (!shownOnce_) {
        FirstShow();
    }
    view_.ShowOnScreen();
    onScreen_ = true;
}

void WindowRules::FirstShow() {
    // The show handler runs before anything is on screen, and its failure is shown then: the
    // window comes up once the box has been closed.
    shownOnce_ = true;
    RunStartUpStep(hooks_.showHandler);
    view_.CentreOnScreen();
}

void WindowRules::RunStartUpStep(const std::function<void()>& step) {
    guard_.RunReportingNow([&] {
        try {
            step();
        } catch (const std::exception& e) {
            if (hooks_.startUpFailed) {
                hooks_.startUpFailed(ErrorMessageText(e.what()));
            }
            throw;
        }
    });
}

void WindowRules::EndProgram() {
    // Remembered for a request made before the main loop has started (inside a box at
    // start-up): ending the loops that run then would not end the program.
    endRequested_ = true;
    view_.EndProgram();
}

} // namespace mz

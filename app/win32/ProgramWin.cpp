/*
 * Fits the Windows front end into the shared start-up in RunProgram. Win32FrontEnd registers the
 * common controls and removes old waiter copies, makes windows that wrap TFrmInicio over one
 * MessageLoop it owns, and runs that loop. RunMonitorZelnor turns the show command into the
 * minimised-launch flag and supplies the factory for the data module.
 */
#include "ProgramWin.h"

#include "FrmInicio.h"
#include "InstallerLink.h"
#include "MessageLoop.h"
#include "Win32.h"
#include "mz/data/UDM.h"
#include "mz/monitor/ProgramStart.h"

namespace mz::win {

namespace {

class Win32Window : public IProgramWindow {
public:
    Win32Window(const WindowSetup& setup, MessageLoop& loop)
        : window_(
              FrmInicioSetup{GetModuleHandleA(nullptr), setup.programDirectory, setup.tickPeriod},
              setup.services, setup.events, setup.regional, loop) {}
    MonitorCore& Core() noexcept override { return window_.Core(); }

private:
    TFrmInicio window_;
};

class Win32FrontEnd : public IFrontEnd {
public:
    void Prepare() override {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof controls;
        controls.dwICC =
            ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
        // Registers the control classes the dialog needs, including the up-down, before MakeWindow
        // creates any window.
        InitCommonControlsEx(&controls);
        InstallerLink::RemoveOldWaiters();
    }
    std::unique_ptr<IProgramWindow> MakeWindow(const WindowSetup& setup) override {
        return std::make_unique<Win32Window>(setup, loop_);
    }
    int RunLoop() override { return loop_.Run(); }

private:
    MessageLoop loop_;
};

// Only these three minimising show commands count as a minimised launch; every other show command
// gives false.
bool IsMinimisedLaunch(int showCommand) {
    return showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_SHOWMINIMIZED ||
           showCommand == SW_MINIMIZE;
}

} // namespace

// The composition root of the Windows program: the start-up every front end shares.
int RunMonitorZelnor(int showCommand, std::chrono::milliseconds tickPeriod) {
    Win32FrontEnd frontEnd;
    return RunProgram(frontEnd, ProgramStart{tickPeriod, IsMinimisedLaunch(showCommand)},
                      [](const std::string& programDirectory, const Services& services) {
                          return std::make_unique<TDM>(programDirectory, services.files,
                                                       services.sleeper);
                      });
}

} // namespace mz::win

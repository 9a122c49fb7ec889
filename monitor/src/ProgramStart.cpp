#include "mz/monitor/ProgramStart.h"

#include "mz/platform/EventLog.h"
#include "mz/platform/InstanceLock.h"
#include "mz/platform/Regional.h"
#include "mz/platform/ShowRequests.h"
#include "mz/platform/System.h"

namespace mz {

// The composition root's order: every system service is resolved here, once, and handed down.
int RunProgram(IFrontEnd& frontEnd, const ProgramStart& start,
               const DataModuleMaker& makeDataModule) {
    const std::string programDirectory = platform::ProgramDirectory();
    // Two copies would take each other's replies: a second start only brings the first one up.
    const auto lock = platform::InstanceLock::TryAcquire(programDirectory);
    if (!lock) {
        platform::AskRunningCopyToShow(programDirectory);
        return 0;
    }
    frontEnd.Prepare();

    RegionalSettingsOwner regional([] { return platform::LoadRegionalSettings(); });
    const Services services{platform::SystemFileSystem(), SystemClock(), platform::SystemSleeper(),
                            regional.Current()};
    const std::unique_ptr<IEventLog> events = platform::OpenSystemEventLog();

    // Declared in creation order, so released in reverse: the listener, the data module, then
    // the window (its timer stops and its tray icon goes).
    const std::unique_ptr<IProgramWindow> window = frontEnd.MakeWindow(
        WindowSetup{programDirectory, start.tickPeriod, services, regional, *events});
    MonitorCore& core = window->Core();
    const std::unique_ptr<IDataModule> dm = makeDataModule(programDirectory, services);
    const DataModuleAttachment attachment(core, *dm);
    const platform::ShowRequests showRequests(programDirectory,
                                              [&core] { core.ShowRequestedElsewhere(); });

    core.Window().Start(start.minimised);
    // Told to end inside a box of start-up: the loop would never be told again.
    return core.EndRequested() ? 0 : frontEnd.RunLoop();
}

} // namespace mz

#pragma once

#include "mz/Services.h"
#include "mz/data/DataModule.h"
#include "mz/monitor/MonitorCore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace mz {

// What a front end's window is built from.
struct WindowSetup {
    std::string programDirectory; // ends with the path separator
    std::chrono::milliseconds tickPeriod;
    const Services& services;
    RegionalSettingsOwner& regional; // behind services.regional
    IEventLog& events;               // the system's log
};

// The main window of a front end, which owns the monitor core it shows.
class IProgramWindow {
public:
    virtual ~IProgramWindow() = default;
    virtual MonitorCore& Core() noexcept = 0;
};

// What the start-up asks of a front end: its toolkit's set-up, the window, the main loop.
class IFrontEnd {
public:
    virtual ~IFrontEnd() = default;
    // Set-up that only the copy that runs needs, once it holds the instance lock.
    virtual void Prepare() {}
    virtual std::unique_ptr<IProgramWindow> MakeWindow(const WindowSetup& setup) = 0;
    // Runs the main loop until the program ends; the program's exit code.
    virtual int RunLoop() = 0;
};

// The data module over the program directory's database settings.
using DataModuleMaker = std::function<std::unique_ptr<IDataModule>(
    const std::string& programDirectory, const Services& services)>;

struct ProgramStart {
    std::chrono::milliseconds tickPeriod{std::chrono::minutes(1)};
    // Launched minimised: a taskbar button only, until the first bring-up.
    bool minimised = false;
};

// The program from start to end, the same for every front end: the program folder, the
// instance lock (a second start asks the running copy to show itself and ends), the regional
// settings and the system's services, the window, the data module, the listener for a second
// start's request, the start and the main loop. Returns the exit code.
int RunProgram(IFrontEnd& frontEnd, const ProgramStart& start,
               const DataModuleMaker& makeDataModule);

} // namespace mz

#pragma once

#include "mz/Services.h"
#include "mz/data/DataModule.h"
#include "mz/monitor/ActivityTest.h"
#include "mz/monitor/EventReporter.h"
#include "mz/monitor/HandlerGuard.h"
#include "mz/monitor/InputRules.h"
#include "mz/monitor/IntervalRules.h"
#include "mz/monitor/MetricsFile.h"
#include "mz/monitor/MonitorCycle.h"
#include "mz/monitor/MonitorView.h"
#include "mz/monitor/ProgramTexts.h"
#include "mz/monitor/WindowRules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mz {

// Written by the cycle when a test got no good reply.
inline constexpr const char* NoReplyLogMessage = "Falha ao obter a resposta do zelnor";

// The monitor behind any front end: the interval file, the minute cycle with its activity test
// and log, and the handling of failures. A front end forwards its events here and shows what
// it is told through IMonitorView; it decides nothing itself.
//
// Every handler below runs guarded: a failure ends it and is shown in the view's error box once
// the handler has returned, or, while a box is already open or about to open, written to the
// monthly log instead.
class MonitorCore {
public:
    // programDirectory ends with the path separator. services.regional is regional's current
    // settings, read again when the system says they changed. Nothing here outlives the view,
    // nor the system's log the events go to.
    MonitorCore(std::string programDirectory, const Services& services,
                RegionalSettingsOwner& regional, IMonitorView& view, IEventLog& events);
    MonitorCore(const MonitorCore&) = delete;
    MonitorCore& operator=(const MonitorCore&) = delete;
    ~MonitorCore();

    // From now on the data module exists: the first showing connects and due ticks run the
    // activity test over it. Both must outlive the core or be detached first.
    void AttachDataModule(IDataModule& dm);
    void AttachDataModule(IDataModule& dm, std::unique_ptr<IActivityTest> test);
    void DetachDataModule() noexcept;

    // The window's and the tray's events.
    WindowRules& Window() noexcept { return window_; }
    const WindowRules& Window() const noexcept { return window_; }
    // The keys, the interval field's typing and stepping, the tray icon's clicks.
    InputRules& Input() noexcept { return input_; }
    // One period of the minute timer.
    void Tick() noexcept;
    // The system announced a change of its regional settings: dates and numbers follow.
    void RegionalSettingsChanged() noexcept;
    // A second start of the program asks for the window; from any thread.
    void ShowRequestedElsewhere() noexcept;
    // Any other handler of a front end.
    void RunGuarded(const std::function<void()>& handler) noexcept;
    // The program was told to end; a main loop not yet started must not start.
    bool EndRequested() const noexcept { return window_.EndRequested(); }

    // The interval field's rules, with the current regional separators.
    std::int32_t ReadInterval(std::string_view fieldText) const;
    std::string StepInterval(std::string_view fieldText, int steps) const;

    std::int32_t MinuteCounter() const noexcept { return cycle_.MinuteCounter(); }
    bool ReportOpen() const noexcept { return guard_.ReportOpen(); }

private:
    void RunDueTest();
    void FormShow();
    void LogOverflow(const std::string& text) noexcept;
    ActivityOutcome RunTestReportingFailure();
    std::int32_t BranchCode() const noexcept;

    std::string programDirectory_;
    const Services& services_;
    RegionalSettingsOwner& regional_;
    IMonitorView& view_;
    IntervalFile intervalFile_;
    EventReporter events_;
    MetricsFile metrics_;
    HandlerGuard guard_;
    MonitorCycle cycle_;
    WindowRules window_;
    InputRules input_;
    IDataModule* dm_ = nullptr;
    std::unique_ptr<IActivityTest> test_;
};

// Attaches a data module to a core for its own lifetime, so the core lets go of the module
// before the module goes, whatever ends the run.
class DataModuleAttachment {
public:
    DataModuleAttachment(MonitorCore& core, IDataModule& dm) : core_(core) {
        core_.AttachDataModule(dm);
    }
    ~DataModuleAttachment() { core_.DetachDataModule(); }
    DataModuleAttachment(const DataModuleAttachment&) = delete;
    DataModuleAttachment& operator=(const DataModuleAttachment&) = delete;

private:
    MonitorCore& core_;
};

} // namespace mz

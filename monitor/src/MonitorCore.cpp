/*
 * Ties the monitor together: one object owns the interval file, the event reporter, the metrics
 * file, the handler guard, the window rules and the input rules, and wires them to each other and
 * to the view through lambdas that capture this. A timer tick counts toward the interval read from
 * the field and, once it is due, runs one activity test. Each outcome goes to the metrics, the
 * events, the status line or the log. The data module and its test are attached after construction
 * and must be detached before the module goes.
 */
#include "mz/monitor/MonitorCore.h"

#include "mz/Exception.h"
#include "mz/IniFile.h"
#include "mz/log/uLog.h"
#include "mz/monitor/uMonitorZelnor.h"

#include <fmt/format.h>
#include <utility>

namespace mz {

namespace {

constexpr std::int32_t DefaultBranch = 2;

} // namespace

MonitorCore::MonitorCore(std::string programDirectory, const Services& services,
                         RegionalSettingsOwner& regional, IMonitorView& view, IEventLog& events)
    : programDirectory_(std::move(programDirectory)), services_(services), regional_(regional),
      view_(view), intervalFile_(programDirectory_, services.files, services.sleeper),
      events_(
          events, [this] { return BranchCode(); }, programDirectory_, services.clock),
      metrics_(programDirectory_, ProgramVersion(), services,
               [this](const std::string& text) { events_.MetricsFailed(text); }),
      guard_(
          [this](const std::string& text) {
              // The guard's box: ShowError runs while the metrics file's scoped ErrorBoxOpen
              // object is alive.
              const MetricsFile::ErrorBoxOpen shown(metrics_);
              view_.ShowError(text);
          },
          [this](const std::string& text) { LogOverflow(text); },
          [this](std::function<void()> later) { view_.Post(std::move(later)); }),
      window_(view_, guard_,
              {intervalFile_, services_, [this] { FormShow(); },
               [this] {
                   // Runs once the window exists and its field is filled: metrics first, then the
                   // start event.
                   metrics_.Started();
                   events_.Started();
               },
               [this](const std::string& text) { events_.StartUpFailed(text); }}),
      input_(view_, guard_, window_,
             [this](std::string_view text, int steps) { return StepInterval(text, steps); }) {}

// Marks the metrics as down, then logs the end.
MonitorCore::~MonitorCore() {
    metrics_.Ended();
    events_.Ended();
}

void MonitorCore::AttachDataModule(IDataModule& dm) {
    AttachDataModule(dm, std::make_unique<TMonitorZelnor>(dm, view_, services_, programDirectory_));
}

void MonitorCore::AttachDataModule(IDataModule& dm, std::unique_ptr<IActivityTest> test) {
    dm_ = &dm;
    test_ = std::move(test);
}

// The test goes first because it holds a reference to the data module.
void MonitorCore::DetachDataModule() noexcept {
    test_.reset();
    dm_ = nullptr;
}

// Before any data module is attached, the first showing connects nothing.
void MonitorCore::FormShow() {
    if (dm_ != nullptr) {
        dm_->OpenConnection();
    }
}

void MonitorCore::RegionalSettingsChanged() noexcept {
    guard_.Run([this] { regional_.Refresh(); });
}

void MonitorCore::ShowRequestedElsewhere() noexcept {
    // Posted, so the window is shown later from the window's own message queue.
    guard_.Run([this] { view_.Post([this] { window_.ShowRequested(); }); });
}

void MonitorCore::Tick() noexcept {
    guard_.Run([this] {
        // The interval comes from the field text on every tick, so a typed value takes effect
        // before it is saved.
        if (!cycle_.CountTick(ReadInterval(view_.IntervalText()))) {
            return;
        }
        // Skipped, not postponed: the next test comes due a whole interval later. No test runs
        // before the data module exists, nor inside another one.
        if (test_ == nullptr || cycle_.TestRunning() || view_.IsActive()) {
            return;
        }
        RunDueTest();
    });
}

void MonitorCore::RunDueTest() {
    ActivityOutcome outcome;
    {
        // If Run throws, measured is destroyed without Done and records an Error. The exception
        // then leaves through guard_.Run into a box, and TestEnded is never reached.
        const MonitorCycle::RunningTest running(cycle_);
        MetricsFile::RunningTest measured(metrics_);
        outcome = RunTestReportingFailure();
        measured.Done(outcome.kind);
    }
    events_.TestEnded(outcome);
    if (outcome.kind == ActivityOutcome::Kind::Good) {
        view_.ShowStatus(ActivityStatusText(outcome.moment, services_.regional));
        return;
    }
    if (outcome.kind == ActivityOutcome::Kind::StaleReply) {
        // Names the file in the way, so whoever reads the log can remove it.
        WriteLog(services_, fmt::format("{}: {}", NoReplyLogMessage, outcome.why));
        return;
    }
    WriteLog(services_, NoReplyLogMessage);
}

// A test that fails with a message is one event too; the message goes on to its box.
ActivityOutcome MonitorCore::RunTestReportingFailure() {
    try {
        return test_->Run();
    } catch (const std::exception& e) {
        events_.TestFailed(ErrorMessageText(e.what()));
        throw;
    } catch (...) {
        events_.TestFailed(ErrorMessageText("Unknown error"));
        throw;
    }
}

// As the activity test reads it; 0 when the settings cannot be read just now.
std::int32_t MonitorCore::BranchCode() const noexcept {
    // A missing key gives DefaultBranch (2). An unreadable file gives 0, so the event's branch
    // shows that the read failed.
    try {
        return TIniFile(programDirectory_ + "sistema_tervo.ini", services_.files, services_.sleeper)
            .ReadInteger("FilialMatriz", "CodLogica", DefaultBranch);
    } catch (...) {
        return 0;
    }
}

void MonitorCore::RunGuarded(const std::function<void()>& handler) noexcept {
    guard_.Run(handler);
}

std::int32_t MonitorCore::ReadInterval(std::string_view fieldText) const {
    return ReadIntervalText(fieldText, services_.regional.numbers);
}

std::string MonitorCore::StepInterval(std::string_view fieldText, int steps) const {
    return StepIntervalText(fieldText, steps, services_.regional.numbers);
}

// Reached when a failure comes while a box is already open.
void MonitorCore::LogOverflow(const std::string& text) noexcept {
    try {
        WriteLog(services_, text);
    } catch (...) {
        // The log is the last place a message can go.
    }
}

} // namespace mz

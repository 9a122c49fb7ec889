/*
 * Turns the monitor's happenings into system log events, each carrying the branch read at that
 * moment and the current count of failed tests in a row. A failure raises the count and is told,
 * unless it repeats the last failure's id and text within RepeatAfter. A good test resets the
 * count, telling a recovery first when any failures came before.
 */
#include "mz/monitor/EventReporter.h"

#include <utility>

namespace mz {

EventReporter::EventReporter(IEventLog& log, BranchReader branch, std::string programDirectory,
                             const Clock& clock)
    : log_(log), branch_(std::move(branch)), programDirectory_(std::move(programDirectory)),
      clock_(clock) {}

// Any failure while building or sending the event is swallowed, so no caller ever sees one.
void EventReporter::Report(EventId id, const std::string& text) noexcept {
    try {
        MonitorEvent event;
        event.id = id;
        event.branch = branch_();
        event.text = text;
        event.failedTests = failedTests_;
        log_.Report(event);
    } catch (...) {
        // The system's log is the last place this could go.
    }
}

void EventReporter::Started() noexcept {
    Report(EventId::Started, programDirectory_);
}

void EventReporter::Ended() noexcept {
    Report(EventId::Ended, {});
}

void EventReporter::Failed(EventId id, const std::string& text) noexcept {
    ++failedTests_;
    const auto now = clock_.Steady();
    // The first failure of a run is always told. The count still rises while a repeat is held
    // back, so the next event that is told carries every failure of the run.
    const bool repeated = failedTests_ > 1 && id == lastFailure_ && text == lastFailureText_;
    if (repeated && now - lastFailureTold_ < RepeatAfter) {
        return;
    }
    // If the text cannot be kept, it is cleared, so the next failure with this text is not taken
    // for a repeat.
    try {
        lastFailureText_ = text;
    } catch (...) {
        lastFailureText_.clear();
    }
    lastFailure_ = id;
    lastFailureTold_ = now;
    Report(id, text);
}

void EventReporter::TestEnded(const ActivityOutcome& outcome) noexcept {
    switch (outcome.kind) {
    case ActivityOutcome::Kind::Good:
        if (failedTests_ > 0) {
            Report(EventId::Recovered, {});
        }
        failedTests_ = 0;
        return;
    case ActivityOutcome::Kind::NoReply:
        Failed(EventId::NoReply, {});
        return;
    case ActivityOutcome::Kind::BadReply:
        Failed(EventId::BadReply, {});
        return;
    case ActivityOutcome::Kind::StaleReply:
        Failed(EventId::TestError, outcome.why);
        return;
    }
}

void EventReporter::TestFailed(const std::string& message) noexcept {
    Failed(EventId::TestError, message);
}

void EventReporter::StartUpFailed(const std::string& message) noexcept {
    Report(EventId::StartUpFailed, message);
}

void EventReporter::MetricsFailed(const std::string& message) noexcept {
    Report(EventId::MetricsFailed, message);
}

} // namespace mz

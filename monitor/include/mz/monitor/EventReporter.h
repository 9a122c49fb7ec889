#pragma once

#include "mz/DateTimeText.h"
#include "mz/MonitorEvents.h"
#include "mz/monitor/ActivityTest.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace mz {

// Turns what the monitor core decides into the events of the system's log: at most one event
// per test (a failure, or the link good again after failed tests), the start and the end, a
// failed start-up step, and a metrics file that cannot be written (once a run, as the month
// log says it). A failure the same as the one before (the same event, the same text) is told
// again only once an hour, so a lasting fault tested every minute does not flood the log; the
// link good again counts every failed test.
class EventReporter {
public:
    using BranchReader = std::function<std::int32_t()>;
    static constexpr std::chrono::hours RepeatAfter{1};

    // branch reads the branch code at the moment of an event; programDirectory is named in the
    // start's event; clock times the repeats.
    EventReporter(IEventLog& log, BranchReader branch, std::string programDirectory,
                  const Clock& clock);

    void Started() noexcept;
    void Ended() noexcept;
    void TestEnded(const ActivityOutcome& outcome) noexcept;
    // A test that failed with a message (the box's text).
    void TestFailed(const std::string& message) noexcept;
    void StartUpFailed(const std::string& message) noexcept;
    void MetricsFailed(const std::string& message) noexcept;

    std::int32_t FailedTests() const noexcept { return failedTests_; }

private:
    void Report(EventId id, const std::string& text) noexcept;
    void Failed(EventId id, const std::string& text) noexcept;

    IEventLog& log_;
    BranchReader branch_;
    std::string programDirectory_;
    const Clock& clock_;
    std::int32_t failedTests_ = 0; // since the last good test
    // The failure told last, and when.
    EventId lastFailure_ = EventId::Started;
    std::string lastFailureText_;
    std::chrono::steady_clock::time_point lastFailureTold_{};
};

} // namespace mz

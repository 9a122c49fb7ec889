#pragma once

#include "mz/MonitorEvents.h"
#include "mz/monitor/ActivityTest.h"

#include <cstdint>
#include <functional>
#include <string>

namespace mz {

// Turns what the monitor core decides into the events of the system's log: at most one event
// per test (a failure, or the link good again after failed tests), the start and the end, a
// failed start-up step, and a metrics file that cannot be written (once a run, as the month
// log says it).
class EventReporter {
public:
    using BranchReader = std::function<std::int32_t()>;

    // branch reads the branch code at the moment of an event; programDirectory is named in the
    // start's event.
    EventReporter(IEventLog& log, BranchReader branch, std::string programDirectory);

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
    std::int32_t failedTests_ = 0; // since the last good test
};

} // namespace mz

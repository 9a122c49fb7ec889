#pragma once

#include <cstdint>
#include <string>

namespace mz {

// What the monitor tells the system's own log (the Windows Event Log, the systemd journal),
// where a chain's IT reads every program's failures. The month log and the boxes stay as they
// are; these are said beside them. The ids are stable: IT's monitoring filters on them.
enum class EventId : std::uint16_t {
    Started = 1,         // the program started
    Ended = 2,           // the program ended cleanly
    NoReply = 101,       // a test got no reply
    BadReply = 102,      // a test's reply was not "OK"
    TestError = 103,     // a test failed with a message (text)
    Recovered = 200,     // a good test after failed ones (failedTests)
    MetricsFailed = 300, // monitor_zelnor.prom could not be written (text), once a run
    StartUpFailed = 400, // start-up failed: settings unreadable, no connection (text)
};

enum class EventLevel { Information, Notice, Warning, Error };

struct MonitorEvent {
    EventId id = EventId::Started;
    std::int32_t branch = 0; // [FilialMatriz] CodLogica as the monitor reads it
    std::string text;        // Windows-1252: the failure's message, or the program folder
    std::int32_t failedTests = 0;
};

// The level an event is logged at: failures are errors, a failed metrics write a warning, the
// link good again a notice, start and end information.
EventLevel LevelOf(EventId id) noexcept;
// The outcome of a failed test as the metrics name it: "no_reply", "bad_reply", "error"; empty
// for other events.
const char* OutcomeOf(EventId id) noexcept;
// The event's text in the program's language, Windows-1252, as the Linux journal shows it and
// the Windows message table words it.
std::string EventText(const MonitorEvent& event);

// Where the events go: the platform's log, resolved by the composition root. Reporting never
// fails the monitor: a log that cannot be written is passed over.
class IEventLog {
public:
    virtual ~IEventLog() = default;
    virtual void Report(const MonitorEvent& event) noexcept = 0;
};

// Says nothing.
class SilentEventLog : public IEventLog {
public:
    void Report(const MonitorEvent& /*event*/) noexcept override {}
};

} // namespace mz

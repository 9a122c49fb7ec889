// The events in the systemd journal.
#include "mz/Text.h"
#include "mz/platform/EventLog.h"

#include <string>
#include <systemd/sd-journal.h>

namespace mz::platform {

namespace {

// syslog's priorities, as the journal takes them.
int PriorityOf(EventLevel level) noexcept {
    switch (level) {
    case EventLevel::Error:
        return 3;
    case EventLevel::Warning:
        return 4;
    case EventLevel::Notice:
        return 5;
    case EventLevel::Information:
        break;
    }
    return 6;
}

class JournalEventLog : public IEventLog {
public:
    void Report(const MonitorEvent& event) noexcept override {
        try {
            const std::string message = Cp1252ToUtf8(EventText(event));
            // A journal that is not there (no systemd) takes nothing; the monitor goes on.
            sd_journal_send("MESSAGE=%s", message.c_str(), "MESSAGE_ID=%s",
                            JournalMessageId(event.id), "PRIORITY=%i",
                            PriorityOf(LevelOf(event.id)), "SYSLOG_IDENTIFIER=monitor-zelnor",
                            "MZ_EVENT_ID=%u", static_cast<unsigned>(event.id), "MZ_BRANCH=%d",
                            static_cast<int>(event.branch), "MZ_OUTCOME=%s", OutcomeOf(event.id),
                            "MZ_FAILED_TESTS=%d", static_cast<int>(event.failedTests), nullptr);
        } catch (...) {
            // Out of memory for the text: the event is passed over.
        }
    }
};

} // namespace

std::unique_ptr<IEventLog> OpenSystemEventLog() {
    return std::make_unique<JournalEventLog>();
}

} // namespace mz::platform

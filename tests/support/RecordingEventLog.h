#pragma once

#include "mz/MonitorEvents.h"

#include <vector>

namespace mz::test {

// The events the monitor would send to the system's log, kept for the test to read.
class RecordingEventLog : public IEventLog {
public:
    void Report(const MonitorEvent& event) noexcept override { events.push_back(event); }
    std::vector<EventId> Ids() const {
        std::vector<EventId> ids;
        for (const MonitorEvent& e : events) {
            ids.push_back(e.id);
        }
        return ids;
    }
    std::vector<MonitorEvent> events;
};

} // namespace mz::test

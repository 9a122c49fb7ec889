#pragma once

#include "mz/MonitorEvents.h"

#include <memory>

namespace mz::platform {

// The system's log, as a chain's IT reads it: on Windows the Application log of the Event Log,
// source "Monitor Zelnor" (its messages are the program's message table, registered by the
// all-users installers); elsewhere the systemd journal, with a stable MESSAGE_ID per event
// and the fields MZ_BRANCH, MZ_OUTCOME and MZ_FAILED_TESTS. Opened once by the composition
// root, for the run.
std::unique_ptr<IEventLog> OpenSystemEventLog();

// The journal's MESSAGE_ID of an event (32 hexadecimal digits), the same on every PC.
const char* JournalMessageId(EventId id) noexcept;

} // namespace mz::platform

#pragma once

#include "mz/MonitorEvents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mz::platform {

// The system's log, as a chain's IT reads it: on Windows the Application log of the Event Log,
// source "Monitor Zelnor" (its messages are the program's message table, registered by the
// all-users installers); elsewhere the systemd journal, with a stable MESSAGE_ID per event
// and the fields MZ_BRANCH, MZ_OUTCOME and MZ_FAILED_TESTS. Opened once by the composition
// root, for the run.
std::unique_ptr<IEventLog> OpenSystemEventLog();

// The journal's MESSAGE_ID of an event (32 hexadecimal digits), the same on every PC.
const char* JournalMessageId(EventId id) noexcept;
// The id of the event's message in the Windows message table, as the message compiler makes
// it: the severity in the top two bits, the event's id (what Event Viewer shows) below.
std::uint32_t EventMessageId(EventId id) noexcept;
#ifdef _WIN32
// The event's %1, %2, ... in its Windows message.
std::vector<std::wstring> EventInsertionStrings(const MonitorEvent& event);
#endif

} // namespace mz::platform

/*
 * Gives each event the MESSAGE_ID string the systemd journal records and the 32-bit message
 * identifier the Windows Event Log reports, the latter derived from the event's level.
 */
#include "mz/platform/EventLog.h"

namespace mz::platform {

const char* JournalMessageId(EventId id) noexcept {
    switch (id) {
    case EventId::Started:
        return "e03448a8966d45e8a97c47411c29a197";
    case EventId::Ended:
        return "a0b4d3b3ae924c82bda61a3446c34d65";
    case EventId::NoReply:
        return "3838528558ba4780858edfd0a3805ac6";
    case EventId::BadReply:
        return "0ab7d0ddc24441bc87c8f29e0a3185a7";
    case EventId::TestError:
        return "49216a0d3b854995923bff1ce5894c8d";
    case EventId::Recovered:
        return "65cad47275cc438fb2ebe7e75ce7b156";
    case EventId::MetricsFailed:
        return "084051e58d1b4c899987a21650584966";
    case EventId::StartUpFailed:
        return "7b5a35bf1224451d82ee73d8bff4a71a";
    }
    // This is reached only for a value outside the enumerators. The journal then receives an empty
    // MESSAGE_ID.
    return "";
}

// The top two bits carry the severity of a Windows message identifier, above the event's own
// value. Error sets 0xC0000000, Warning 0x80000000, and Notice and Information both 0x40000000.
// For example, an Error id whose value is 3 gives 0xC0000003.
std::uint32_t EventMessageId(EventId id) noexcept {
    const auto code = static_cast<std::uint32_t>(id);
    switch (LevelOf(id)) {
    case EventLevel::Error:
        return 0xC0000000U | code;
    case EventLevel::Warning:
        return 0x80000000U | code;
    case EventLevel::Notice:
    case EventLevel::Information:
        break;
    }
    return 0x40000000U | code;
}

} // namespace mz::platform

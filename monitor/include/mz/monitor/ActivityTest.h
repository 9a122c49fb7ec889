#pragma once

#include "mz/DateTimeText.h"

#include <string>

namespace mz {

// What one activity test found. The failures of its steps are exceptions, not outcomes.
struct ActivityOutcome {
    // StaleReply: a reply from before the request stood in the reply folder and could not be
    // removed, so no reply could be told from it; the request was not written.
    enum class Kind { Good, NoReply, BadReply, StaleReply };
    Kind kind = Kind::NoReply;
    LocalDateTime moment; // of a good reply: when it was judged
    std::string why;      // of a stale reply: the file that stays, and the system's reason
};

// The status line after a good reply: "Ultimo arquivo de resposta: " and its moment.
std::string ActivityStatusText(const LocalDateTime& moment, const RegionalSettings& regional);

// One activity test, as the monitor cycle runs it.
class IActivityTest {
public:
    virtual ~IActivityTest() = default;
    virtual ActivityOutcome Run() = 0;
};

} // namespace mz

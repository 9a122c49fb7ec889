#pragma once

#include <functional>
#include <memory>
#include <string>

namespace mz::platform {

// Lets a second start of the program, from the same program directory, bring the running
// copy's window up: the running copy listens, the second one asks and ends. Which copy runs is
// decided by InstanceLock, not here. Only requests of the same user are taken. Nothing is
// written to the program directory (it may be read-only), and nothing outlives the process.
//
// POSIX: one datagram on a unix socket in the abstract namespace named after the directory,
// read on a thread of the listener's own. Windows: a registered message posted to a hidden
// window named after the directory, taken by the creating thread's message loop.
class ShowRequests {
public:
    // Listens while it lives; show runs for every request, on the listener's thread (POSIX) or
    // the thread that created the listener (Windows). Fails quietly: without it a second start
    // still ends, it just cannot bring the window up.
    ShowRequests(const std::string& programDirectory, std::function<void()> show);
    ShowRequests(const ShowRequests&) = delete;
    ShowRequests& operator=(const ShowRequests&) = delete;
    ~ShowRequests();

    bool Listening() const noexcept { return listener_ != nullptr; }

    class Listener;

private:
    std::unique_ptr<Listener> listener_;
};

// True when the request reached a copy running from programDirectory.
bool AskRunningCopyToShow(const std::string& programDirectory);

} // namespace mz::platform

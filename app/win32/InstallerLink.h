#pragma once
// The program's side of the installers' signals (InstallerSignals.h): it hears an installer ask
// it to end, and leaves behind a waiter that starts it again once the installer is done.
#include "InstallerSignals.h"
#include "Win32.h"

#include <string>

namespace mz::win {

// The helper program the installers put beside the program; it also waits in the user's
// session to start the program again.
inline constexpr const wchar_t* HelperFileName = L"MonitorZelnorHelper.exe";

class InstallerLink {
public:
    // Listens for an installer's request to end the copy running from programDirectory; the
    // request is posted to window as message. Where the event cannot be made, nothing is heard.
    InstallerLink(const std::string& programDirectory, HWND window, UINT message);
    ~InstallerLink();
    InstallerLink(const InstallerLink&) = delete;
    InstallerLink& operator=(const InstallerLink&) = delete;

    // Starts the waiter from a copy of the helper in the user's temporary folder, so that the
    // folder's own copy can be replaced meanwhile. False when the folder holds no helper or the
    // waiter could not start: nothing will start the program again.
    bool LeaveWaiter() const;
    // Removes the waiters' copies earlier runs left in the temporary folder (those still
    // running stay).
    static void RemoveOldWaiters();

private:
    static void CALLBACK Heard(PVOID context, BOOLEAN timedOut);

    std::wstring folder_;
    HWND window_;
    UINT message_;
    KernelHandle event_;
    HANDLE wait_ = nullptr;
};

} // namespace mz::win

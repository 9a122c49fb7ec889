#include "InstallerLink.h"

#include <cstdint>
#include <vector>

namespace mz::win {

namespace {

constexpr const wchar_t* WaiterPattern = L"MonitorZelnorHelper-*.exe";

std::wstring TemporaryFolder() {
    std::vector<wchar_t> path(MAX_PATH + 1);
    const DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    return length == 0 || length >= path.size() ? std::wstring()
                                                : std::wstring(path.data(), length);
}

// The folder without its trailing separator: a command line's quoted argument must not end in
// a backslash, which would escape the closing quotation mark.
std::wstring WithoutSeparator(std::wstring folder) {
    while (folder.size() > 1 && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder;
}

} // namespace

InstallerLink::InstallerLink(const std::string& programDirectory, HWND window, UINT message)
    : folder_(WidenFolder(programDirectory)), window_(window), message_(message),
      // An event someone else made first is not listened to: whoever made it could end this
      // copy at will. The installers then find the copy in use, as one of an earlier build.
      event_(CreateNewSharedEvent(EndEventName(folder_))) {
    if (event_ && !RegisterWaitForSingleObject(&wait_, event_.Get(), &Heard, this, INFINITE,
                                               WT_EXECUTEONLYONCE)) {
        wait_ = nullptr;
    }
}

InstallerLink::~InstallerLink() {
    if (wait_ != nullptr) {
        // Waits for a callback under way, so that it never runs on a link that is gone.
        UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
    }
}

void CALLBACK InstallerLink::Heard(PVOID context, BOOLEAN /*timedOut*/) {
    // On a thread of the pool: the window's thread takes it from here.
    const auto* self = static_cast<const InstallerLink*>(context);
    PostMessageW(self->window_, self->message_, 0, 0);
}

bool InstallerLink::LeaveWaiter() const {
    const std::wstring temporary = TemporaryFolder();
    if (temporary.empty()) {
        return false;
    }
    const std::wstring helper = folder_ + HelperFileName;
    const std::wstring copy =
        temporary + L"MonitorZelnorHelper-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    if (!CopyFileW(helper.c_str(), copy.c_str(), FALSE)) {
        return false;
    }
    // The waiter holds the installer's "done" from before this copy ends: the installer may be
    // done before the waiter would have opened it by name.
    const KernelHandle done = CreateSharedEvent(DoneEventName(folder_));
    if (!done || !SetHandleInformation(done.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        DeleteFileW(copy.c_str());
        return false;
    }
    ResetEvent(done.Get());
    std::wstring commandLine = L"\"" + copy + L"\" restart \"" + WithoutSeparator(folder_) +
                               L"\" " +
                               std::to_wstring(reinterpret_cast<std::uintptr_t>(done.Get()));
    // The event alone goes to the waiter: not the database's socket, say, which would stay
    // open with it.
    HANDLE inherited = done.Get();
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        DeleteFileW(copy.c_str());
        return false;
    }
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited,
                              sizeof inherited, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;
    PROCESS_INFORMATION process{};
    // Started in the temporary folder: a waiter whose working folder were the program's would
    // keep that folder from being removed.
    const BOOL started = CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                        temporary.c_str(), &startup.StartupInfo, &process);
    DeleteProcThreadAttributeList(list);
    if (!started) {
        DeleteFileW(copy.c_str());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void InstallerLink::RemoveOldWaiters() {
    const std::wstring temporary = TemporaryFolder();
    if (temporary.empty()) {
        return;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((temporary + WaiterPattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        DeleteFileW((temporary + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace mz::win

// The helper of the installers and of the program, for one program folder. A GUI program
// without windows: nothing flashes on screen when it runs.
//   MonitorZelnorHelper running FOLDER exit code 1 when a copy runs from FOLDER in some
//                                      user's session, 0 when none does
//   MonitorZelnorHelper end FOLDER     asks every copy running from FOLDER, in any user's
//                                      session, to end, and waits for it: exit code 0 when none
//                                      runs any more (or none was running), 3 when one still
//                                      runs after 30 s
//   MonitorZelnorHelper done FOLDER    the installer is done with FOLDER, whether it succeeded
//                                      or not: the copies it ended start again; exit code 0
//   MonitorZelnorHelper restart FOLDER HANDLE
//                                      left by a copy that was asked to end, in its session:
//                                      waits for the installer's done (HANDLE, inherited, is the
//                                      event), two minutes at the most, then starts
//                                      FOLDER\MonitorZelnor.exe in FOLDER when it is there
//   MonitorZelnorHelper remove-after PID FILE
//                                      (left by an uninstaller that ran in place) waits for
//                                      process PID to end, a minute at the most, then removes
//                                      FILE, and the folder that held it if nothing else is left
// Any other command line: exit code 2.
#include "InstallerSignals.h"

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using mz::win::KernelHandle;

enum ExitCode : int { NoneRunning = 0, Running = 1, Usage = 2, StillRunning = 3 };

constexpr DWORD EndWaitMs = 30000;
constexpr DWORD PollMs = 100;
constexpr DWORD RestartWaitMs = 120000;
constexpr DWORD RemoveWaitMs = 60000;

std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR* given = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 0; given != nullptr && i < count; ++i) {
        arguments.emplace_back(given[i]);
    }
    LocalFree(given);
    return arguments;
}

std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') {
        folder += L'\\';
    }
    return folder;
}

// No process holds the file (or there is none).
bool IsFree(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int EndCopies(const std::wstring& folder) {
    const std::wstring name = mz::win::EndEventName(folder);
    KernelHandle end = mz::win::OpenSharedEvent(name, EVENT_MODIFY_STATE);
    if (!end) {
        return NoneRunning;
    }
    // A done left signalled by an earlier installer must not start the copy again too soon.
    if (const KernelHandle done =
            mz::win::OpenSharedEvent(mz::win::DoneEventName(folder), EVENT_MODIFY_STATE)) {
        ResetEvent(done.Get());
    }
    SetEvent(end.Get());
    end.Reset();
    // The event goes with the last copy that holds it; the program's file is free a moment
    // after that, once the process is gone.
    const std::wstring program = WithSeparator(folder) + L"MonitorZelnor.exe";
    for (DWORD waited = 0; waited < EndWaitMs; waited += PollMs) {
        if (!mz::win::OpenSharedEvent(name, SYNCHRONIZE) && IsFree(program)) {
            return NoneRunning;
        }
        Sleep(PollMs);
    }
    return StillRunning;
}

int IsRunning(const std::wstring& folder) {
    return mz::win::OpenSharedEvent(mz::win::EndEventName(folder), SYNCHRONIZE) ? Running
                                                                                : NoneRunning;
}

int LetCopiesStart(const std::wstring& folder) {
    if (const KernelHandle done =
            mz::win::OpenSharedEvent(mz::win::DoneEventName(folder), EVENT_MODIFY_STATE)) {
        SetEvent(done.Get());
    }
    return NoneRunning;
}

int StartAgain(const std::wstring& folder, const std::wstring& handleText) {
    KernelHandle done(reinterpret_cast<HANDLE>(
        static_cast<std::uintptr_t>(std::wcstoull(handleText.c_str(), nullptr, 10))));
    if (!done) {
        done = mz::win::CreateSharedEvent(mz::win::DoneEventName(folder));
    }
    // Done, or taking too long: either way the program in the folder runs again.
    WaitForSingleObject(done.Get(), RestartWaitMs);
    const std::wstring directory = WithSeparator(folder);
    std::wstring program = directory + L"MonitorZelnor.exe";
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return NoneRunning; // removed
    }
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.c_str(), &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return NoneRunning;
}

int RemoveAfter(const std::wstring& pidText, const std::wstring& file) {
    const auto pid = static_cast<DWORD>(std::wcstoul(pidText.c_str(), nullptr, 10));
    if (const KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid)); process) {
        WaitForSingleObject(process.Get(), RemoveWaitMs);
    }
    // The file may be held a moment longer than its process lives.
    for (DWORD waited = 0; !DeleteFileW(file.c_str()) && waited < RemoveWaitMs; waited += PollMs) {
        if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
            break;
        }
        Sleep(PollMs);
    }
    const std::size_t separator = file.find_last_of(L"\\/");
    if (separator != std::wstring::npos) {
        RemoveDirectoryW(file.substr(0, separator).c_str());
    }
    return NoneRunning;
}

} // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPWSTR /*commandLine*/,
                    int /*showCommand*/) {
    const std::vector<std::wstring> arguments = Arguments();
    if (arguments.size() == 3 && arguments[1] == L"running") {
        return IsRunning(arguments[2]);
    }
    if (arguments.size() == 3 && arguments[1] == L"end") {
        return EndCopies(arguments[2]);
    }
    if (arguments.size() == 3 && arguments[1] == L"done") {
        return LetCopiesStart(arguments[2]);
    }
    if (arguments.size() == 4 && arguments[1] == L"restart") {
        return StartAgain(arguments[2], arguments[3]);
    }
    if (arguments.size() == 4 && arguments[1] == L"remove-after") {
        return RemoveAfter(arguments[2], arguments[3]);
    }
    return Usage;
}

// The installers' signals: one name per folder however it is spelt, and the helper's answers
// to the installers (running, end, done) with a stand-in for the running program.
#include "InstallerSignals.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace mz::win {
namespace {

struct Spelling {
    const wchar_t* folder;
    bool sameAsTervo;
};

TEST(FolderKey, IsOneForEverySpellingOfAFolder) {
    const std::wstring tervo = FolderKey(L"C:\\Tervo");
    const Spelling spellings[] = {
        {L"C:\\Tervo\\", true},          {L"c:\\TERVO", true},       {L"C:\\Tervo\\.", true},
        {L"C:\\Outra\\..\\Tervo", true}, {L"C:/Tervo/", true},       {L"C:\\Tervo2", false},
        {L"D:\\Tervo", false},           {L"C:\\Tervo\\Sub", false},
    };
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(std::string(s.folder, s.folder + std::wcslen(s.folder)));
        EXPECT_EQ(FolderKey(s.folder) == tervo, s.sameAsTervo);
    }
    EXPECT_EQ(tervo.size(), 16U);
    EXPECT_EQ(EndEventName(L"C:\\Tervo"), L"Global\\MonitorZelnor.End." + tervo);
    EXPECT_EQ(DoneEventName(L"c:\\tervo\\"), L"Global\\MonitorZelnor.Done." + tervo);
}

TEST(SharedEvent, OneMadeBeforeIsNotTakenForOurOwn) {
    const std::wstring name = L"Global\\MonitorZelnor.Test.Squatted";
    const KernelHandle first = CreateNewSharedEvent(name);
    ASSERT_TRUE(first);
    EXPECT_FALSE(CreateNewSharedEvent(name)) << "someone made it before";
    EXPECT_TRUE(CreateSharedEvent(name)) << "opened, for those who only signal it";
}

// Runs the helper beside this test program; its exit code.
DWORD Helper(const std::wstring& arguments) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring helper(self);
    helper = helper.substr(0, helper.find_last_of(L'\\') + 1) + L"MonitorZelnorHelper.exe";
    std::wstring commandLine = L"\"" + helper + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(helper.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "the helper did not start";
        return 255;
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 255;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// A folder no real copy runs from.
const std::wstring Folder = L"C:\\MonitorZelnor-signals-test";

TEST(Helper, TellsWhetherACopyRunsAndEndsIt) {
    EXPECT_EQ(Helper(L"running \"" + Folder + L"\""), 0U);
    EXPECT_EQ(Helper(L"end \"" + Folder + L"\""), 0U) << "nothing to end";

    // The running copy: it holds its event and lets go of it when it is signalled, as the
    // program does when it ends.
    KernelHandle end = CreateSharedEvent(EndEventName(Folder));
    ASSERT_TRUE(end);
    // The MSI names the folder so: "[INSTALLDIR]." (a backslash would escape the quote).
    EXPECT_EQ(Helper(L"running \"" + Folder + L"\\.\""), 1U);
    std::thread copy([&] {
        WaitForSingleObject(end.Get(), 60000);
        end.Reset();
    });
    EXPECT_EQ(Helper(L"end \"" + Folder + L"\""), 0U);
    copy.join();
    EXPECT_EQ(Helper(L"running \"" + Folder + L"\""), 0U);
}

TEST(Helper, DoneReachesTheWaitersOfTheFolder) {
    const KernelHandle done = CreateSharedEvent(DoneEventName(Folder));
    ASSERT_TRUE(done);
    EXPECT_EQ(WaitForSingleObject(done.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Helper(L"done \"" + Folder + L"\""), 0U);
    EXPECT_EQ(WaitForSingleObject(done.Get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(Helper(L"something"), 2U);
}

} // namespace
} // namespace mz::win

// The Windows half of the platform layer's files: the system's own sharing rules and error
// codes, Windows-1252 names through the ANSI functions.
#include "FilesFixture.h"
#include "TestWindows.h"

#include <gtest/gtest.h>
#include <windows.h>
#undef CreateDirectory
#undef DeleteFile

namespace mz::platform {
namespace {

using Mode = OpenMode;
using test::FailureCode;
using WinFiles = test::FilesFixture;

// The code Open reports when another handle's sharing rules refuse the access.
constexpr int SharingViolation = 32;

// The rules hold against every program, not only against this layer: here a handle opened
// straight through the system that shares nothing.
TEST_F(WinFiles, ForeignHandleThatSharesNothingKeepsEveryModeOut) {
    mz::test::WriteBytes(path, "x");
    // Share mode 0 refuses every other open, for reading or writing, for as long as this handle
    // lives.
    const HANDLE foreign = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(foreign, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenFailure(path, Mode::ReadDenyWrite), SharingViolation);
    EXPECT_EQ(OpenFailure(path, Mode::AppendDenyWrite), SharingViolation);
    ::CloseHandle(foreign);
    // Once the foreign handle is closed, the same read open succeeds, so the refusals above came
    // from its sharing and not from the file.
    EXPECT_EQ(OpenFailure(path, Mode::ReadDenyWrite), 0);
}

TEST_F(WinFiles, ReportsTheCodesWindowsGives) {
    mz::test::WriteBytes(path, "x");
    const std::string missing = dir.File("missing.txt");
    EXPECT_EQ(OpenFailure(missing, Mode::ReadDenyWrite), 2);
    EXPECT_EQ(OpenFailure(missing, Mode::AppendDenyWrite), 2);
    // Here a missing parent directory reports 3, where the tests that use '/' paths expect 2; a
    // missing file in an existing directory gives 2 in both.
    EXPECT_EQ(OpenFailure(dir.File("no\\dir.txt"), Mode::CreateExclusive), 3);
    EXPECT_EQ(OpenFailure(path + "\\below.txt", Mode::CreateExclusive), 3);
    EXPECT_EQ(OpenFailure(dir.Root().string(), Mode::ReadDenyWrite), 5);
    EXPECT_EQ(OpenFailure(dir.Root().string(), Mode::CreateExclusive), 5);
    EXPECT_EQ(FailureCode([&] { fs.CreateDirectory(dir.Root().string()); }), 183);
    EXPECT_EQ(FailureCode([&] { ReadWholeFile(fs, missing, 100); }), 2);
    // path holds one byte, so a limit of 0 is exceeded and the read fails with 223; with the
    // missing file above, the open fails first, with 2.
    EXPECT_EQ(FailureCode([&] { ReadWholeFile(fs, path, 0); }), 223);
}

TEST_F(WinFiles, DevicesAreNoFiles) {
    // NUL names a device: both read and create opens are refused with 5, and FileExists reports it
    // absent.
    EXPECT_EQ(OpenFailure("NUL", Mode::ReadDenyWrite), 5);
    EXPECT_EQ(OpenFailure("NUL", Mode::CreateDenyWrite), 5);
    EXPECT_FALSE(fs.FileExists("NUL"));
}

TEST_F(WinFiles, LinksAreRefusedUnlessFollowed) {
    if (mz::test::RunningUnderWine()) {
        GTEST_SKIP() << "Wine's symbolic links are Unix links, not reparse points";
    }
    mz::test::WriteBytes(path, "target");
    const std::string link = dir.File("link.txt");
    // The flag lets accounts without the link privilege create the link where the system allows
    // it; when creation still fails, the test is skipped rather than failed.
    if (!::CreateSymbolicLinkA(link.c_str(), path.c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "this account may not create symbolic links";
    }
    // Open refuses the link itself with 5 in both modes, and the create attempt leaves the
    // target's bytes untouched, while ReadWholeFile follows the link to the target.
    EXPECT_EQ(OpenFailure(link, Mode::ReadDenyWrite), 5);
    EXPECT_EQ(OpenFailure(link, Mode::CreateExclusive), 5);
    EXPECT_EQ(mz::test::ReadBytes(path), "target");
    EXPECT_EQ(ReadWholeFile(fs, link, 100), "target");
}

TEST_F(WinFiles, FailureCarriesTheSystemText) {
    try {
        ReadWholeFile(fs, dir.File("missing.txt"), 100);
        FAIL() << "missing file read";
    } catch (const SystemError& e) {
        EXPECT_EQ(e.Error().text, ErrorText(2));
        EXPECT_STREQ(e.what(), ErrorText(2).c_str());
    }
}

TEST_F(WinFiles, ReplacingAFileInUseLeavesBothFiles) {
    const std::string fresh = dir.File("file.txt.new");
    mz::test::WriteBytes(path, "old");
    mz::test::WriteBytes(fresh, "new");
    {
        const File reader = fs.Open(path, Mode::ReadDenyWrite);
        // While this reader holds path open, the replace fails with some nonzero code; the block
        // ends the reader before the files are read back.
        EXPECT_NE(FailureCode([&] { fs.ReplaceFileAtomically(fresh, path); }), 0);
    }
    // A refused replace leaves each file with its own bytes, so neither the old nor the new
    // contents are lost.
    EXPECT_EQ(mz::test::ReadBytes(path), "old");
    EXPECT_EQ(mz::test::ReadBytes(fresh), "new");
}

// The program's names are Windows-1252 bytes, handed to the ANSI functions as they are.
TEST_F(WinFiles, Windows1252NamesAreTheFilesNames) {
    const std::string name = dir.Path() + "configura\xE7\xE3o.txt";
    File(fs.Open(name, Mode::CreateExclusive)).Write("ok");
    // The wide lookup names the letters U+00E7 and U+00E3 directly, so finding the file shows that
    // the bytes E7 and E3 were taken as those letters.
    const std::wstring wide = dir.Root().wstring() + L"\\configura\u00e7\u00e3o.txt";
    EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(fs, name, 100), "ok");
}

} // namespace
} // namespace mz::platform

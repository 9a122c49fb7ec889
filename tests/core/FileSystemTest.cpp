/*
 * Tests the platform file layer where paths use '/' and errors come from the C library. Failures
 * still carry Windows-style codes, and a SystemError's text is the strerror text of the matching
 * errno, except the sharing case, which keeps its fixed Windows sentence. Names given as
 * Windows-1252 bytes are stored as UTF-8 on disk and still open by their Windows-1252 form. The
 * FilesFixture supplies fs, a temporary dir and a path inside it, and FailureCode or OpenFailure
 * turn a thrown SystemError into its code, or 0 when nothing throws.
 */
#include "mz/platform/FileSystem.h"

#include "FilesFixture.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace mz::platform {
namespace {

using Mode = OpenMode;
using test::FailureCode;
using FileSystemTest = test::FilesFixture;

TEST_F(FileSystemTest, SharingViolationCarriesTheWindowsText) {
    // holder stays open for the whole test, so the second CreateExclusive open of the same path is
    // refused.
    File holder = fs.Open(path, Mode::CreateExclusive);
    try {
        fs.Open(path, Mode::CreateExclusive);
        FAIL() << "second writer admitted";
    } catch (const SystemError& e) {
        EXPECT_EQ(e.Error().text,
                  "The process cannot access the file because it is being used by another "
                  "process");
        EXPECT_EQ(ErrorText(32), e.Error().text);
    }
}

TEST_F(FileSystemTest, MapsErrorsToWindowsCodes) {
    mz::test::WriteBytes(path, "x");
    const std::string missing = dir.File("missing.txt");
    EXPECT_EQ(OpenFailure(missing, Mode::ReadDenyWrite), 2);
    EXPECT_EQ(OpenFailure(missing, Mode::AppendDenyWrite), 2);
    EXPECT_EQ(OpenFailure(dir.File("no/dir.txt"), Mode::CreateExclusive), 2);
    // path was just written as a regular file, so a name below it fails with 3, while a parent
    // that does not exist at all gives 2 above.
    EXPECT_EQ(OpenFailure(path + "/below.txt", Mode::CreateExclusive), 3);
    EXPECT_EQ(OpenFailure(dir.Root().string(), Mode::ReadDenyWrite), 5);
    EXPECT_EQ(OpenFailure(dir.Root().string(), Mode::CreateExclusive), 5);
    EXPECT_EQ(FailureCode([&] { fs.CreateDirectory(dir.Root().string()); }), 183);
    EXPECT_EQ(FailureCode([&] { ReadWholeFile(fs, missing, MaxSettingsFileBytes); }), 2);
}

TEST_F(FileSystemTest, ErrorTextIsTheSystemText) {
    try {
        ReadWholeFile(fs, dir.File("missing.txt"), MaxSettingsFileBytes);
        FAIL() << "missing file read";
    } catch (const SystemError& e) {
        EXPECT_EQ(e.Error().text, std::strerror(ENOENT));
        EXPECT_STREQ(e.what(), std::strerror(ENOENT));
    }
    EXPECT_EQ(ErrorText(2), std::strerror(ENOENT));
    EXPECT_EQ(ErrorText(5), std::strerror(EACCES));
    EXPECT_EQ(ErrorText(112), std::strerror(ENOSPC));
    // With 0x20000000 set over EIO, ErrorText still gives EIO's strerror text.
    EXPECT_EQ(ErrorText(0x20000000 | EIO), std::strerror(EIO)); // no Windows counterpart
}

TEST_F(FileSystemTest, Windows1252NamesBecomeUtf8OnDisk) {
    const std::string name = dir.File("configura\xE7\xE3o.txt");
    File(fs.Open(name, Mode::CreateExclusive)).Write("ok");
    // Each of the two Windows-1252 bytes becomes a two-byte UTF-8 sequence in the stored name, and
    // the read below still finds the file by the original bytes.
    EXPECT_TRUE(std::filesystem::exists(dir.Root() / "configura\xC3\xA7\xC3\xA3o.txt"));
    EXPECT_EQ(ReadWholeFile(fs, name, MaxSettingsFileBytes), "ok");
}

} // namespace
} // namespace mz::platform

// What every half of the platform layer's files promises alike: the sharing of the open modes
// (Windows' share modes; POSIX emulates them with locks), reading and writing, directories,
// and what a closed or moved file does. Each half's own codes, texts and names are tested
// beside it.
#include "FilesFixture.h"
#include "TestCases.h"

#include <gtest/gtest.h>

namespace mz::platform {
namespace {

using Mode = OpenMode;
using mz::test::PrintTo;
using test::FailureCode;
using Files = test::FilesFixture;

constexpr int SharingViolation = 32;
// ReadWrite keeps no sharing rule of its own: Windows still holds it to the other opener's share
// mode, POSIX locks leave it alone.
#ifdef _WIN32
constexpr int ReadWriteMeetsDenyWrite = SharingViolation;
#else
constexpr int ReadWriteMeetsDenyWrite = 0;
#endif

struct SharingCase {
    const char* title;
    Mode holder;
    Mode second;
    int expected; // 0: the second open is let in
};

class Sharing : public Files, public testing::WithParamInterface<SharingCase> {};

TEST_P(Sharing, FollowsTheShareModes) {
    const SharingCase& c = GetParam();
    mz::test::WriteBytes(path, "keep");
    {
        const File holder = fs.Open(path, c.holder);
        EXPECT_EQ(OpenFailure(path, c.second), c.expected);
    }
    // A refused create does not empty the file (a holder that creates has emptied it itself).
    const bool holderKeeps = c.holder != Mode::CreateExclusive && c.holder != Mode::CreateDenyWrite;
    if (c.expected != 0 && holderKeeps) {
        EXPECT_EQ(mz::test::ReadBytes(path), "keep");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sharing,
    testing::Values(
        SharingCase{"ExclusiveRefusesWriters", Mode::CreateExclusive, Mode::CreateExclusive, 32},
        SharingCase{"ExclusiveRefusesReaders", Mode::CreateExclusive, Mode::ReadDenyWrite, 32},
        SharingCase{"ExclusiveRefusesLinkReaders", Mode::CreateExclusive, Mode::ReadFollowLinks,
                    32},
        SharingCase{"DenyWriteRefusesWriters", Mode::CreateDenyWrite, Mode::AppendDenyWrite, 32},
        SharingCase{"WriterRefusesReadersThatDenyWrite", Mode::CreateDenyWrite, Mode::ReadDenyWrite,
                    32},
        SharingCase{"AppendRefusesWriters", Mode::AppendDenyWrite, Mode::CreateDenyWrite, 32},
        SharingCase{"AppendRefusesReaders", Mode::AppendDenyWrite, Mode::ReadDenyWrite, 32},
        SharingCase{"AppendRefusesExclusiveWriters", Mode::AppendDenyWrite, Mode::CreateExclusive,
                    32},
        SharingCase{"AppendRefusesAppenders", Mode::AppendDenyWrite, Mode::AppendDenyWrite, 32},
        SharingCase{"ReadersShare", Mode::ReadDenyWrite, Mode::ReadDenyWrite, 0},
        SharingCase{"ReadersShareWithLinkReaders", Mode::ReadDenyWrite, Mode::ReadFollowLinks, 0},
        SharingCase{"ReaderRefusesCreate", Mode::ReadDenyWrite, Mode::CreateExclusive, 32},
        SharingCase{"ReaderRefusesAppend", Mode::ReadDenyWrite, Mode::AppendDenyWrite, 32},
        SharingCase{"ReaderAndReadWrite", Mode::ReadDenyWrite, Mode::ReadWrite,
                    ReadWriteMeetsDenyWrite},
        SharingCase{"ReadWriteSharesWithReadWrite", Mode::ReadWrite, Mode::ReadWrite, 0},
        SharingCase{"ReadWriteAndReadersThatDenyWrite", Mode::ReadWrite, Mode::ReadDenyWrite,
                    ReadWriteMeetsDenyWrite}),
    mz::test::ByTitle);

TEST_F(Files, WritesAppendsTruncatesAndReadsBack) {
    File file = fs.Open(path, Mode::CreateExclusive);
    file.Write("line 1\r\n");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    File append = fs.Open(path, Mode::AppendDenyWrite);
    append.Write("line 2\r\n");
    append.Close();
    EXPECT_EQ(ReadWholeFile(fs, path, MaxSettingsFileBytes), "line 1\r\nline 2\r\n");
    File(fs.Open(path, Mode::CreateDenyWrite)).Write("new");
    EXPECT_EQ(mz::test::ReadBytes(path), "new");
    EXPECT_TRUE(fs.FileExists(path));
    EXPECT_FALSE(fs.DirectoryExists(path));
}

// Sizes around the reader's chunk, where a read that stops early or reads on past the end
// would show.
TEST_F(Files, ReadsWholeFilesOfEverySizeAroundItsChunk) {
    for (const std::size_t size : {0U, 1U, 16383U, 16384U, 16385U, 32768U, 40000U}) {
        std::string content(size, 'a');
        for (std::size_t i = 0; i < size; ++i) {
            content[i] = static_cast<char>('a' + i % 26);
        }
        mz::test::WriteBytes(path, content);
        EXPECT_EQ(ReadWholeFile(fs, path, MaxSettingsFileBytes), content) << size;
        EXPECT_EQ(ReadWholeFile(fs, path, size), content) << size;
        if (size > 0) {
            const int fileTooLarge = 223;
            EXPECT_EQ(FailureCode([&] { ReadWholeFile(fs, path, size - 1); }), fileTooLarge)
                << size;
        }
    }
}

TEST_F(Files, ClosingOrMovingAwayReleasesTheFile) {
    { const File holder = fs.Open(path, Mode::CreateExclusive); }
    File moved = fs.Open(path, Mode::CreateExclusive);
    File target = std::move(moved);
    EXPECT_FALSE(moved.IsOpen()); // NOLINT(bugprone-use-after-move): the moved-from state
    EXPECT_TRUE(target.IsOpen());
    EXPECT_EQ(OpenFailure(path, Mode::CreateExclusive), SharingViolation);
    target = File();
    EXPECT_EQ(OpenFailure(path, Mode::CreateExclusive), 0);
}

TEST_F(Files, CreatesAndFindsDirectoriesAndDeletesFiles) {
    const std::string sub = dir.File("LogZelnor");
    EXPECT_FALSE(fs.DirectoryExists(sub));
    fs.CreateDirectory(sub);
    EXPECT_TRUE(fs.DirectoryExists(sub));
    EXPECT_FALSE(fs.FileExists(sub));
    mz::test::WriteBytes(path, "x");
    EXPECT_TRUE(fs.DeleteFile(path));
    EXPECT_FALSE(fs.FileExists(path));
    EXPECT_FALSE(fs.DeleteFile(path));
    EXPECT_FALSE(fs.DeleteFile(sub));
}

TEST_F(Files, ReplacesAFileInOneStep) {
    const std::string fresh = dir.File("file.txt.new");
    mz::test::WriteBytes(fresh, "first");
    fs.ReplaceFileAtomically(fresh, path); // no file there yet
    mz::test::WriteBytes(fresh, "second");
    fs.ReplaceFileAtomically(fresh, path);
    EXPECT_EQ(mz::test::ReadBytes(path), "second");
    EXPECT_FALSE(fs.FileExists(fresh));
}

TEST_F(Files, AClosedFileRefusesUse) {
    File file;
    char buffer[4];
    EXPECT_EQ(FailureCode([&] { file.Write("x"); }), 6);
    EXPECT_EQ(FailureCode([&] { file.Read(buffer, sizeof buffer); }), 6);
    EXPECT_EQ(FailureCode([&] { file.Close(); }), 6);
}

} // namespace
} // namespace mz::platform

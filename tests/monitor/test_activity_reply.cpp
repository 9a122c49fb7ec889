// How the activity test reads, judges and removes the reply file.
#include "mz/Exception.h"
#include "test_activity_support.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace mz::test {
namespace {

using namespace std::string_literals;

// Three bytes the reader counts as ordinary text, so they take up part of the six characters in
// front of the status: Bom + "000OK" puts "OK" at the seventh byte, while Bom + "000197OK" puts
// "19" there.
const std::string Bom = "\xEF\xBB\xBF";

// The reply is good only when the seventh and eighth bytes of its first line are exactly "OK";
// case matters, and the number and code before them are never compared. A CR, LF or NUL ends that
// line, so "0001OK" and "00019\0OK" are too short to reach a status.
TEST_F(ActivityTest, JudgesTheStatusFieldOfTheFirstLine) {
    struct Case {
        const char* name;
        std::string reply;
        bool good;
    };
    const Case cases[] = {
        {"good", "000197OK", true},
        {"good with its line end", "000197OK\r\n", true},
        {"number and code not compared", "999912OK and more\r\nx", true},
        {"good ended by a lone LF", "000197OK\n", true},
        {"lower case", "000197ok", false},
        {"refused", "000197NO\r\n", false},
        {"short first line", "0001OK", false},
        {"OK alone", "OK", false},
        {"only a line end", "\r\n", false},
        {"OK on the second line", "000197\r\n000197OK\r\n", false},
        {"lone CR before the status", "000197\rOK", false},
        {"lone LF before the status", "\n000197OK", false},
        {"NUL ends the text", "00019\0OK"s, false},
        {"byte-order mark counts as text", Bom + "000OK", true},
        {"byte-order mark shifts the status", Bom + "000197OK", false},
        {"byte-order mark before a short line", Bom + "0001OK", false},
        {"huge single line", "000197OK" + std::string(4 << 20, 'x'), true},
    };
    // Each case stores 0 again and builds a fresh scenario, so every case sends the same first
    // request, "000197\r\n".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOnly(2, "0");
        Scenario scenario(dm);
        scenario.AnswerWith(c.reply);

        EXPECT_EQ(scenario.RunActivityTest(), c.good);

        EXPECT_EQ(scenario.window.status,
                  c.good ? "Ultimo arquivo de resposta: 08/03/2025 14:03:27" : "");
        EXPECT_FALSE(std::filesystem::exists(scenario.ReplyPath()));
        EXPECT_EQ(TryReadBytes(scenario.RequestPath()), "000197\r\n");
        if (!platform::ReadersSeePartialWrites ||
            c.reply.find_first_of("\r\n\0"s) != std::string::npos) {
            // Found and read at the first look, so no wait and no second reading. Where a
            // reader never sees a reply half written, a reply there is judged as it stands.
            EXPECT_EQ(scenario.sleeper.calls, 0);
            EXPECT_EQ(scenario.ReplyLooks(), 1);
            EXPECT_EQ(scenario.files.opens[scenario.ReplyPath()], 1);
        } else {
            // A first line without its end may still be growing: judged at the last look.
            EXPECT_EQ(scenario.sleeper.calls, 600);
            EXPECT_EQ(scenario.ReplyLooks(), 4);
        }
    }
}

// A service that writes its reply a few bytes at a time, without a lock: pieces[0] appears with
// the request, pieces[n] after the n-th look.
TEST_F(ActivityTest, WaitsForTheLineEndOfAReplyBeingWritten) {
    // Where a reader only ever sees a whole reply, the pieces could never show up half written.
    if (!platform::ReadersSeePartialWrites) {
        GTEST_SKIP() << "a writer here holds its file until the reply is whole";
    }
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool good;
        int sleeps;
    };
    const Case cases[] = {
        {"line end at the first look", {"0001", "97OK\r\n"}, true, 0},
        {"line end at the third look", {"0001", "97", "OK", "\r\n"}, true, 400},
        {"line end at the last look", {"0", "001", "97", "OK", "\r\n"}, true, 600},
        {"refused once written", {"00", "0197", "NO\n"}, false, 200},
        {"no line end by the last look", {"0001", "97", "OK"}, true, 600},
        {"short line by the last look", {"0001", "OK"}, false, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOnly(2, "0");
        Scenario scenario(dm);
        // Only the first piece is there when the test first looks for the reply.
        scenario.AnswerWith(c.pieces.front());
        // After look n, piece n is appended, so the reply grows between looks. With no line end by
        // the last look, the line is judged as it stands: "000197OK" passes, while "0001OK" is too
        // short.
        scenario.files.afterLook = [&](const std::string& path, int look) {
            if (path == scenario.ReplyPath() && look < static_cast<int>(c.pieces.size())) {
                std::ofstream(path, std::ios::binary | std::ios::app) << c.pieces[look];
            }
        };

        EXPECT_EQ(scenario.RunActivityTest(), c.good);

        EXPECT_EQ(scenario.sleeper.calls, c.sleeps);
        EXPECT_FALSE(std::filesystem::exists(scenario.ReplyPath()));
    }
}

// A reply that is there before the request is removed before the request is written. No new reply
// then arrives, so the test waits through every look (600) and fails.
TEST_F(ActivityTest, ALateReplyFromAnEarlierTestAnswersNothing) {
    StoreOnly(2, "0");
    Scenario scenario(dm);
    WriteBytes(scenario.ReplyPath(), "000197OK\r\n");

    EXPECT_FALSE(scenario.RunActivityTest());

    EXPECT_EQ(scenario.sleeper.calls, 600);
    EXPECT_FALSE(std::filesystem::exists(scenario.ReplyPath()));
    EXPECT_EQ(TryReadBytes(scenario.RequestPath()), "000197\r\n");
    EXPECT_EQ(scenario.window.status, "");
}

// At exactly midnight the status shows only the date, even with 999 milliseconds.
TEST_F(ActivityTest, ShowsTheLocalTimeOfAGoodReply) {
    struct Case {
        LocalDateTime now;
        const char* status;
    };
    const Case cases[] = {
        {{2025, 3, 8, 14, 3, 27, 0}, "Ultimo arquivo de resposta: 08/03/2025 14:03:27"},
        {{2025, 12, 31, 0, 0, 0, 999}, "Ultimo arquivo de resposta: 31/12/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        StoreOnly(2, "0");
        Scenario scenario(dm);
        scenario.clock.now = c.now;
        // This value shows that a good reply replaces whatever status was there before.
        scenario.window.status = "earlier";
        scenario.AnswerWith("000197OK\r\n");

        EXPECT_TRUE(scenario.RunActivityTest());
        EXPECT_EQ(scenario.window.status, c.status);
    }
}

// Holds a file the way a writer that is not finished does: open, locked exclusively (on
// Windows, shared with nobody).
class HeldFile {
public:
#ifdef _WIN32
    // A share mode of 0 makes any other open fail while the handle is held. OPEN_ALWAYS keeps the
    // reply's content, so the later read still finds it unchanged.
    explicit HeldFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (handle_ == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot hold " + path);
        }
    }
    ~HeldFile() {
        CloseHandle(handle_);
    }
#else
    // Without O_TRUNC the content is kept. flock is advisory: it only stops a reader that asks for
    // a lock itself.
    explicit HeldFile(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
            throw std::runtime_error("cannot hold " + path);
        }
    }
    ~HeldFile() {
        ::close(fd_);
    }
#endif
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
#ifdef _WIN32
    HANDLE handle_;
#else
    int fd_;
#endif
};

// A reply with no first line to judge, or one that cannot be opened, raises an error and is left
// in place rather than removed.
TEST_F(ActivityTest, KeepsAReplyThatCannotBeRead) {
    struct Case {
        const char* name;
        std::string reply;
        bool held;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"NUL first",
         "\0"
         "000197OK"s,
         false},
        {"held by its writer", "000197OK", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOnly(2, "0");
        Scenario scenario(dm);
        std::optional<HeldFile> hold;
        // The hold is taken inside the callback passed to AnswerWith, only for the held case.
        scenario.AnswerWith(c.reply, [&] {
            if (c.held) {
                hold.emplace(scenario.ReplyPath());
            }
        });

        try {
            scenario.RunActivityTest();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            if (c.held) {
                // The operating system's text follows; its wording is the platform's.
                const std::string start =
                    fmt::format("Cannot open file \"{}\". ", scenario.ReplyPath());
                EXPECT_EQ(error.Message().substr(0, start.size()), start);
                EXPECT_GT(error.Message().size(), start.size());
            } else {
                // Both an empty reply and one that starts with NUL have no first line, so reading
                // it fails with this index error.
                EXPECT_EQ(error.Message(), "List index out of bounds (0)");
            }
        }

        hold.reset(); // a held file cannot even be read on Windows
        // The failed test leaves the reply exactly as it was written.
        EXPECT_EQ(TryReadBytes(scenario.ReplyPath()), c.reply);
        EXPECT_EQ(scenario.window.status, "");
    }
}

// With the reply directory set to the send directory, the request file itself is found as the
// reply. It has a line end, so it is judged at the first look with no wait. It has no "OK", so it
// fails and is removed, yet the number has already been advanced to 1.
TEST_F(ActivityTest, TakesItsOwnRequestForTheReplyWhenBothDirectoriesAreOne) {
    StoreOnly(2, "0");
    Scenario scenario(dm);
    Settings settings = scenario.DefaultSettings();
    settings.resposta = scenario.sendDir;
    scenario.WriteSettings(settings);

    EXPECT_FALSE(scenario.RunActivityTest());

    EXPECT_FALSE(std::filesystem::exists(scenario.RequestPath()));
    EXPECT_EQ(scenario.sleeper.calls, 0);
    EXPECT_EQ(Stored(2), "1");
}

} // namespace
} // namespace mz::test

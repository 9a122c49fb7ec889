// The simulated Zelnor service that the activity tests and benchmarks talk to.
#include "TestFiles.h"
#include "test_zelnor_sim_process.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

namespace mz::test {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test a fresh temporary root holding a request directory and a reply
// directory, and points the simulated service at them.
class ZelnorSimTest : public ::testing::Test {
protected:
    // The directories can be made here because root_, send and reply are already initialised
    // before the constructor body runs.
    ZelnorSimTest() {
        fs::create_directory(send);
        fs::create_directory(reply);
    }

    // Builds the command line shared by the tests; callers append flags such as --once.
    std::vector<std::string> Arguments(const char* mode) const {
        return {"--send", send.string(), "--reply", reply.string(), "--mode", mode};
    }

    TempDir root_;
    // Declared after root_ so that root_ is already constructed when these initialisers call
    // Root().
    fs::path send = root_.Root() / "env";
    fs::path reply = root_.Root() / "rec";
};

TEST_F(ZelnorSimTest, AnswersAsItsModeSays) {
    struct Case {
        const char* mode;
        std::optional<std::string> reply;
        const char* answerLine;
    };
    // Each mode sets the reply. Good appends OK and bad appends NO, so "000197\r\n" becomes
    // "000197OK\r\n" or "000197NO\r\n". Empty writes an empty file and none writes no file. The
    // answer line repeats the name, the mode and the reply without its line end.
    const Case cases[] = {
        {"good", "000197OK\r\n", "answer req.txt good 000197OK"},
        {"bad", "000197NO\r\n", "answer req.txt bad 000197NO"},
        {"empty", "", "answer req.txt empty"},
        {"none", std::nullopt, "answer req.txt none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Removed first so that each case starts with an empty reply directory, which the last
        // check counts.
        fs::remove(reply / "req.txt");
        WriteBytes(send / "req.txt", "000197\r\n");
        std::vector<std::string> arguments = Arguments(c.mode);
        // With --once the service is expected to exit on its own after one answer, and Wait checks
        // that it exits with 0.
        arguments.emplace_back("--once");
        ZelnorSimProcess service(arguments);

        EXPECT_TRUE(service.LineStartingWith("watching"));
        EXPECT_EQ(service.NextLine(), "request req.txt 000197");
        EXPECT_EQ(service.NextLine(), c.answerLine);
        EXPECT_EQ(service.Wait(), 0);
        EXPECT_EQ(TryReadBytes(reply / "req.txt"), c.reply);
        EXPECT_EQ(TryReadBytes(send / "req.txt"), "000197\r\n"); // the request stays
        // Expects one reply file when a reply is written and none otherwise, so any leftover
        // temporary file raises the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(reply), fs::directory_iterator()),
                  c.reply ? 1 : 0); // no temporary file left behind
    }
}

TEST_F(ZelnorSimTest, AnswersARequestAgainOnlyWhenItIsRewritten) {
    ZelnorSimProcess service(Arguments("good"));
    ASSERT_TRUE(service.LineStartingWith("watching"));
    WriteBytes(send / "a.txt", "000197\r\n");
    ASSERT_TRUE(service.LineStartingWith("answer a.txt"));
    // Removing the reply lets the later check show whether a.txt was answered a second time.
    fs::remove(reply / "a.txt");

    // Answering another request takes a later look at the directory, which must pass a.txt by.
    WriteBytes(send / "b.txt", "000297\r\n");
    // Once b.txt is answered, the service has looked at the directory again. The missing a.txt
    // reply then shows that the unchanged request was passed by.
    EXPECT_EQ(service.LineStartingWith("answer"), "answer b.txt good 000297OK");
    EXPECT_FALSE(fs::exists(reply / "a.txt"));

    // Rewriting with new contents makes a.txt count as a new request.
    WriteBytes(send / "a.txt", "000397\r\n");
    EXPECT_EQ(service.LineStartingWith("answer"), "answer a.txt good 000397OK");
    EXPECT_EQ(TryReadBytes(reply / "a.txt"), "000397OK\r\n");
}

TEST_F(ZelnorSimTest, StopsCleanlyWhenAsked) {
    ZelnorSimProcess service(Arguments("none"));
    ASSERT_TRUE(service.LineStartingWith("watching"));

    service.Stop();

    EXPECT_EQ(service.NextLine(), "stopped");
    EXPECT_EQ(service.Wait(), 0);
}

#ifndef _WIN32
TEST_F(ZelnorSimTest, StopsCleanlyOnASignal) {
    // Both signals must lead to the same "stopped" line and exit code 0.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ZelnorSimProcess service(Arguments("none"));
        ASSERT_TRUE(service.LineStartingWith("watching"));

        service.Signal(signal);

        EXPECT_EQ(service.NextLine(), "stopped");
        EXPECT_EQ(service.Wait(), 0);
    }
}
#endif

TEST_F(ZelnorSimTest, ExplainsItsCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* firstLine;
    };
    // The expected exit codes are 0 for help, 2 for incomplete or unknown arguments, and 1 when
    // the directories cannot be used.
    const Case cases[] = {
        {{"--help"}, 0, "usage: zelnor_sim"},
        {{"--send", "x"}, 2, ""},
        {{"--send", "x", "--reply", "y", "--mode", "loud"}, 2, ""},
        {{"--send", "/nonexistent/x", "--reply", "/nonexistent/y"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        ZelnorSimProcess service(c.arguments);
        const std::optional<std::string> line = service.NextLine();
        // value_or("") treats no output as an empty line. Only the first firstLine-length
        // characters are compared, so an empty expectation matches any output.
        EXPECT_EQ(line.value_or("").substr(0, std::string(c.firstLine).size()), c.firstLine);
        EXPECT_EQ(service.Wait(), c.exitCode);
    }
}

} // namespace
} // namespace mz::test

// The file for Prometheus' textfile collectors: its text, when it is written, and what a folder
// that cannot be written costs.
#include "TestCases.h"
#include "TestClock.h"
#include "TestFiles.h"
#include "TestRegional.h"
#include "mz/IniFile.h"
#include "mz/monitor/MetricsFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#endif

namespace mz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The expected text for the state set below. The test counts follow in the order good, no_reply,
// bad_reply, error, and milliseconds become seconds with three decimals, so 1741453407005 shows as
// 1741453407.005 and 6042 as 6.042.
const std::string FullText =
    R"(# HELP monitor_zelnor_info The monitor's version and the branch code it tests.
# TYPE monitor_zelnor_info gauge
monitor_zelnor_info{version="2.3.0.4",branch="26"} 1
# HELP monitor_zelnor_up 1 while the monitor runs, 0 after a clean end.
# TYPE monitor_zelnor_up gauge
monitor_zelnor_up 1
# HELP monitor_zelnor_interval_seconds The interval between activity tests.
# TYPE monitor_zelnor_interval_seconds gauge
monitor_zelnor_interval_seconds 600
# HELP monitor_zelnor_tests_total Activity tests since the monitor started, by outcome.
# TYPE monitor_zelnor_tests_total counter
monitor_zelnor_tests_total{outcome="good"} 3
monitor_zelnor_tests_total{outcome="no_reply"} 2
monitor_zelnor_tests_total{outcome="bad_reply"} 1
monitor_zelnor_tests_total{outcome="error"} 4
# HELP monitor_zelnor_last_test_timestamp_seconds When the last activity test ended, in Unix time.
# TYPE monitor_zelnor_last_test_timestamp_seconds gauge
monitor_zelnor_last_test_timestamp_seconds 1741453407.005
# HELP monitor_zelnor_last_success_timestamp_seconds When the last good activity test ended, in Unix time.
# TYPE monitor_zelnor_last_success_timestamp_seconds gauge
monitor_zelnor_last_success_timestamp_seconds 1741453107.250
# HELP monitor_zelnor_last_test_duration_seconds How long the last activity test took.
# TYPE monitor_zelnor_last_test_duration_seconds gauge
monitor_zelnor_last_test_duration_seconds 6.042
# HELP monitor_zelnor_error_box_open 1 while an error box waits for OK.
# TYPE monitor_zelnor_error_box_open gauge
monitor_zelnor_error_box_open 1
)";

TEST(MetricsText, GivesEveryMetricWithHelpAndType) {
    MonitorMetrics m;
    m.version = "2.3.0.4";
    m.branch = 26;
    m.intervalSeconds = 600;
    // Counts by outcome, in the order the file lists them: 3 good, 2 no reply, 1 bad reply, 4
    // errors.
    m.tests = {3, 2, 1, 4};
    m.lastTestMs = 1741453407005;
    m.lastSuccessMs = 1741453107250;
    m.lastTestDurationMs = 6042;
    m.errorBoxOpen = true;
    EXPECT_EQ(MetricsText(m), FullText);
}

// A default state has no times, so the three time lines and their help and type lines are left
// out, while every outcome count still shows as 0.
TEST(MetricsText, LeavesOutTimesNotYetKnownAndEndsLinesWithLfOnly) {
    MonitorMetrics m;
    m.version = "2.3.0.4";
    m.up = false;
    const std::string text = MetricsText(m);
    EXPECT_NE(text.find("\nmonitor_zelnor_up 0\n"), std::string::npos);
    EXPECT_NE(text.find("monitor_zelnor_tests_total{outcome=\"error\"} 0\n"), std::string::npos);
    EXPECT_EQ(text.find("timestamp"), std::string::npos);
    EXPECT_EQ(text.find("duration"), std::string::npos);
    // Lines end with a bare newline on every platform, the last line included.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// The real file system; the metrics folder's files can be made to fail at one step.
class MetricsFiles : public platform::FileSystem {
public:
    // Which step of writing the metrics file throws; the other steps go to the real file system.
    enum class Fail { Nothing, Open, Write, Replace };

    platform::File Open(const std::string& path, platform::OpenMode mode) const override {
        // Only the temporary metrics files fail, such as monitor_zelnor.prom.tmp or
        // monitor_zelnor.prom.1.tmp, so the ini and the month log still open.
        if (fail == Fail::Open && path.find(".prom.") != std::string::npos &&
            path.ends_with(".tmp")) {
            throw platform::SystemError({5, "Permission denied"});
        }
        return FileSystem::Open(path, mode);
    }
    std::size_t WriteSome(platform::File::Handle handle, const char* data,
                          std::size_t size) const override {
        // Only a chunk starting with the metrics text's first line fails, so writes to the ini and
        // the log go through.
        if (fail == Fail::Write && std::string_view(data, size).starts_with("# HELP")) {
            throw platform::SystemError({112, "No space left on device"});
        }
        return FileSystem::WriteSome(handle, data, size);
    }
    void ReplaceFileAtomically(const std::string& from, const std::string& to) const override {
        // Counted before any refusal, so refused attempts are included.
        ++replaces;
        // Fail::Replace refuses every time. Otherwise, replaceRefusals refusals come first, one
        // per attempt, and the replaces after them succeed.
        if (fail == Fail::Replace || replaceRefusals > 0) {
            --replaceRefusals;
            throw platform::SystemError({5, "Permission denied"});
        }
        FileSystem::ReplaceFileAtomically(from, to);
    }
    Fail fail = Fail::Nothing;
    // The next replaces refused, as Windows refuses while a reader holds the file.
    mutable int replaceRefusals = 0;
    // Mutable because the overrides are const.
    mutable int replaces = 0;
};

// A program directory that is also the working directory (the month log's place), with a
// folder for the metrics beside.
class MetricsBench : public testing::Test {
protected:
    // Writes the prometheus key into the program directory's ini; an empty value leaves the key
    // present but blank.
    void SetKey(const std::string& value) const {
        TIniFile(dir.Path() + "monitor_zelnor.ini", files, sleeper)
            .WriteString("MONITOR", "prometheus", value);
    }
    fs::path PromPath() const { return folder.Root() / "monitor_zelnor.prom"; }
    std::optional<std::string> Prom() const { return TryReadBytes(PromPath()); }
    std::vector<std::string> LogLines() const {
        return MonthLogMessages(dir.Root(), clock.now.month);
    }
    // Names come in directory order, so tests with more than one entry sort them before comparing.
    std::vector<fs::path> FolderEntries() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder.Root())) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    TempDir dir;
    TempDir folder;
    // Makes dir the working directory, where the month log is written, for the life of the test.
    WorkingDirectory cwd{dir.Root()};
    FixedClock clock;
    InstantSleeper sleeper;
    MetricsFiles files;
    RegionalSettings regional = BrazilianRegional();
    Services services{files, clock, sleeper, regional};
    std::vector<std::string> failures; // told to the system's log
    // Declared last so the file system, clock and services it is given already exist; the callback
    // collects each failure told to the system's log.
    MetricsFile metrics{dir.Path(), "2.3.0.4", services,
                        [this](const std::string& text) { failures.push_back(text); }};
};

// Without a prometheus key, or with an empty one, no write touches the folder or logs anything;
// the ini gains only the blank key SetKey wrote.
TEST_F(MetricsBench, WritesNothingWithoutTheKey) {
    dir.WriteFile("monitor_zelnor.ini", "[MONITOR]\r\nintervalo=5\r\n");
    metrics.Started();
    SetKey("");
    { MetricsFile::RunningTest(metrics).Done(ActivityOutcome::Kind::Good); }
    metrics.Ended();
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "monitor_zelnor.ini"),
              "[MONITOR]\r\nintervalo=5\r\nprometheus=\r\n");
}

struct KeyCase {
    const char* title;
    bool trailingSeparator;
};
using test::PrintTo;

class MetricsKey : public MetricsBench, public testing::WithParamInterface<KeyCase> {};

// The branch comes from sistema_tervo.ini, where hex 0x1A shows as 26, and an intervalo of 45
// shows as 1800 seconds, the 30-minute cap the window also applies.
TEST_P(MetricsKey, WritesTheStateAtStartWithTheSettingsOfTheMoment) {
    dir.WriteFile("monitor_zelnor.ini", "[MONITOR]\r\nintervalo=45\r\n");
    dir.WriteFile("sistema_tervo.ini", "[FilialMatriz]\r\nCodLogica=0x1A\r\n");
    SetKey(GetParam().trailingSeparator ? folder.Path() : folder.Root().string());
    metrics.Started();
    const std::string text = Prom().value_or("");
    EXPECT_NE(text.find("monitor_zelnor_info{version=\"2.3.0.4\",branch=\"26\"} 1\n"),
              std::string::npos);
    EXPECT_NE(text.find("monitor_zelnor_up 1\n"), std::string::npos);
    EXPECT_NE(text.find("monitor_zelnor_interval_seconds 1800\n"), std::string::npos);
    // Only the final file is left; the temporary one used for the write is gone.
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"monitor_zelnor.prom"});
    EXPECT_TRUE(LogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Metrics, MetricsKey,
                         testing::Values(KeyCase{"FolderWithSeparator", true},
                                         KeyCase{"FolderWithoutSeparator", false}),
                         ByTitle);

// The steady clock times each test and the utc clock stamps its end; the fixed clock's utc plus
// 2500 ms gives good.
TEST_F(MetricsBench, CountsTestsAndTimesThem) {
    SetKey(folder.Path());
    {
        MetricsFile::RunningTest test(metrics);
        clock.steady += 2500ms;
        clock.utc += 2500ms;
        test.Done(ActivityOutcome::Kind::Good);
    }
    const std::int64_t good = 1741453409500;
    EXPECT_EQ(metrics.Current().lastSuccessMs, good);
    {
        MetricsFile::RunningTest test(metrics);
        clock.steady += 6010ms;
        clock.utc += 300s;
        test.Done(ActivityOutcome::Kind::NoReply);
    }
    { MetricsFile::RunningTest(metrics).Done(ActivityOutcome::Kind::BadReply); }
    // A RunningTest destroyed without Done, here by the exception, counts as an error and still
    // records its 15 ms.
    try {
        const MetricsFile::RunningTest test(metrics);
        clock.steady += 15ms;
        throw std::runtime_error("Filial n\xE3o identificada.");
    } catch (const std::runtime_error&) {
    }
    const MonitorMetrics& m = metrics.Current();
    EXPECT_EQ(m.tests, (std::array<std::uint64_t, TestResultCount>{1, 1, 1, 1}));
    // The last two tests did not move the utc clock, so the last stamp is still the no-reply
    // test's, 300 s after good.
    EXPECT_EQ(m.lastTestMs, good + 300000);
    EXPECT_EQ(m.lastSuccessMs, good);
    EXPECT_EQ(m.lastTestDurationMs, 15);
    // The file on disk matches the text of the current state after the last write.
    EXPECT_EQ(Prom(), MetricsText(m));
}

TEST_F(MetricsBench, CountsOpenErrorBoxes) {
    SetKey(folder.Path());
    metrics.ErrorBoxShown(true);
    EXPECT_NE(Prom().value_or("").find("monitor_zelnor_error_box_open 1\n"), std::string::npos);
    // Boxes are counted: after two opens and one close a box is still open, and only the second
    // close writes 0.
    metrics.ErrorBoxShown(true);
    metrics.ErrorBoxShown(false);
    EXPECT_TRUE(metrics.Current().errorBoxOpen);
    metrics.ErrorBoxShown(false);
    EXPECT_NE(Prom().value_or("").find("monitor_zelnor_error_box_open 0\n"), std::string::npos);
}

// The key is read at each write: Started finds none and writes nothing, and Ended finds it and
// writes up 0.
TEST_F(MetricsBench, TakesTheKeyAtEachWrite) {
    metrics.Started();
    EXPECT_FALSE(Prom());
    SetKey(folder.Path());
    metrics.Ended();
    EXPECT_NE(Prom().value_or("").find("monitor_zelnor_up 0\n"), std::string::npos);
}

struct FailureCase {
    const char* title;
    MetricsFiles::Fail fail;
    const char* expectedFile; // the file named in the line
    std::string expectedLine;
};

class MetricsFailure : public MetricsBench, public testing::WithParamInterface<FailureCase> {};

// The failure is set after the start's good write. The test's write and the end's write both fail
// yet log one line, and the file from the start stays.
TEST_P(MetricsFailure, LogsOnceAndLeavesTheOldFile) {
    SetKey(folder.Path());
    metrics.Started();
    const std::string before = Prom().value_or("");
    files.fail = GetParam().fail;
    { MetricsFile::RunningTest(metrics).Done(ActivityOutcome::Kind::Good); }
    metrics.Ended();
    // The line names the file the failing step worked on: the temporary file for open and write,
    // the final file for replace.
    const std::string expected = std::string(MetricsFailureLogMessage) + "Cannot create file \"" +
                                 folder.Path() + GetParam().expectedFile + "\". " +
                                 GetParam().expectedLine;
    EXPECT_EQ(LogLines(), std::vector<std::string>{expected});
    // Once, as the month log, to the system's log.
    EXPECT_EQ(failures,
              std::vector<std::string>{expected.substr(std::strlen(MetricsFailureLogMessage))});
    // The old file is untouched and no temporary file is left beside it.
    EXPECT_EQ(Prom(), before);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"monitor_zelnor.prom"});
}

INSTANTIATE_TEST_SUITE_P(
    Metrics, MetricsFailure,
    testing::Values(FailureCase{"TemporaryRefused", MetricsFiles::Fail::Open,
                                "monitor_zelnor.prom.tmp", "Permission denied"},
                    FailureCase{"DiskFull", MetricsFiles::Fail::Write, "monitor_zelnor.prom.tmp",
                                "No space left on device"},
                    FailureCase{"RenameRefused", MetricsFiles::Fail::Replace, "monitor_zelnor.prom",
                                "Permission denied"}),
    ByTitle);

// Whatever stands at the temporary name (a folder, a link, a file left by a write cut short)
// does not stop the writes: a leftover file of ours is used again, anything else is passed by.
struct InTheWayCase {
    const char* title;
    // Creates something at the given temporary path before the first write.
    std::function<void(const fs::path& at)> plant;
    std::vector<fs::path> entriesAfter; // besides monitor_zelnor.prom
};

class MetricsInTheWay : public MetricsBench, public testing::WithParamInterface<InTheWayCase> {};

// Whatever was planted, both writes land in the final file with nothing logged, and the folder
// ends with exactly the expected entries.
TEST_P(MetricsInTheWay, DoesNotStopTheWrites) {
    SetKey(folder.Path());
    GetParam().plant(folder.Root() / "monitor_zelnor.prom.tmp");
    metrics.Started();
    { MetricsFile::RunningTest(metrics).Done(ActivityOutcome::Kind::Good); }
    EXPECT_EQ(Prom(), MetricsText(metrics.Current()));
    EXPECT_TRUE(LogLines().empty());
    std::vector<fs::path> expected = GetParam().entriesAfter;
    expected.emplace_back("monitor_zelnor.prom");
    std::vector<fs::path> entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
}

// The folder is passed by and stays. A leftover regular file is reused and gone afterwards. Links,
// made only off Windows, are passed by and stay, as does other.txt.
std::vector<InTheWayCase> InTheWayCases() {
    std::vector<InTheWayCase> cases{
        {"Folder",
         [](const fs::path& at) { fs::create_directory(at); },
         {"monitor_zelnor.prom.tmp"}},
        {"LeftoverOfOurs", [](const fs::path& at) { WriteBytes(at, "half a fi"); }, {}},
    };
#ifndef _WIN32
    cases.push_back({"LinkToAnotherFile",
                     [](const fs::path& at) {
                         WriteBytes(at.parent_path() / "other.txt", "other");
                         fs::create_symlink(at.parent_path() / "other.txt", at);
                     },
                     {"monitor_zelnor.prom.tmp", "other.txt"}});
    cases.push_back({"LinkToNothing",
                     [](const fs::path& at) { fs::create_symlink(at.parent_path() / "gone", at); },
                     {"monitor_zelnor.prom.tmp"}});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Metrics, MetricsInTheWay, testing::ValuesIn(InTheWayCases()), ByTitle);

// With all three planted names taken by folders, nothing is written, and the two writes log one
// line naming the first name.
TEST_F(MetricsBench, EveryTemporaryNameTakenIsLoggedOnceNamingTheFirst) {
    SetKey(folder.Path());
    for (const char* name :
         {"monitor_zelnor.prom.tmp", "monitor_zelnor.prom.1.tmp", "monitor_zelnor.prom.2.tmp"}) {
        fs::create_directory(folder.Root() / name);
    }
    metrics.Started();
    metrics.Ended();
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1U);
    const std::string start = std::string(MetricsFailureLogMessage) + "Cannot create file \"" +
                              folder.Path() + "monitor_zelnor.prom.tmp\". ";
    EXPECT_TRUE(lines[0].starts_with(start)) << lines[0];
    EXPECT_FALSE(Prom());
}

// The key names a folder that does not exist; the two writes log one line, and nothing is created
// in the parent folder.
TEST_F(MetricsBench, MissingFolderIsLoggedOnce) {
    SetKey(folder.Path() + "gone");
    metrics.Started();
    metrics.Ended();
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines[0].starts_with(std::string(MetricsFailureLogMessage) + "Cannot create file"))
        << lines[0];
    EXPECT_TRUE(FolderEntries().empty());
}

// An exporter reading the file for a scrape holds it open; Windows then refuses to replace it
// for that moment. The write is tried again and succeeds.
TEST_F(MetricsBench, AReplaceRefusedForAMomentIsTriedAgain) {
    SetKey(folder.Path());
    // Reset after SetKey, whose ini write may also go through the replace, so only the metrics
    // writes are counted.
    files.replaces = 0;
    // Two refusals then success: three replace attempts, with a sleep between each refused try and
    // the next.
    files.replaceRefusals = 2;
    metrics.Started();
    EXPECT_EQ(files.replaces, 3);
    EXPECT_EQ(sleeper.calls, 2);
    EXPECT_EQ(Prom(), MetricsText(metrics.Current()));
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"monitor_zelnor.prom"});
    EXPECT_TRUE(LogLines().empty());
}

#ifdef _WIN32
// The same against the system: a reader holds the file for 300 ms while it is written.
TEST_F(MetricsBench, AReaderHoldingTheFileDoesNotLoseTheWrite) {
    SetKey(folder.Path());
    // The real file system and sleeper, so the refusal comes from Windows itself.
    const platform::FileSystem system;
    const Services real{system, clock, platform::SystemSleeper(), regional};
    MetricsFile written{dir.Path(), "2.3.0.4", real, {}};
    written.Started();
    // Opened sharing read only, so replacing the file is refused until the thread closes the
    // handle after 300 ms.
    const HANDLE reader = CreateFileW(PromPath().wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread scrape([reader] {
        Sleep(300);
        CloseHandle(reader);
    });
    // Ended keeps trying while the reader holds the file and succeeds once it is closed, with
    // nothing logged.
    written.Ended();
    scrape.join();
    EXPECT_NE(Prom().value_or("").find("monitor_zelnor_up 0\n"), std::string::npos);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"monitor_zelnor.prom"});
    EXPECT_TRUE(LogLines().empty());
}
#endif

} // namespace
} // namespace mz::test

// The events the core sends to the system's log: at most one per test, the link good again
// after failed tests, the start, the end, a failed start-up step, a metrics file not written.
#include "TestCases.h"
#include "core_bench.h"
#include "mz/Exception.h"

#include <gtest/gtest.h>

namespace mz::test {
namespace {

using Kind = ActivityOutcome::Kind;

// One test's result: an outcome, or a failure with a message.
struct Step {
    // A step with error set throws that text. Otherwise its kind is the test's outcome, Good by
    // default, so {} is a good test.
    Kind kind = Kind::Good;
    const char* error = nullptr;
};

struct Expected {
    EventId id;
    std::string text;
    std::int32_t failedTests;
};

struct SequenceCase {
    const char* title;
    std::vector<Step> steps;
    std::vector<Expected> events;
};
using test::PrintTo;

class CoreEvents : public testing::TestWithParam<SequenceCase> {};

// The settings name branch 26, which every event must carry. With interval 1, each tick runs one
// step, and the events are compared in order by id, text and failed-test count.
TEST_P(CoreEvents, OneEventAtMostPerTest) {
    const SequenceCase& c = GetParam();
    CoreBench bench;
    WriteBytes(bench.dir.Path() + "sistema_tervo.ini", "[FilialMatriz]\r\nCodLogica=26\r\n");
    bench.view.interval = "1";
    std::size_t next = 0;
    bench.testBody = [&]() -> ActivityOutcome {
        const Step step = c.steps.at(next++);
        if (step.error != nullptr) {
            throw Exception(step.error);
        }
        ActivityOutcome outcome{step.kind, {2025, 3, 8}, {}};
        if (step.kind == Kind::StaleReply) {
            outcome.why = R"(Cannot delete file "R\T.txt". Access denied)";
        }
        return outcome;
    };
    bench.Ticks(static_cast<int>(c.steps.size()));
    ASSERT_EQ(next, c.steps.size());
    ASSERT_EQ(bench.events.events.size(), c.events.size());
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        SCOPED_TRACE(i);
        const MonitorEvent& event = bench.events.events[i];
        EXPECT_EQ(event.id, c.events[i].id);
        EXPECT_EQ(event.text, c.events[i].text);
        EXPECT_EQ(event.failedTests, c.events[i].failedTests);
        EXPECT_EQ(event.branch, 26);
    }
}

// failedTests counts failed tests since the last good one, and a single Recovered carries it:
// NoReply then BadReply gives 1, 2, then Recovered with 2. A different kind of failure is told
// again, but a repeated NoReply within the hour is only counted, so Recovered says 3. Stale
// replies and thrown errors become TestError with their text, with a full stop added where
// missing.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreEvents,
    testing::Values(
        SequenceCase{"GoodTestsSayNothing", {{}, {}, {}}, {}},
        SequenceCase{
            "FailedThenGoodAgain",
            {{}, {Kind::NoReply}, {Kind::BadReply}, {}, {}},
            {{EventId::NoReply, "", 1}, {EventId::BadReply, "", 2}, {EventId::Recovered, "", 2}}},
        // The same failure again within the hour is not told again; the recovery counts it.
        SequenceCase{
            "ALastingFaultIsToldOnce",
            {{Kind::NoReply}, {Kind::NoReply}, {Kind::NoReply}, {}, {Kind::NoReply}},
            {{EventId::NoReply, "", 1}, {EventId::Recovered, "", 3}, {EventId::NoReply, "", 1}}},
        SequenceCase{"EveryKindOfFailure",
                     {{Kind::BadReply},
                      {Kind::StaleReply},
                      {Kind::Good, "Filial n\xE3o identificada."},
                      {Kind::Good, "Lost connection to server during query"},
                      {}},
                     {{EventId::BadReply, "", 1},
                      {EventId::TestError, "Cannot delete file \"R\\T.txt\". Access denied", 2},
                      {EventId::TestError, "Filial n\xE3o identificada.", 3},
                      {EventId::TestError, "Lost connection to server during query.", 4},
                      {EventId::Recovered, "", 4}}}),
    ByTitle);

// Each test moves the steady clock on 20 minutes. The lasting NoReply is told at 20 minutes and
// again whenever an hour has passed since it was last told, at 80 and 140. The count is never
// reset, so those events carry 1, 4 and 7.
TEST(CoreEventsRepeat, ALastingFaultIsToldAgainEachHour) {
    CoreBench bench;
    bench.view.interval = "1";
    bench.testBody = [&] {
        bench.clock.steady += std::chrono::minutes(20);
        return ActivityOutcome{Kind::NoReply, {}, {}};
    };
    bench.Ticks(7); // 20, 40, ..., 140 minutes
    EXPECT_EQ(bench.events.Ids(),
              (std::vector<EventId>{EventId::NoReply, EventId::NoReply, EventId::NoReply}));
    std::vector<std::int32_t> counts;
    for (const MonitorEvent& e : bench.events.events) {
        counts.push_back(e.failedTests);
    }
    EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 4, 7}));
}

// A read-only interval file makes creation fail with "Unable to write to ...", and the data
// module's failure makes connecting fail. Each is told as StartUpFailed before its box opens, and
// Started, carrying the folder, comes between them.
TEST(CoreEventsLife, StartEndAndEachFailedStartUpStep) {
    CoreBench bench;
    bench.files.readOnlyIntervalFile = true;
    bench.dm.failure = "Access denied for user 'mzuser'@'localhost' (using password: YES)";
    std::vector<std::size_t> eventsAtEachBox;
    bench.view.duringError = [&] { eventsAtEachBox.push_back(bench.events.events.size()); };

    bench.core.Window().Created();
    bench.core.Window().Start(false);
    bench.view.RunPosted();

    const auto& events = bench.events.events;
    ASSERT_EQ(bench.events.Ids(), (std::vector<EventId>{EventId::StartUpFailed, EventId::Started,
                                                        EventId::StartUpFailed}));
    EXPECT_TRUE(events[0].text.starts_with("Unable to write to ")) << events[0].text;
    EXPECT_EQ(events[1].text, bench.dir.Path());
    EXPECT_EQ(events[2].text, "Access denied for user 'mzuser'@'localhost' (using password: YES)");
    // Each failure is told before its box opens.
    EXPECT_EQ(eventsAtEachBox, (std::vector<std::size_t>{1, 3}));

    // A separate core, built on its own log and destroyed at once, records only Ended, so ending
    // is told on destruction.
    RecordingEventLog endLog;
    {
        const MonitorCore ending(bench.dir.Path(), bench.services, bench.regionalOwner, bench.view,
                                 endLog);
    }
    EXPECT_EQ(endLog.Ids(), std::vector<EventId>{EventId::Ended});
}

} // namespace
} // namespace mz::test

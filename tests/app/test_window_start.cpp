/*
 * Checks creation and start-up of the window. The interval file is read into the field clamped to
 * 5..30, with leading zeros and 0x hex accepted and anything unreadable giving 5; a missing file
 * is created holding 5, and a read-only directory shows the write error and runs with 5. The
 * one-minute timer runs from creation. The first showing connects once, and the first activation
 * then hides the window; a connection error is shown before the window comes up. The status line
 * shows the last good test in the regional format, which is read again on a locale change.
 */
#include "WindowBench.h"
#include "mz/Exception.h"

#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

namespace mz::test {
namespace {

struct StartCase {
    const char* name;
    // The file is written only when present, so a none case starts with no file at all.
    std::optional<std::string> file; // none: no interval file
    QString expectedField;
};

class StartUpInterval : public testing::TestWithParam<StartCase> {};

TEST_P(StartUpInterval, LoadsTheFieldClampedAndLeavesTheFileAlone) {
    const StartCase& c = GetParam();
    WindowBench bench;
    if (c.file) {
        WriteBytes(bench.IntervalPath(), *c.file);
    }
    TFrmInicio& window = bench.Create();
    EXPECT_EQ(bench.FieldText(), c.expectedField);
    // Existing bytes are left as they were, even when the field differs; a missing file is created
    // holding 5.
    EXPECT_EQ(TryReadBytes(bench.IntervalPath()), c.file.value_or("[MONITOR]\r\nintervalo=5\r\n"));
    EXPECT_TRUE(bench.errors.isEmpty());
    EXPECT_TRUE(window.Core().Window().FirstActivation());
    EXPECT_TRUE(window.Core().Window().WindowShown());
}

// Defined after the parameterised test and before the instantiation, which is the only place here
// that uses it.
std::string Interval(const std::string& value) {
    return "[MONITOR]\r\nintervalo=" + value + "\r\n";
}

// 0, 3, -7, letters, empty, a missing key and an empty file give 5; 45 gives 30; 007 gives 7; 0x0C
// gives 12.
INSTANTIATE_TEST_SUITE_P(
    Window, StartUpInterval,
    testing::Values(
        StartCase{"NoFile", std::nullopt, "5"}, StartCase{"Zero", Interval("0"), "5"},
        StartCase{"Three", Interval("3"), "5"}, StartCase{"Five", Interval("5"), "5"},
        StartCase{"Twelve", Interval("12"), "12"}, StartCase{"Thirty", Interval("30"), "30"},
        StartCase{"FortyFive", Interval("45"), "30"}, StartCase{"Negative", Interval("-7"), "5"},
        StartCase{"Letters", Interval("abc"), "5"}, StartCase{"Empty", Interval(""), "5"},
        StartCase{"LeadingZeros", Interval("007"), "7"},
        StartCase{"Hexadecimal", Interval("0x0C"), "12"},
        StartCase{"MissingKey", "[MONITOR]\r\noutro=9\r\n", "5"}, StartCase{"EmptyFile", "", "5"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(Window, ReadOnlyProgramDirectoryShowsTheWriteErrorAndRunsWithFive) {
    WindowBench bench;
    bool creationOverUnderTheBox = true;
    // bench.window is still null while the box is up, because Create has not returned yet.
    bench.duringError = [&] { creationOverUnderTheBox = bench.window != nullptr; };
    TFrmInicio& window = bench.Create(bench.readOnlyFiles);
    // The box comes up during the creation, before anything else of start-up.
    EXPECT_FALSE(creationOverUnderTheBox);
    EXPECT_EQ(bench.errors, QStringList{QString::fromStdString("Unable to write to " +
                                                               bench.IntervalPath() + ".")});
    EXPECT_EQ(bench.FieldText(), QStringLiteral("5"));
    // The failed write leaves no file behind.
    EXPECT_FALSE(TryReadBytes(bench.IntervalPath()).has_value());
    EXPECT_TRUE(window.Core().Window().FirstActivation());

    int tests = 0;
    bench.AttachDataModule([] {},
                           [&] {
                               ++tests;
                               return true;
                           });
    // The default 5 drives the cycle: five ticks give one test run.
    for (int tick = 1; tick <= 5; ++tick) {
        window.tmrTempoTimer();
    }
    EXPECT_EQ(tests, 1);
}

TEST(Window, TimerStartsWithTheGivenPeriodBeforeStartUp) {
    WindowBench bench;
    TFrmInicio& window = bench.Create();
    const auto* timer = window.findChild<QTimer*>(QStringLiteral("tmrTempo"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    // The timer is repeating, active right after Create, and set to one minute, all before
    // StartUp.
    EXPECT_EQ(timer->intervalAsDuration(), std::chrono::minutes(1));
}

TEST(Window, FirstShowingConnectsOnceThenTheFirstActivationHidesTheWindow) {
    WindowBench bench;
    TFrmInicio& window = bench.Create();
    int connections = 0;
    bool onScreenWhileConnecting = true;
    bench.AttachDataModule(
        [&] {
            ++connections;
            // Records whether the window was on screen at the moment of connecting.
            onScreenWhileConnecting = window.isVisible();
        },
        [] { return true; });
    bench.StartUp();
    EXPECT_EQ(connections, 1);
    EXPECT_FALSE(onScreenWhileConnecting);
    EXPECT_FALSE(window.Core().Window().FirstActivation());
    EXPECT_FALSE(window.Core().Window().WindowShown());
    EXPECT_FALSE(window.isVisible());

    bench.BringUp();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsActive());
    EXPECT_EQ(connections, 1);
}

TEST(Window, ConnectionErrorIsShownBeforeTheWindowComesUpAndTheProgramGoesOn) {
    WindowBench bench;
    TFrmInicio& window = bench.Create();
    bench.AttachDataModule([] { throw Exception("Lost connection to MySQL server"); },
                           [] { return true; });
    bool visibleUnderTheBox = true;
    bench.duringError = [&] { visibleUnderTheBox = window.isVisible(); };
    // Start is called directly, so the connect step runs and throws inside it.
    window.Core().Window().Start(false);
    // The exception text is shown with a full stop added.
    EXPECT_EQ(bench.errors, QStringList{QStringLiteral("Lost connection to MySQL server.")});
    EXPECT_FALSE(visibleUnderTheBox);
    // The window comes up only after the box is dismissed, and the first activation hides it again
    // once events are settled.
    EXPECT_TRUE(window.isVisible()) << "up once the box has closed";
    bench.Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Core().Window().FirstActivation());
}

TEST(Window, StatusLineStartsWithTheSaveHintAndShowsTheLastGoodTest) {
    WindowBench bench;
    TFrmInicio& window = bench.Create();
    EXPECT_EQ(window.StatusText(),
              QString::fromUtf8("Salve a configura\xC3\xA7\xC3\xA3o para ativar o monitoramento."));
    // A good reply at the bench clock's moment.
    bench.AttachDataModule([] {}, [] { return true; });
    // Four ticks keep the save hint; the fifth runs a test, and the status then shows the bench
    // clock's time.
    for (int tick = 1; tick <= 4; ++tick) {
        window.tmrTempoTimer();
    }
    EXPECT_EQ(window.StatusText(),
              QString::fromUtf8("Salve a configura\xC3\xA7\xC3\xA3o para ativar o monitoramento."));
    window.tmrTempoTimer();
    EXPECT_EQ(window.StatusText(),
              QStringLiteral("Ultimo arquivo de resposta: 08/03/2025 14:03:27"));
    EXPECT_TRUE(bench.LogLines().empty());
}

TEST(Window, ReadsTheRegionalSettingsAgainWhenTheLocaleChanges) {
    WindowBench bench;
    RegionalSettings system = BrazilianRegional();
    // The lambda reads system by reference, so a later assignment to system changes what the owner
    // will read.
    RegionalSettingsOwner regional([&] { return system; });
    const Services services{bench.realFiles, bench.clock, bench.sleeper, regional.Current()};
    TFrmInicio window(FrmInicioSetup{bench.dir.Path()}, services, bench.events, bench.desktop,
                      regional);
    // The window is built here without the bench, so the data module is attached through the free
    // function with the bench clock.
    AttachDataModule(
        window, [] {}, [] { return true; }, bench.clock);
    // Each call runs five ticks, which is one good test, and returns the status line that results.
    const auto goodTest = [&] {
        for (int tick = 1; tick <= 5; ++tick) {
            window.tmrTempoTimer();
        }
        return window.StatusText().toStdString();
    };
    EXPECT_EQ(goodTest(), "Ultimo arquivo de resposta: 08/03/2025 14:03:27");
    // The system's own settings: month first, two-digit year, a 12-hour clock.
    system = RegionalSettings();
    // Changing the system settings alone is not picked up until a LocaleChange event arrives.
    EXPECT_EQ(goodTest(), "Ultimo arquivo de resposta: 08/03/2025 14:03:27") << "not yet read";
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&window, &change);
    // The expected text is built from the new settings, and the next check shows that it differs
    // from the Brazilian format.
    EXPECT_EQ(goodTest(), ActivityStatusText(bench.clock.now, system));
    EXPECT_NE(goodTest(), "Ultimo arquivo de resposta: 08/03/2025 14:03:27");
}

} // namespace
} // namespace mz::test

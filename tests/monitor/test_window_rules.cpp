// The rules of the window and the tray icon: event sequences and what the window is told to do.
#include "TestCases.h"
#include "core_bench.h"
#include "mz/Exception.h"

#include <gtest/gtest.h>

namespace mz::test {
namespace {

// Each event maps to one WindowRules call in Fire, except Type12 and Type31, which only change the
// field's text as typing would.
enum class Event {
    Created,
    Start,
    StartMinimised,
    Activated,
    Restored,
    Minimise,
    DoubleClick,
    Settings,
    Fechar,
    CloseBox,
    Escape,
    Save,
    Cancel,
    Type12,
    Type31,
};

// One event and the calls the window must get from it, posted work included.
struct Step {
    Event event;
    std::vector<std::string> calls;
    std::vector<Event> inBox = {}; // events that arrive while the box this step opens is open
};

// A sequence of steps, the log lines expected at the end, and whether the data module's connection
// fails.
struct RulesCase {
    const char* title;
    std::vector<Step> steps;
    std::vector<std::string> log = {};
    bool connectionFails = false;
};
using test::PrintTo;

// The data module's connection, recorded among the window's calls.
class ConnectingModule : public MemoryDataModule {
public:
    explicit ConnectingModule(CoreView& view) : view_(view) {}
    // Recording the connect before opening places it among the window's calls, so a failure box
    // shows up after it.
    void OpenConnection() override {
        view_.calls.emplace_back("connect");
        MemoryDataModule::OpenConnection();
    }

private:
    CoreView& view_;
};

class WindowRulesTable : public testing::TestWithParam<RulesCase> {
protected:
    void Fire(Event event) {
        WindowRules& window = bench.core.Window();
        switch (event) {
        case Event::Created:
            window.Created();
            break;
        case Event::Start:
            window.Start(false);
            break;
        case Event::StartMinimised:
            window.Start(true);
            break;
        case Event::Activated:
            window.Activated();
            break;
        case Event::Restored:
            window.Restored();
            break;
        case Event::Minimise:
            window.MinimiseRequested();
            break;
        case Event::DoubleClick:
            window.TrayDoubleClick();
            break;
        case Event::Settings:
            window.ShowRequested();
            break;
        // The Fechar button and the window's close box take the same path.
        case Event::Fechar:
        case Event::CloseBox:
            window.CloseRequested();
            break;
        case Event::Escape:
            window.EscapePressed();
            break;
        case Event::Save:
            window.SavePressed();
            break;
        case Event::Cancel:
            window.CancelPressed();
            break;
        // Only the view's text changes; no rule runs until a button or key acts on it.
        case Event::Type12:
            bench.view.interval = "12";
            break;
        case Event::Type31:
            bench.view.interval = "31";
            break;
        }
    }

    CoreBench bench;
    // Declared after bench so the view it records to already exists, and destroyed before it.
    ConnectingModule dm{bench.view};
};

TEST_P(WindowRulesTable, TellsTheWindowWhatToDo) {
    const RulesCase& c = GetParam();
    if (c.connectionFails) {
        // Makes OpenConnection fail with this message, which the rules show in a box.
        dm.failure = "Can't connect to MySQL server on '127.0.0.1'";
    }
    // Attached before any event so the start and every bring-up connect through the recording
    // module.
    bench.core.AttachDataModule(dm);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // Set anew for each step so its inBox events fire only from the box that step opens; step
        // is captured by reference and lives through the step.
        bench.view.duringError = [&] {
            for (const Event event : step.inBox) {
                Fire(event);
            }
        };
        Fire(step.event);
        // Runs what the events posted, so calls made by posted work land in this step.
        bench.view.RunPosted();
        EXPECT_EQ(bench.view.calls, step.calls) << "step " << i;
        // Cleared so each step checks only its own calls.
        bench.view.calls.clear();
    }
    EXPECT_EQ(bench.LogLines(), c.log);
    // At no point was more than one box open, even when events inside a box ask for another.
    EXPECT_LE(bench.view.mostOpenErrors, 1);
}

// Created, shown, and put away by the first activation.
std::vector<Step> StartUp(std::vector<Step> more) {
    // Creation sets the field to 5, the start connects and brings the window up centred, and the
    // first activation puts it away.
    std::vector<Step> steps = {
        {Event::Created, {"field 5"}},
        {Event::Start, {"connect", "centre", "show"}},
        {Event::Activated, {"put away"}},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    // The case's own steps follow the three start-up steps.
    return steps;
}

// The box a refused save of 31 shows; the view records boxes with the prefix box.
const char* const TooLong = "box Intervalo maximo de 30 minutos.";

// Cases that fire events inside a box show that Escape there belongs to the box, and that a second
// failure while a box is open goes to the log instead of another box.
INSTANTIATE_TEST_SUITE_P(
    Window, WindowRulesTable,
    testing::Values(
        RulesCase{"FirstActivationPutsTheWindowAwayOnce",
                  StartUp({{Event::Activated, {}},
                           {Event::DoubleClick, {"show"}},
                           {Event::Activated, {}},
                           {Event::DoubleClick, {"put away"}}})},
        RulesCase{"DoubleClickTogglesAndSettingsLeavesAShownWindowAlone",
                  StartUp({{Event::Settings, {"show"}},
                           {Event::Settings, {}},
                           {Event::DoubleClick, {"put away"}},
                           {Event::DoubleClick, {"show"}},
                           {Event::Minimise, {"put away"}},
                           {Event::Settings, {"show"}}})},
        RulesCase{"MinimisedLaunchShowsAndPutsAwayAtTheFirstBringUp",
                  {{Event::Created, {"field 5"}},
                   {Event::StartMinimised, {"minimised"}},
                   {Event::Activated, {}},
                   {Event::DoubleClick, {"put away"}},
                   {Event::DoubleClick, {"connect", "centre", "show"}},
                   {Event::Activated, {"put away"}},
                   {Event::DoubleClick, {"show"}},
                   {Event::Activated, {}}}},
        RulesCase{"MinimisedLaunchRestoredFromItsTaskbarButton",
                  {{Event::Created, {"field 5"}},
                   {Event::StartMinimised, {"minimised"}},
                   {Event::Restored, {"connect", "centre"}},
                   {Event::Activated, {"put away"}},
                   {Event::Settings, {"show"}},
                   {Event::Activated, {}}}},
        RulesCase{"MinimisedLaunchBroughtUpByTheMenu",
                  {{Event::Created, {"field 5"}},
                   {Event::StartMinimised, {"minimised"}},
                   {Event::Settings, {"connect", "centre", "show"}},
                   {Event::Activated, {"put away"}}}},
        RulesCase{"ConnectionFailureIsShownBeforeTheWindowComesUp",
                  {{Event::Created, {"field 5"}},
                   {Event::Start,
                    {"connect", "box Can't connect to MySQL server on '127.0.0.1'", "box closed",
                     "centre", "show"}},
                   {Event::Activated, {"put away"}},
                   {Event::DoubleClick, {"show"}}},
                  {},
                  true},
        RulesCase{"MinimisedLaunchShowsTheConnectionFailureBeforeTheWindow",
                  {{Event::Created, {"field 5"}},
                   {Event::StartMinimised, {"minimised"}},
                   {Event::Settings,
                    {"connect", "box Can't connect to MySQL server on '127.0.0.1'", "box closed",
                     "centre", "show"}},
                   {Event::Activated, {"put away"}}},
                  {},
                  true},
        RulesCase{"SaveShowsTheMarkThenPutsTheWindowAway",
                  StartUp({{Event::DoubleClick, {"show"}},
                           {Event::Type12, {}},
                           {Event::Save,
                            {"mark", "process", "sleep 400", "put away", "no mark", "process"}},
                           {Event::DoubleClick, {"show"}}})},
        RulesCase{"SaveRefusedKeepsTheWindow", StartUp({{Event::DoubleClick, {"show"}},
                                                        {Event::Type31, {}},
                                                        {Event::Save, {TooLong, "box closed"}},
                                                        {Event::DoubleClick, {"put away"}}})},
        RulesCase{"CancelShowsTheSavedValueAndPutsTheWindowAway",
                  StartUp({{Event::DoubleClick, {"show"}},
                           {Event::Type12, {}},
                           {Event::Cancel, {"field 5", "put away"}}})},
        RulesCase{"EscapeCloseBoxAndFecharEndTheProgram", StartUp({{Event::Escape, {"end"}},
                                                                   {Event::CloseBox, {"end"}},
                                                                   {Event::Fechar, {"end"}}})},
        RulesCase{"EscapeWithABoxOpenIsTheBoxs",
                  StartUp({{Event::DoubleClick, {"show"}},
                           {Event::Type31, {}},
                           {Event::Save, {TooLong, "box closed"}, {Event::Escape}},
                           {Event::Escape, {"end"}}})},
        RulesCase{"FailureWhileABoxIsOpenGoesToTheLog",
                  StartUp({{Event::DoubleClick, {"show"}},
                           {Event::Type31, {}},
                           {Event::Save, {TooLong, "box closed"}, {Event::Save, Event::Save}},
                           {Event::Save, {TooLong, "box closed"}}}),
                  {"Intervalo maximo de 30 minutos.", "Intervalo maximo de 30 minutos."}}),
    ByTitle);

// 31 is refused and leaves the ini as it was; 007 is written as typed, not as 7, and the save puts
// the window away.
TEST(WindowRules, SaveWritesTheTextAsTypedAndARefusalWritesNothing) {
    CoreBench bench;
    WindowRules& window = bench.core.Window();
    window.Created();
    const std::string path = bench.dir.Path() + "monitor_zelnor.ini";
    bench.view.interval = "31";
    window.SavePressed();
    bench.view.RunPosted();
    EXPECT_EQ(TryReadBytes(path), "[MONITOR]\r\nintervalo=5\r\n");
    bench.view.interval = "007";
    window.SavePressed();
    EXPECT_EQ(TryReadBytes(path), "[MONITOR]\r\nintervalo=007\r\n");
    EXPECT_FALSE(window.WindowShown());
}

// With the ini removed, Cancel shows the default 5 in the field and does not write the file again.
TEST(WindowRules, CancelAfterTheFileWentShowsFiveAndCreatesNothing) {
    CoreBench bench;
    WindowRules& window = bench.core.Window();
    window.Created();
    const std::string path = bench.dir.Path() + "monitor_zelnor.ini";
    std::filesystem::remove(path);
    bench.view.interval = "12";
    window.CancelPressed();
    EXPECT_EQ(bench.view.interval, "5");
    EXPECT_FALSE(TryReadBytes(path).has_value());
}

// Start-up in a program directory that cannot be written, with a server that refuses the
// connection: two failures of start-up.
class FailingStartUp : public testing::Test {
protected:
    // The interval file cannot be written, so the creation's write of it fails.
    FailingStartUp() { bench.files.readOnlyIntervalFile = true; }
    // Creation and start, then what the main loop runs.
    void StartUp() {
        // Created writes the interval file and Start connects; RunPosted then runs what they
        // posted, as the main loop would.
        window.Created();
        window.Start(false);
        bench.view.RunPosted();
    }
    std::string WriteFailure() const {
        // The box the creation shows when the ini cannot be written, naming its full path.
        return "box Unable to write to " + bench.dir.Path() + "monitor_zelnor.ini.";
    }

    CoreBench bench;
    WindowRules& window = bench.core.Window();
};

// Every failure of start-up gets a box of its own, one after the other and before the window
// comes up.
TEST_F(FailingStartUp, ShowsEachFailureInItsOwnBoxBeforeTheWindowComesUp) {
    bench.dm.failure = "Access denied for user 'mzuser'@'localhost' (using password: YES)";
    StartUp();
    // The write failure comes from Created, before the field gets 5, and the connection failure
    // from Start. Each box closes before the next opens, and both come before centre and show.
    EXPECT_EQ(bench.view.calls,
              (std::vector<std::string>{
                  WriteFailure(), "box closed", "field 5",
                  "box Access denied for user 'mzuser'@'localhost' (using password: YES)",
                  "box closed", "centre", "show"}));
    // Two boxes, but never two open at once.
    EXPECT_EQ(bench.view.mostOpenErrors, 1);
    // Failures shown in boxes are not also logged.
    EXPECT_TRUE(bench.LogLines().empty());
}

// The tray works while the creation's box is open: a bring-up from it shows its own failure
// once that box has closed, and the start that follows leaves the window as it is.
TEST_F(FailingStartUp, AFailureInsideABoxWaitsForThatBoxToClose) {
    bench.dm.failure = "Can't connect to MySQL server";
    bool broughtUp = false;
    bench.view.duringError = [&] {
        // std::exchange lets only the first box bring the window up, so the connection-failure box
        // that follows does not request it again.
        if (!std::exchange(broughtUp, true)) {
            window.ShowRequested();
        }
    };
    StartUp();
    // ShowRequested inside the write-failure box brings the window up at once. Its
    // connection-failure box waits until that box closes, and field 5 follows as Created resumes.
    // The Start after that connects no more and changes nothing.
    EXPECT_EQ(
        bench.view.calls,
        (std::vector<std::string>{WriteFailure(), "centre", "show", "box closed",
                                  "box Can't connect to MySQL server.", "box closed", "field 5"}));
    EXPECT_EQ(bench.view.mostOpenErrors, 1);
    // One connection attempt in all, from the bring-up.
    EXPECT_EQ(bench.dm.connects, 1);
}

} // namespace
} // namespace mz::test

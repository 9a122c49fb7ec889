// The activity test's settings: the branch code, the exchange folders and their failures. The
// data module is the in-memory one: no server.
#include "mz/Exception.h"
#include "test_activity_support.h"

#include <filesystem>
#include <fmt/format.h>

namespace mz::test {
namespace {

// Each case writes CodLogica, or leaves the key out when nullopt, and expects only the named
// branch to go from 10 to 11. Missing, empty or non-numeric text falls back to branch 2. "0x1A"
// and "$1a" both read as hexadecimal 26, and a leading space is accepted, so " 7" is 7.
TEST_F(ActivityTest, ReadsTheBranchCodeFromTheSettings) {
    struct Case {
        std::optional<std::string> codLogica;
        int branch;
    };
    const Case cases[] = {
        {std::nullopt, 2}, {"", 2}, {"abc", 2}, {"0x1A", 26}, {"$1a", 26}, {" 7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codLogica.value_or("(missing)"));
        // The rows are reset on each pass because the previous case raised one of them. All three
        // start at 10, so an increment on the wrong branch shows as "11" there.
        dm.rows = {{2, 10}, {7, 10}, {26, 10}};
        Scenario scenario(dm);
        Settings settings = scenario.DefaultSettings();
        settings.codLogica = c.codLogica;
        scenario.WriteSettings(settings);

        scenario.RunActivityTest();

        // All three branches are checked, not just the expected one, so a run that touched the
        // wrong row, or two rows, fails.
        for (const int branch : {2, 7, 26}) {
            EXPECT_EQ(Stored(branch), branch == c.branch ? "11" : "10") << "branch " << branch;
        }
    }
}

// A code that reads as zero, in decimal or hexadecimal, must end the test with an exception before
// anything changes. The stored value stays, no request file appears and the sleeper is never
// called.
TEST_F(ActivityTest, RefusesAnUnidentifiedBranchAndLogsIt) {
    for (const char* codLogica : {"0", "0x0"}) {
        SCOPED_TRACE(codLogica);
        StoreOnly(2, "10");
        Scenario scenario(dm);
        Settings settings = scenario.DefaultSettings();
        settings.codLogica = codLogica;
        scenario.WriteSettings(settings);
        // Makes the scenario's root the working directory for the run; the log checked below is
        // read from under that root.
        const WorkingDirectory cwd(scenario.root.Path());

        try {
            scenario.RunActivityTest();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "Filial n\xE3o identificada.");
        }

        // The logged line carries the fixed clock's moment and ends in CR LF.
        EXPECT_EQ(TryReadBytes(scenario.root.Path() + "LogZelnor/3.txt"),
                  "08/03/2025 14:03:27 - CodFilial n\xE3o identificada.\r\n");
        EXPECT_EQ(Stored(2), "10");
        EXPECT_FALSE(std::filesystem::exists(scenario.RequestPath()));
        EXPECT_EQ(scenario.sleeper.calls, 0);
    }
}

// The system's words for a missing folder, as a message quotes them: Linux's are known; Windows'
// differ between the system and Wine, so they come from the system (ERROR_PATH_NOT_FOUND).
std::string MissingFolderText() {
#ifdef _WIN32
    // On Windows the text of system error 3 is fetched and its trailing spaces, full stops, CR and
    // LF are cut off, because the message quotes it without them; "X.\r\n" becomes "X". A text
    // made only of those characters becomes empty.
    std::string text = platform::ErrorText(3);
    text.erase(text.find_last_not_of(" .\r\n") + 1);
    return text;
#else
    return "No such file or directory";
#endif
}

// There are two ways the request cannot be written: the send folder is removed, or every write
// fails with an injected OS error. Both must surface as "Cannot create file" followed by the
// system's text, which loses its full stop and line end, as the disk-full case shows.
TEST_F(ActivityTest, ReportsARequestThatCannotBeWritten) {
    struct Case {
        const char* name;
        bool sendDirMissing;
        std::optional<platform::OsError> writeFailure;
        std::string osText;
    };
    const Case cases[] = {
        {"send directory missing", true, std::nullopt, MissingFolderText()},
        {"disk full", false, platform::OsError{112, "No space left on device.\r\n"},
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOnly(2, "0");
        Scenario scenario(dm);
        if (c.sendDirMissing) {
            std::filesystem::remove(scenario.sendDir);
        }
        scenario.files.writeFailure = c.writeFailure;
        // A reply is placed before the run so the checks below can show that the run removed it.
        WriteBytes(scenario.ReplyPath(), "000197OK");

        try {
            scenario.RunActivityTest();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), fmt::format("Cannot create file \"{}\". {}",
                                                   scenario.RequestPath(), c.osText));
        }

        // The number raised from 0 to 1 must stay, even though the request was never written.
        EXPECT_EQ(Stored(2), "1");
        EXPECT_FALSE(std::filesystem::exists(scenario.RequestPath()));
        // Removed as a reply left from an earlier test, never judged.
        EXPECT_FALSE(std::filesystem::exists(scenario.ReplyPath()));
        // There is no wait and no message processing, because the failure ends the test before it
        // waits for a reply.
        EXPECT_EQ(scenario.sleeper.calls, 0);
        EXPECT_EQ(scenario.window.processed, 0);
    }
}

// The send directory is joined to the file name with no separator added. "env" yields
// envTesteAtividadeX.txt in the root, and an empty directory puts TesteAtividadeX.txt in the
// working directory, which is set to the root.
TEST_F(ActivityTest, UsesTheDirectoriesAsPlainPrefixes) {
    struct Case {
        const char* envio; // relative to the scenario's root
        const char* requestFile;
    };
    const Case cases[] = {
        {"env", "envTesteAtividadeX.txt"}, {"", "TesteAtividadeX.txt"}, // the working directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envio);
        StoreOnly(2, "0");
        Scenario scenario(dm);
        const WorkingDirectory cwd(scenario.root.Path());
        Settings settings = scenario.DefaultSettings();
        // The empty case stores an empty string rather than leaving the key out, so the empty
        // value itself is what gets read.
        settings.envio = *c.envio ? scenario.root.Path() + c.envio : std::string();
        scenario.WriteSettings(settings);

        // No reply ever comes, so the run returns false. Only the written request is checked, and
        // its content ends in CR LF.
        EXPECT_FALSE(scenario.RunActivityTest());
        EXPECT_EQ(TryReadBytes(scenario.root.Path() + c.requestFile), "000197\r\n");
    }
}

// With no file or no keys, the default directories and 2500 are used. Empty directory values stay
// empty, while an empty time falls back to 2500. Quotes and surrounding spaces are stripped,
// "0x3E8" reads as 1000, "2,5" is not a whole number and gives 2500, and a negative time passes
// unchanged.
TEST_F(ActivityTest, LoadsTheExchangeSettings) {
    struct Case {
        const char* name;
        std::optional<Settings> settings; // nullopt: no settings file at all
        TPBMConfig expected;
    };
    const Case cases[] = {
        {"no file",
         std::nullopt,
         {platform::DefaultSendDirectory(), platform::DefaultReplyDirectory(), 2500}},
        {"keys missing",
         Settings{std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         {platform::DefaultSendDirectory(), platform::DefaultReplyDirectory(), 2500}},
        {"empty values", Settings{"", "", "", ""}, {"", "", 2500}},
        {"quoted and hexadecimal",
         Settings{"'/x/env/'", " \"/x/rec/\" ", "0x3E8", "2"},
         {"/x/env/", "/x/rec/", 1000}},
        {"not a number", Settings{"/e/", "/r/", "2,5", "2"}, {"/e/", "/r/", 2500}},
        {"negative", Settings{"/e/", "/r/", "-1500", "2"}, {"/e/", "/r/", -1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario(dm);
        if (c.settings) {
            scenario.WriteSettings(*c.settings);
        } else {
            // The constructor always writes settings, so the file is deleted here to test its
            // absence.
            std::filesystem::remove(scenario.programDir + "sistema_tervo.ini");
        }

        TPBMConfig config;
        scenario.monitor.LoadPBMConfig(config);

        EXPECT_EQ(config.Envio, c.expected.Envio);
        EXPECT_EQ(config.Resposta, c.expected.Resposta);
        EXPECT_EQ(config.Tempo, c.expected.Tempo);
    }
}

} // namespace
} // namespace mz::test

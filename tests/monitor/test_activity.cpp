// The branch number and the request over the real data module and a private MariaDB server.
#include "MariaDbServer.h"
#include "mz/Exception.h"
#include "mz/data/UDM.h"
#include "test_activity_support.h"

#include <filesystem>
#include <fmt/format.h>
#include <gmock/gmock.h>

namespace mz::test {
namespace {

using ::testing::HasSubstr;

// The activity test over the real data module and a private MariaDB server; the table is
// emptied first.
class ActivityDbTest : public ::testing::Test {
protected:
    ActivityDbTest() {
        dm.ConnectTo(db.Host(), db.Database(), db.User(), db.Password(), db.Port());
        ClearTable();
    }

    void ClearTable() const { db.Execute(fmt::format("delete from {}.filial", db.Database())); }
    // Replaces every row by one row for branch; value is an SQL literal ("NULL", "-5").
    void StoreOnly(int branch, const std::string& value) const {
        ClearTable();
        db.Execute(fmt::format("insert into {}.filial (filial_id, seq_zelnor) values ({}, {})",
                               db.Database(), branch, value));
    }
    // seq_zelnor of branch as text: "NULL" for a null, "no row" when the branch has none.
    std::string Stored(int branch) const {
        const auto count = db.QueryOne(fmt::format(
            "select count(*) from {}.filial where filial_id = {}", db.Database(), branch));
        if (count != "1") {
            return "no row";
        }
        return db
            .QueryOne(fmt::format("select seq_zelnor from {}.filial where filial_id = {}",
                                  db.Database(), branch))
            .value_or("NULL");
    }

    MariaDbServer& db = MariaDbServer::Shared();
    TDM dm{"", platform::SystemFileSystem(), NoSleeper()};
};

TEST_F(ActivityDbTest, AdvancesTheBranchNumberAndWritesTheRequest) {
    struct Case {
        const char* stored; // SQL literal, or nullptr for no row
        const char* firstRequest;
        const char* secondRequest;
        const char* storedAfter;
    };
    const Case cases[] = {
        {"0", "000197\r\n", "000297\r\n", "2"},
        {"41", "004297\r\n", "004397\r\n", "43"},
        {"9998", "999997\r\n", "000197\r\n", "1"},
        {"9999", "000197\r\n", "000297\r\n", "2"},
        {"123456", "000197\r\n", "000297\r\n", "2"},
        {"2147483647", "000197\r\n", "000297\r\n", "2"},
        {"NULL", "000197\r\n", "000297\r\n", "2"},
        {"-5", "-000497\r\n", "-000397\r\n", "-3"},
        {"-2147483648", "-214748364797\r\n", "-214748364697\r\n", "-2147483646"},
        // Without a row nothing is stored, so every test sends 1.
        {nullptr, "000197\r\n", "000197\r\n", "no row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        if (c.stored) {
            StoreOnly(2, c.stored);
        } else {
            ClearTable();
        }
        Scenario scenario(dm);

        EXPECT_FALSE(scenario.RunActivityTest());
        EXPECT_EQ(TryReadBytes(scenario.RequestPath()), c.firstRequest);
        EXPECT_FALSE(scenario.RunActivityTest());
        EXPECT_EQ(TryReadBytes(scenario.RequestPath()), c.secondRequest);
        EXPECT_EQ(Stored(2), c.storedAfter);
    }
}

TEST_F(ActivityDbTest, NextBranchSequenceStoresAndReturnsTheNextNumber) {
    StoreOnly(7, "9998");
    Scenario scenario(dm);
    EXPECT_EQ(scenario.monitor.NextBranchSequence(7), 9999);
    EXPECT_EQ(scenario.monitor.NextBranchSequence(7), 1);
    EXPECT_EQ(Stored(7), "1");
    EXPECT_EQ(scenario.monitor.NextBranchSequence(8), 1); // no row for 8
    EXPECT_EQ(Stored(8), "no row");
}

TEST_F(ActivityDbTest, PassesADatabaseFailureOnBeforeWritingTheRequest) {
    Scenario scenario(dm);
    db.Execute(fmt::format("rename table {0}.filial to {0}.filial_away", db.Database()));
    struct TableBack {
        MariaDbServer& db;
        ~TableBack() {
            db.Execute(fmt::format("rename table {0}.filial_away to {0}.filial", db.Database()));
        }
    } tableBack{db};

    try {
        scenario.RunActivityTest();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_THAT(error.Message(), HasSubstr("filial' doesn't exist"));
    }
    EXPECT_FALSE(std::filesystem::exists(scenario.RequestPath()));
}

} // namespace
} // namespace mz::test

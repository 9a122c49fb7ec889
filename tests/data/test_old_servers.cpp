// The servers pharmacies keep for years. MySQL 5.0 and 5.1 refuse the session settings that bound
// the lock waits (innodb_lock_wait_timeout is read-only or global there, lock_wait_timeout
// unknown); such a server must still be connected to and used. Accounts with the pre-4.1
// password hash, which those servers hold, log in.
#include "MySqlTestSupport.h"
#include "TestCases.h"
#include "TestClock.h"
#include "mz/Exception.h"
#include "mz/data/UDM.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>

namespace mz::test {
namespace {

struct Refusal {
    unsigned int code;
    std::string message;
};

// Connector/C against the test server, answering the lock-wait settings as an old server would:
// a statement naming a variable listed in refusals fails with that variable's error, the first
// one named winning, without reaching the server.
class OldServerApi : public MySqlApi {
public:
    explicit OldServerApi(std::map<std::string, Refusal> refusals)
        : refusals_(std::move(refusals)) {}

    int RealQuery(MYSQL* mysql, const char* sql, unsigned long length) const override {
        const std::string_view text(sql, length);
        refused_.reset();
        if (text.starts_with("SET SESSION")) {
            std::size_t first = std::string_view::npos;
            for (const auto& [variable, refusal] : refusals_) {
                const std::size_t at = FindVariable(text, variable);
                if (at < first) {
                    first = at;
                    refused_ = refusal;
                }
            }
            if (refused_) {
                return 1;
            }
        }
        return MySqlApi::RealQuery(mysql, sql, length);
    }
    unsigned int Errno(MYSQL* mysql) const override {
        return refused_ ? refused_->code : MySqlApi::Errno(mysql);
    }
    std::string Error(MYSQL* mysql) const override {
        return refused_ ? refused_->message : MySqlApi::Error(mysql);
    }
    int Options(MYSQL* mysql, mysql_option option, const void* value) const override {
        if (option == MYSQL_OPT_READ_TIMEOUT || option == MYSQL_OPT_WRITE_TIMEOUT) {
            timeouts[option] = *static_cast<const unsigned int*>(value);
        }
        return MySqlApi::Options(mysql, option, value);
    }

    mutable std::map<mysql_option, unsigned int> timeouts;

private:
    // Where the variable stands as a whole word: "lock_wait_timeout" is not found inside
    // "innodb_lock_wait_timeout".
    static std::size_t FindVariable(std::string_view text, std::string_view variable) {
        for (std::size_t at = text.find(variable); at != std::string_view::npos;
             at = text.find(variable, at + 1)) {
            if (at == 0 || text[at - 1] == ' ') {
                return at;
            }
        }
        return std::string_view::npos;
    }

    std::map<std::string, Refusal> refusals_;
    mutable std::optional<Refusal> refused_;
};

const Refusal ReadOnlyInnoDb{1238, "Variable 'innodb_lock_wait_timeout' is a read only variable"};
const Refusal GlobalInnoDb{
    1229, "Variable 'innodb_lock_wait_timeout' is a GLOBAL variable and should be set with SET "
          "GLOBAL"};
const Refusal UnknownLockWait{1193, "Unknown system variable 'lock_wait_timeout'"};

struct ServerCase {
    const char* title;
    std::map<std::string, Refusal> refusals;
    // The session's values afterwards: 4 where the setting was taken, the server's default
    // where it was refused.
    bool innodbBounded;
    bool tableLocksBounded;
};
using test::PrintTo;

class OldServers : public testing::TestWithParam<ServerCase> {};

TEST_P(OldServers, ConnectAndRunWithTheSettingsTheyTake) {
    const ServerCase& c = GetParam();
    OldServerApi api(c.refusals);
    TDM dm{"", platform::SystemFileSystem(), NoSleeper(), api};
    MariaDbServer& db = Server();

    dm.ConnectTo(db.Host(), db.Database(), db.User(), db.Password(), db.Port());

    EXPECT_EQ(dm.QueryValue("select 1", 0, true), Variant(std::int64_t{1}));
    const auto bounded = [&](const char* variable) {
        return dm.QueryValue(fmt::format("select @@session.{}", variable), 0, true).ToInt64() == 4;
    };
    EXPECT_EQ(bounded("innodb_lock_wait_timeout"), c.innodbBounded);
    EXPECT_EQ(bounded("lock_wait_timeout"), c.tableLocksBounded);
    // The client's own limits stay, whatever the server took.
    EXPECT_GT(api.timeouts[MYSQL_OPT_READ_TIMEOUT], 0U);
    EXPECT_GT(api.timeouts[MYSQL_OPT_WRITE_TIMEOUT], 0U);
}

INSTANTIATE_TEST_SUITE_P(Data, OldServers,
                         testing::Values(ServerCase{"CurrentServerTakesBoth", {}, true, true},
                                         ServerCase{"MySql50RefusesBoth",
                                                    {{"innodb_lock_wait_timeout", ReadOnlyInnoDb},
                                                     {"lock_wait_timeout", UnknownLockWait}},
                                                    false,
                                                    false},
                                         ServerCase{
                                             "MySql51WithTheInnoDbPluginKnowsNoTableLockWait",
                                             {{"lock_wait_timeout", UnknownLockWait}},
                                             true,
                                             false},
                                         ServerCase{"InnoDbWaitGlobalOnly",
                                                    {{"innodb_lock_wait_timeout", GlobalInnoDb}},
                                                    false,
                                                    true}),
                         ByTitle);

TEST(OldServersFailure, AnyOtherFailureOfTheSettingsFailsTheConnection) {
    OldServerApi api(
        {{"innodb_lock_wait_timeout", {2013, "Lost connection to server during query"}}});
    TDM dm{"", platform::SystemFileSystem(), NoSleeper(), api};
    MariaDbServer& db = Server();
    try {
        dm.ConnectTo(db.Host(), db.Database(), db.User(), db.Password(), db.Port());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Lost connection to server during query");
    }
}

// An account identified via mysql_old_password, on a server without secure_auth as the old ones
// run: the program's client logs in with it and works.
TEST(OldServersLogin, AnAccountWithThePre41PasswordHashLogsIn) {
    MariaDbServer& db = Server();
    const std::string hash = db.QueryOne("select old_password('old-Pw1')").value_or("");
    ASSERT_EQ(hash.size(), 16U);
    db.Execute(fmt::format("SET GLOBAL secure_auth = 0;"
                           "DROP USER IF EXISTS 'mzold'@'127.0.0.1';"
                           "CREATE USER 'mzold'@'127.0.0.1' IDENTIFIED VIA mysql_old_password "
                           "USING '{}';"
                           "GRANT ALL ON {}.* TO 'mzold'@'127.0.0.1'",
                           hash, db.Database()));
    struct Dropped {
        MariaDbServer& db;
        ~Dropped() { db.Execute("DROP USER 'mzold'@'127.0.0.1'; SET GLOBAL secure_auth = 1"); }
    } dropped{db};
    ASSERT_EQ(db.QueryOne("select plugin from mysql.user where user = 'mzold'"),
              "mysql_old_password");
    TDM dm{"", platform::SystemFileSystem(), NoSleeper()};

    dm.ConnectTo(db.Host(), db.Database(), "mzold", "old-Pw1", db.Port());

    EXPECT_EQ(dm.QueryValue("select current_user()", "", true), Variant("mzold@127.0.0.1"));
    EXPECT_GE(dm.QueryValue("select count(*) from filial", -1, true).ToInt64(), 0);
}

} // namespace
} // namespace mz::test

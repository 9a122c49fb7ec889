/*
 * Sets up the activity tests. WatchedFileSystem wraps the real file system: it counts existence
 * checks and opens per path, runs hooks after them, and can make every write or removal fail.
 * Scenario owns one case's folders, window, clock, sleeper and files, passes them to the monitor's
 * services, and writes the sistema_tervo.ini that the monitor reads. MemoryDataModule keeps the
 * filial table as a map: it finds each statement's branch from the number after "filial_id = ",
 * reads or sets that row, and restores every row when work inside a transaction throws.
 * ActivityTest's helpers seed those rows and read them back as text.
 */
#include "test_activity_support.h"

#include "mz/Exception.h"

#include <filesystem>
#include <fmt/format.h>
#include <stdexcept>

namespace mz::test {

bool WatchedFileSystem::FileExists(const std::string& path) const {
    const bool exists = platform::FileSystem::FileExists(path);
    // The real answer is taken before the hook runs, so whatever afterLook does to the file shows
    // only on a later check of the path. Looks are counted from 1.
    const int look = ++looks[path];
    if (afterLook) {
        afterLook(path, look);
    }
    return exists;
}

platform::File WatchedFileSystem::Open(const std::string& path, platform::OpenMode mode) const {
    // The count is raised before opening, so an open that throws still counts. afterOpen runs only
    // after an open succeeds.
    ++opens[path];
    platform::File file = platform::FileSystem::Open(path, mode);
    if (afterOpen) {
        afterOpen(path);
    }
    return file;
}

std::size_t WatchedFileSystem::WriteSome(platform::File::Handle handle, const char* data,
                                         std::size_t size) const {
    // When set, every write throws the injected error before any byte is passed to the real file
    // system.
    if (writeFailure) {
        throw platform::SystemError(*writeFailure);
    }
    return platform::FileSystem::WriteSome(handle, data, size);
}

void WatchedFileSystem::RemoveFile(const std::string& path) const {
    if (removeFailure) {
        throw platform::SystemError(*removeFailure);
    }
    platform::FileSystem::RemoveFile(path);
}

// The services use the scenario's own sleeper unless a real one is passed. Members are initialised
// in their declared order, so files, clock, sleeper, regional and programDir are all built before
// services and the monitor that use them.
Scenario::Scenario(IDataModule& dm, const platform::Sleeper* realSleeper)
    : services{files, clock, realSleeper ? *realSleeper : sleeper, regional},
      monitor(dm, window, services, programDir) {
    // Creates the three folders before the default settings are written into programDir.
    for (const std::string& dir : {programDir, sendDir, replyDir}) {
        std::filesystem::create_directory(dir);
    }
    WriteSettings(DefaultSettings());
}

// Only a Good outcome returns true and puts its moment in the window's status, formatted with the
// scenario's regional settings. Every other kind returns false and shows nothing.
bool Scenario::RunActivityTest() {
    const ActivityOutcome outcome = monitor.Run();
    if (outcome.kind != ActivityOutcome::Kind::Good) {
        return false;
    }
    window.ShowStatus(ActivityStatusText(outcome.moment, regional));
    return true;
}

Settings Scenario::DefaultSettings() const {
    Settings settings;
    settings.envio = sendDir;
    settings.resposta = replyDir;
    return settings;
}

void Scenario::WriteSettings(const Settings& settings) const {
    std::string text;
    // A nullopt value leaves its key out entirely, while an empty string still writes "key=" with
    // nothing after it.
    const auto line = [&text](const char* key, const std::optional<std::string>& value) {
        if (value) {
            text += fmt::format("{}={}\r\n", key, *value);
        }
    };
    text += "[zelnor]\r\n";
    line("envio", settings.envio);
    line("resposta", settings.resposta);
    line("tempo", settings.tempo);
    text += "[FilialMatriz]\r\n";
    line("CodLogica", settings.codLogica);
    WriteBytes(programDir + "sistema_tervo.ini", text);
}

// The reply is written only when the request path itself is opened; opens of any other path do
// nothing. planted then runs with the reply already in place. Each call replaces any earlier
// afterOpen hook.
void Scenario::AnswerWith(std::string reply, std::function<void()> planted) {
    files.afterOpen = [this, reply = std::move(reply),
                       planted = std::move(planted)](const std::string& path) {
        if (path == RequestPath()) {
            WriteBytes(ReplyPath(), reply);
            if (planted) {
                planted();
            }
        }
    };
}

// Returns 0 when the reply path was never checked.
int Scenario::ReplyLooks() const {
    const auto found = files.looks.find(ReplyPath());
    return found == files.looks.end() ? 0 : found->second;
}

namespace {

// The branch a statement of the activity test is about: the number after "filial_id = ".
int BranchOf(const std::string& sql) {
    // rfind uses the last "filial_id = ", and stoi reads the leading digits after it, ignoring the
    // rest. A statement without the marker throws.
    const std::string marker = "filial_id = ";
    const auto at = sql.rfind(marker);
    if (at == std::string::npos) {
        throw std::runtime_error("no branch in: " + sql);
    }
    return std::stoi(sql.substr(at + marker.size()));
}

} // namespace

void MemoryDataModule::OpenConnection() {
    ++connects;
    if (!failure.empty()) {
        throw Exception(failure);
    }
}

Variant MemoryDataModule::QueryValue(const std::string& sql, const Variant& defaultValue,
                                     bool /*raiseErrors*/) {
    statements.push_back(sql);
    if (!failure.empty()) {
        throw Exception(failure);
    }
    const auto row = rows.find(BranchOf(sql));
    // A missing row and a NULL value both answer with the caller's default.
    if (row == rows.end() || !row->second) {
        return defaultValue;
    }
    return Variant(*row->second);
}

int MemoryDataModule::ExecuteMount(TSqlMount& mount, bool /*raiseErrors*/) {
    const std::string sql = mount.GetSql();
    statements.push_back(sql);
    if (!failure.empty()) {
        throw Exception(failure);
    }
    // The branch comes from the mount's where text, not its full SQL, and the row takes the first
    // parameter's value. With no matching row it reports 0 rows changed and adds nothing.
    const auto row = rows.find(BranchOf(mount.WhereText()));
    if (row == rows.end()) {
        return 0;
    }
    row->second = mount.GetParams()[0].Value.ToInt32();
    return 1;
}

void MemoryDataModule::RunInTransaction(const std::function<void()>& work) {
    ++transactions;
    // All rows are copied first, so a throw inside work restores them and is then rethrown. A
    // normal return keeps work's changes.
    const auto before = rows;
    try {
        work();
    } catch (...) {
        ++rollbacks;
        rows = before;
        throw;
    }
}

void ActivityTest::StoreOnly(int branch, const std::string& value) {
    dm.rows.clear();
    // "NULL" stores a null. Any other text goes through stoi, so "-5" stores -5.
    dm.rows[branch] =
        value == "NULL" ? std::nullopt : std::optional<std::int32_t>(std::stoi(value));
}

std::string ActivityTest::Stored(int branch) const {
    const auto row = dm.rows.find(branch);
    if (row == dm.rows.end()) {
        return "no row";
    }
    return row->second ? std::to_string(*row->second) : "NULL";
}

} // namespace mz::test

#include "mz/monitor/MetricsFile.h"

#include "mz/Exception.h"
#include "mz/IniFile.h"
#include "mz/log/uLog.h"
#include "mz/monitor/IntervalRules.h"
#include "mz/platform/System.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace mz {

namespace {

constexpr const char* MonitorSection = "MONITOR";
constexpr const char* PrometheusKey = "prometheus";
constexpr std::int32_t DefaultBranch = 2;
constexpr std::int64_t SecondsPerMinute = 60;
// A file held by a reader is tried again this often, this far apart.
constexpr int ReplaceTries = 20;
constexpr std::chrono::milliseconds ReplaceRetryPause{50};
constexpr int AccessDenied = 5;
constexpr int SharingViolation = 32;
// The names the file is written under before it is put in place, tried in this order.
constexpr const char* TemporarySuffixes[] = {".tmp", ".1.tmp", ".2.tmp"};

std::int64_t Milliseconds(auto duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

TestResult ResultOf(ActivityOutcome::Kind kind) noexcept {
    switch (kind) {
    case ActivityOutcome::Kind::Good:
        return TestResult::Good;
    case ActivityOutcome::Kind::BadReply:
        return TestResult::BadReply;
    case ActivityOutcome::Kind::StaleReply:
        // No request went out: the test failed with the message of its log line.
        return TestResult::Error;
    case ActivityOutcome::Kind::NoReply:
        break;
    }
    return TestResult::NoReply;
}

// The folder as configured, with a separator added when it has none at its end.
std::string FolderPrefix(std::string folder) {
    if (!folder.empty() && folder.back() != platform::PathDelimiter && folder.back() != '/') {
        folder += platform::PathDelimiter;
    }
    return folder;
}

} // namespace

const char* ProgramVersion() noexcept {
    return MZ_VERSION;
}

MetricsFile::RunningTest::RunningTest(MetricsFile& metrics) noexcept
    : metrics_(metrics), start_(metrics.services_.clock.Steady()) {}

MetricsFile::RunningTest::~RunningTest() {
    if (!done_) {
        metrics_.TestDone(TestResult::Error, start_);
    }
}

void MetricsFile::RunningTest::Done(ActivityOutcome::Kind kind) noexcept {
    done_ = true;
    metrics_.TestDone(ResultOf(kind), start_);
}

MetricsFile::MetricsFile(std::string programDirectory, std::string version,
                         const Services& services,
                         std::function<void(const std::string& text)> failed)
    : programDirectory_(std::move(programDirectory)), services_(services),
      failed_(std::move(failed)) {
    state_.version = std::move(version);
}

void MetricsFile::Started() noexcept {
    state_.up = true;
    Write();
}

void MetricsFile::Ended() noexcept {
    state_.up = false;
    Write();
}

void MetricsFile::ErrorBoxShown(bool open) noexcept {
    openBoxes_ = open ? openBoxes_ + 1 : std::max(openBoxes_ - 1, 0);
    if (state_.errorBoxOpen != (openBoxes_ > 0)) {
        state_.errorBoxOpen = openBoxes_ > 0;
        Write();
    }
}

void MetricsFile::TestDone(TestResult result,
                           std::chrono::steady_clock::time_point start) noexcept {
    const std::int64_t now = Milliseconds(services_.clock.UtcNow().time_since_epoch());
    ++state_.tests[static_cast<std::size_t>(result)];
    state_.lastTestMs = now;
    if (result == TestResult::Good) {
        state_.lastSuccessMs = now;
    }
    state_.lastTestDurationMs = Milliseconds(services_.clock.Steady() - start);
    Write();
}

void MetricsFile::Write() noexcept {
    // One read of monitor_zelnor.ini gives the folder and the interval.
    TIniValues monitorSettings;
    try {
        monitorSettings =
            IntervalFile(programDirectory_, services_.files, services_.sleeper).ReadValues();
    } catch (...) {
        // The settings cannot be read just now; the next write asks again.
        return;
    }
    std::string folder = monitorSettings.ReadString(MonitorSection, PrometheusKey, "");
    if (folder.empty()) {
        return;
    }
    Refresh(monitorSettings);
    try {
        WriteFile(FolderPrefix(std::move(folder)));
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    } catch (...) {
        ReportFailure("Unknown error");
    }
}

// The branch and the interval as the settings files give them now; a branch that cannot be read
// keeps the one read before.
void MetricsFile::Refresh(const TIniValues& monitorSettings) noexcept {
    state_.intervalSeconds =
        std::int64_t{ClampInterval(IntervalFile::IntervalOf(monitorSettings, 0))} *
        SecondsPerMinute;
    try {
        state_.branch =
            TIniFile(programDirectory_ + "sistema_tervo.ini", services_.files, services_.sleeper)
                .ReadInteger("FilialMatriz", "CodLogica", DefaultBranch);
    } catch (...) {
    }
}

// Written under a temporary name in the same folder, then put in place in one step: an exporter
// reads the old file or the new one, never a part, and never the temporary (not "*.prom"). A
// file of ours left at a temporary name is opened again and emptied; anything else in the way
// (a folder, a link, a file held open) leaves it to the next name.
void MetricsFile::WriteFile(const std::string& folder) const {
    const std::string path = folder + MetricsFileName;
    std::optional<Exception> firstFailure;
    for (const char* suffix : TemporarySuffixes) {
        const std::string temporary = path + suffix;
        platform::File file;
        try {
            file = services_.files.Open(temporary, platform::OpenMode::CreateExclusive);
        } catch (const platform::SystemError& error) {
            if (!firstFailure) {
                firstFailure.emplace(
                    platform::FileErrorMessage("Cannot create file", temporary, error.Error()));
            }
            continue;
        }
        PutInPlace(std::move(file), temporary, path);
        return;
    }
    throw *firstFailure;
}

void MetricsFile::PutInPlace(platform::File file, const std::string& temporary,
                             const std::string& path) const {
    const platform::FileSystem& files = services_.files;
    try {
        file.Write(MetricsText(state_));
        file.Close();
    } catch (const platform::SystemError& error) {
        file = platform::File(); // closed first: Windows removes no open file
        files.DeleteFile(temporary);
        throw Exception(platform::FileErrorMessage("Cannot create file", temporary, error.Error()));
    }
    try {
        ReplaceRetrying(temporary, path);
    } catch (const platform::SystemError& error) {
        files.DeleteFile(temporary);
        throw Exception(platform::FileErrorMessage("Cannot create file", path, error.Error()));
    }
}

// Windows refuses to replace a file a reader holds open, as an exporter does while it serves
// a scrape: tried again for about a second before the write counts as failed.
void MetricsFile::ReplaceRetrying(const std::string& temporary, const std::string& path) const {
    for (int attempt = 1;; ++attempt) {
        try {
            services_.files.ReplaceFileAtomically(temporary, path);
            return;
        } catch (const platform::SystemError& error) {
            const int code = error.Error().code;
            if ((code != AccessDenied && code != SharingViolation) || attempt == ReplaceTries) {
                throw;
            }
        }
        services_.sleeper.Sleep(ReplaceRetryPause);
    }
}

void MetricsFile::ReportFailure(const std::string& text) noexcept {
    if (failureLogged_) {
        return;
    }
    failureLogged_ = true;
    try {
        WriteLog(services_, MetricsFailureLogMessage + text);
    } catch (...) {
        // The log is the last place this could go.
    }
    try {
        if (failed_) {
            failed_(text);
        }
    } catch (...) {
        // As above.
    }
}

} // namespace mz

#include "mz/monitor/HandlerGuard.h"

#include <exception>
#include <optional>
#include <utility>

namespace mz {

std::string ErrorMessageText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

HandlerGuard::HandlerGuard(Reporter report, Reporter overflow, Poster post)
    : report_(std::move(report)), overflow_(std::move(overflow)), post_(std::move(post)) {}

namespace {

// The box's text of the failure that left handler; nothing when it returned.
std::optional<std::string> FailureOf(const std::function<void()>& handler) noexcept {
    std::string message;
    try {
        handler();
        return std::nullopt;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    try {
        return ErrorMessageText(message);
    } catch (...) {
        return std::string();
    }
}

} // namespace

void HandlerGuard::Run(const std::function<void()>& handler) noexcept {
    std::optional<std::string> text = FailureOf(handler);
    if (!text) {
        return;
    }
    if (ReportOpen()) {
        try {
            overflow_(*text);
        } catch (...) {
            // The overflow is the last place a message can go.
        }
        return;
    }
    reportPending_ = true;
    try {
        post_([this, text = std::move(*text)]() mutable {
            reportPending_ = false;
            Report(std::move(text));
        });
    } catch (...) {
        // Not posted: nothing is pending, and the next failure may try again.
        reportPending_ = false;
    }
}

void HandlerGuard::RunReportingNow(const std::function<void()>& handler) noexcept {
    if (std::optional<std::string> text = FailureOf(handler)) {
        Report(std::move(*text));
    }
}

void HandlerGuard::Report(std::string text) noexcept {
    if (reportOpen_) {
        // Inside the report on screen: its turn comes when that one has closed.
        try {
            waiting_.push_back(std::move(text));
        } catch (...) {
            // Out of memory: this report is lost, the one on screen goes on.
        }
        return;
    }
    reportOpen_ = true;
    for (;;) {
        try {
            report_(text);
        } catch (...) {
            // As above.
        }
        if (waiting_.empty()) {
            break;
        }
        text = std::move(waiting_.front());
        waiting_.pop_front();
    }
    reportOpen_ = false;
}

} // namespace mz

// The events in the Windows Event Log: source "Monitor Zelnor" in the Application log, its
// messages in the program's message table (app/win32/MonitorZelnorEvents.mc), the insertion
// strings below.
#include "mz/platform/EventLog.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace mz::platform {

namespace {

constexpr const wchar_t* SourceName = L"Monitor Zelnor";

std::wstring Widen(std::string_view cp1252) {
    const int size =
        ::MultiByteToWideChar(1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), out.data(),
                          size);
    return out;
}

WORD TypeOf(EventLevel level) noexcept {
    switch (level) {
    case EventLevel::Error:
        return EVENTLOG_ERROR_TYPE;
    case EventLevel::Warning:
        return EVENTLOG_WARNING_TYPE;
    case EventLevel::Notice:
    case EventLevel::Information:
        break;
    }
    return EVENTLOG_INFORMATION_TYPE;
}

} // namespace

std::vector<std::wstring> EventInsertionStrings(const MonitorEvent& event) {
    const std::wstring branch = std::to_wstring(event.branch);
    switch (event.id) {
    case EventId::Started:
        return {Widen(event.text), branch};
    case EventId::NoReply:
    case EventId::BadReply:
        return {branch};
    case EventId::TestError:
        return {branch, Widen(event.text)};
    case EventId::Recovered:
        return {branch, std::to_wstring(event.failedTests)};
    case EventId::MetricsFailed:
    case EventId::StartUpFailed:
        return {Widen(event.text)};
    case EventId::Ended:
        break;
    }
    return {};
}

namespace {

class WindowsEventLog : public IEventLog {
public:
    // An unregistered source still logs: Event Viewer then shows the insertion strings without
    // the message around them.
    WindowsEventLog() : source_(::RegisterEventSourceW(nullptr, SourceName)) {}
    ~WindowsEventLog() override {
        if (source_ != nullptr) {
            ::DeregisterEventSource(source_);
        }
    }
    WindowsEventLog(const WindowsEventLog&) = delete;
    WindowsEventLog& operator=(const WindowsEventLog&) = delete;

    void Report(const MonitorEvent& event) noexcept override {
        if (source_ == nullptr) {
            return;
        }
        try {
            const std::vector<std::wstring> strings = EventInsertionStrings(event);
            std::vector<LPCWSTR> pointers;
            pointers.reserve(strings.size());
            for (const std::wstring& s : strings) {
                pointers.push_back(s.c_str());
            }
            ::ReportEventW(source_, TypeOf(LevelOf(event.id)), 0, EventMessageId(event.id), nullptr,
                           static_cast<WORD>(pointers.size()), 0,
                           pointers.empty() ? nullptr : pointers.data(), nullptr);
        } catch (...) {
            // Out of memory for the strings: the event is passed over.
        }
    }

private:
    HANDLE source_;
};

} // namespace

std::unique_ptr<IEventLog> OpenSystemEventLog() {
    return std::make_unique<WindowsEventLog>();
}

} // namespace mz::platform

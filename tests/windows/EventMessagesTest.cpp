// The Event Log's messages of every event, as Event Viewer words them from the program's
// message table: in Portuguese the program's own texts, in English their translation.
#include "mz/MonitorEvents.h"
#include "mz/platform/EventLog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace mz {
namespace {

// Language identifiers that MAKELANGID turns into the language of the message table entry.
constexpr WORD Portuguese = 0x0416;
constexpr WORD English = 0x0409;

// Converts code page 1252 text to UTF-16. That code page maps each byte to one unit, so the input
// length is enough room. The result is cut to what MultiByteToWideChar wrote, and a failure (0)
// gives an empty string.
std::wstring Widen(const std::string& cp1252) {
    std::wstring out(cp1252.size(), L'\0');
    const int size = MultiByteToWideChar(1252, 0, cp1252.data(), static_cast<int>(cp1252.size()),
                                         out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// The program beside this test, loaded for its resources only.
class ProgramMessages : public testing::Test {
protected:
    // Looks for MonitorZelnor.exe in this test's own folder, keeping the path up to and including
    // its last backslash.
    void SetUp() override {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring path(self);
        path = path.substr(0, path.find_last_of(L'\\') + 1) + L"MonitorZelnor.exe";
        // Loaded as a data file, so only its resources are read and none of its code runs.
        module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }

    // Formats the event's message from the program's table in the given language, with the event's
    // insertion strings filling %1, %2 and so on.
    std::wstring Message(const MonitorEvent& event, WORD language) const {
        const std::vector<std::wstring> strings = platform::EventInsertionStrings(event);
        std::vector<DWORD_PTR> arguments;
        arguments.reserve(strings.size());
        for (const std::wstring& s : strings) {
            // FORMAT_MESSAGE_ARGUMENT_ARRAY reads the inserts as an array of pointer-sized values.
            // Each one is the address of a string that strings keeps alive until FormatMessageW
            // returns.
            arguments.push_back(reinterpret_cast<DWORD_PTR>(s.c_str()));
        }
        wchar_t* text = nullptr;
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                FORMAT_MESSAGE_ARGUMENT_ARRAY,
            module_, platform::EventMessageId(event.id), MAKELANGID(language, 0) & 0xFFFF,
            reinterpret_cast<LPWSTR>(&text), 0,
            arguments.empty() ? nullptr : reinterpret_cast<va_list*>(arguments.data()));
        // A failed lookup returns length 0 and gives "(none)", which then shows up in the failed
        // comparison.
        std::wstring out = length == 0 ? L"(none)" : std::wstring(text, length);
        LocalFree(text);
        // Message table texts end with a line break, which is dropped before the comparison.
        while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) {
            out.pop_back();
        }
        return out;
    }

private:
    HMODULE module_ = nullptr;
};

struct EventCase {
    MonitorEvent event;
    const wchar_t* english;
};

TEST_F(ProgramMessages, EveryEventReadsInBothLanguages) {
    // The English texts show how the fields are used: the second is the branch and the last is the
    // count of failed tests. For example, Recovered with 26 and 3 reads "branch 26 ... after 3
    // failed tests".
    const EventCase cases[] = {
        {{EventId::Started, 2, "C:\\Tervo\\", 0},
         L"Monitor Zelnor started in the folder C:\\Tervo\\, branch 2."},
        {{EventId::Ended, 2, "", 0}, L"Monitor Zelnor ended."},
        {{EventId::NoReply, 26, "", 1}, L"Activity test of branch 26: no reply from Zelnor."},
        {{EventId::BadReply, 26, "", 1},
         L"Activity test of branch 26: the reply from Zelnor was not OK."},
        {{EventId::TestError, 0, "Filial n\xE3o identificada.", 1},
         L"Activity test of branch 0 failed: Filial n\u00E3o identificada."},
        {{EventId::Recovered, 26, "", 3},
         L"The Zelnor link of branch 26 is good again after 3 failed tests."},
        {{EventId::MetricsFailed, 2, "Cannot create file \"x\". Access denied", 0},
         L"monitor_zelnor.prom could not be written: Cannot create file \"x\". Access denied"},
        {{EventId::StartUpFailed, 2, "Unable to write to C:\\T\\monitor_zelnor.ini.", 0},
         L"Monitor Zelnor start-up failed: Unable to write to C:\\T\\monitor_zelnor.ini."},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event.id));
        // The Portuguese message must equal the program's own EventText for the event, widened
        // from code page 1252, so the message table and the code must agree.
        EXPECT_EQ(Message(c.event, Portuguese), Widen(EventText(c.event)));
        EXPECT_EQ(Message(c.event, English), c.english);
    }
}

} // namespace
} // namespace mz

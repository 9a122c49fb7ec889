#include "mz/platform/ShowRequests.h"

#include <utility>
#include <windows.h>

namespace mz::platform {

namespace {

constexpr const char* WindowClass = "MonitorZelnor.ShowRequests";
constexpr const char* RequestMessage = "MonitorZelnor.ShowFromTray";

// The hidden window's title, which names the program directory.
std::string WindowTitle(const std::string& programDirectory) {
    return "Monitor Zelnor " + programDirectory;
}

} // namespace

// A hidden top-level window of the program's own class: a second copy finds it by its title
// and posts the registered message, which the creating thread's loop hands to show.
class ShowRequests::Listener {
public:
    Listener(const std::string& programDirectory, std::function<void()> show)
        : show_(std::move(show)), request_(RegisterWindowMessageA(RequestMessage)) {
        const HINSTANCE instance = GetModuleHandleA(nullptr);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Procedure;
        wc.hInstance = instance;
        wc.lpszClassName = WindowClass;
        RegisterClassExA(&wc); // a class registered already is left as it is
        window_ = CreateWindowExA(0, WindowClass, WindowTitle(programDirectory).c_str(), WS_POPUP,
                                  0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
        if (window_ != nullptr) {
            SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            // Lets a second copy of the same user post its request past UIPI.
            ChangeWindowMessageFilterEx(window_, request_, MSGFLT_ALLOW, nullptr);
        }
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }

    bool Valid() const noexcept { return window_ != nullptr && request_ != 0; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Listener*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self != nullptr && msg == self->request_) {
            self->show_();
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    std::function<void()> show_;
    UINT request_;
    HWND window_ = nullptr;
};

ShowRequests::ShowRequests(const std::string& programDirectory, std::function<void()> show) {
    auto listener = std::make_unique<Listener>(programDirectory, std::move(show));
    if (listener->Valid()) {
        listener_ = std::move(listener);
    }
}

ShowRequests::~ShowRequests() = default;

bool AskRunningCopyToShow(const std::string& programDirectory) {
    const HWND running = FindWindowA(WindowClass, WindowTitle(programDirectory).c_str());
    const UINT request = RegisterWindowMessageA(RequestMessage);
    if (running == nullptr || request == 0) {
        return false;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    // The running copy may then bring its window to the front.
    AllowSetForegroundWindow(process);
    return PostMessageA(running, request, 0, 0) != FALSE;
}

} // namespace mz::platform

#pragma once
#include "Handles.h"
#include "MessageRoute.h"

#include <functional>
#include <optional>
#include <string>

namespace mz {
enum class TrayEvent; // mz/monitor/InputRules.h
}

namespace mz::win {

// The tray's hidden window: it owns the notification-area icon and its menu, and hands the
// icon's callbacks and the menu's items to the core. Its class and title name the program
// directory: installers find the copy running from their folder by them and close it through
// the menu's second item.
class TrayIcon {
public:
    struct Handlers {
        std::function<void(TrayEvent)> input;
        std::function<void()> settings; // the menu's first item
        std::function<void()> close;    // the menu's second item
    };

    static constexpr const char* WindowClass = "MonitorZelnor.Tray";
    static constexpr UINT CallbackMessage = WM_USER + 1;

    TrayIcon(HINSTANCE instance, const std::string& programDirectory, HICON icon,
             Handlers handlers);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    HWND Window() const noexcept { return window_.Get(); }
    bool IconAdded() const noexcept { return registration_ && registration_->Added(); }

    // The menu at the pointer; returns once it has closed.
    void OpenMenu();

private:
    friend class MessageRoute<TrayIcon>;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    Handlers handlers_;
    UINT taskbarCreated_;
    WindowHandle window_;
    MenuHandle menu_;
    std::optional<TrayIconRegistration> registration_;
};

} // namespace mz::win

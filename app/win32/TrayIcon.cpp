/*
 * Keeps the program's notification-area icon on a hidden top-level window. The constructor creates
 * that window and routes its messages here, builds the two-item popup menu and registers the icon.
 * HandleMessage turns icon callbacks into TrayEvent values for handlers_.input and menu choices
 * into the settings or close handler. It also adds the icon again when the taskbar is recreated.
 */
#include "TrayIcon.h"

#include "mz/monitor/InputRules.h"
#include "mz/monitor/ProgramTexts.h"
#include "resource.h"

#include <cstring>
#include <utility>

namespace mz::win {

namespace {

MenuHandle BuildMenu() {
    MenuHandle menu(CreatePopupMenu());
    AppendMenuA(menu.Get(), MF_STRING, IDM_CONFIGURACOES, SettingsMenuText);
    AppendMenuA(menu.Get(), MF_STRING, IDM_FECHAR, CloseMenuText);
    return menu;
}

// Version 3 callbacks: the mouse message or the keyboard selection in lParam.
TrayEvent ToTrayEvent(LPARAM event) {
    switch (LOWORD(event)) {
    case WM_LBUTTONUP:
        return TrayEvent::LeftClick;
    case WM_LBUTTONDBLCLK:
        return TrayEvent::LeftDoubleClick;
    case WM_RBUTTONUP:
        return TrayEvent::RightButtonUp;
    case NIN_KEYSELECT:
        return TrayEvent::KeyboardSelect;
    default:
        return TrayEvent::Other;
    }
}

NOTIFYICONDATAA IconData(HWND window, HICON icon) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    // The window's only icon. The callback never checks this id, because one window carries one
    // icon.
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayIcon::CallbackMessage;
    data.hIcon = icon;
    // Copies at most one byte less than the buffer; the value-initialised last byte stays zero, so
    // a long title is cut short but stays terminated.
    std::strncpy(data.szTip, ApplicationTitle, sizeof data.szTip - 1);
    data.uVersion = NOTIFYICON_VERSION;
    return data;
}

} // namespace

TrayIcon::TrayIcon(HINSTANCE instance, const std::string& programDirectory, HICON icon,
                   Handlers handlers)
    : handlers_(std::move(handlers)), taskbarCreated_(RegisterWindowMessageA("TaskbarCreated")) {
    RegisterRoutedClass(instance, WindowClass);
    // A plain hidden top-level window rather than a message-only one: only top-level windows
    // hear the "TaskbarCreated" broadcast.
    const std::string title = std::string(ApplicationTitle) + " " + programDirectory;
    window_ = WindowHandle(CreateWindowExA(0, WindowClass, title.c_str(), WS_POPUP, 0, 0, 0, 0,
                                           nullptr, nullptr, instance, nullptr));
    MessageRoute<TrayIcon>::Attach(window_.Get(), this);
    menu_ = BuildMenu();
    // Registered last, once the window and the menu exist, so callbacks and menu commands have
    // both to work with.
    registration_.emplace(IconData(window_.Get(), icon));
}

LRESULT TrayIcon::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CallbackMessage) {
        handlers_.input(ToTrayEvent(lParam));
        return 0;
    }
    // A high word of zero marks a menu command rather than a control's notification.
    if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
        if (LOWORD(wParam) == IDM_CONFIGURACOES) {
            handlers_.settings();
        } else if (LOWORD(wParam) == IDM_FECHAR) {
            handlers_.close();
        }
        return 0;
    }
    // taskbarCreated_ is zero when the registration failed; without this check, the WM_NULL that
    // OpenMenu posts (message zero) would add the icon again.
    if (msg == taskbarCreated_ && taskbarCreated_ != 0 && registration_) {
        registration_->Add();
        return 0;
    }
    return DefWindowProcA(window_.Get(), msg, wParam, lParam);
}

void TrayIcon::OpenMenu() {
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window_.Get());
    TrackPopupMenu(menu_.Get(), TPM_LEFTBUTTON | TPM_RIGHTBUTTON, at.x, at.y, 0, window_.Get(),
                   nullptr);
    // The posted WM_NULL after the menu closes is the well-known step that lets the next menu open
    // and close properly.
    PostMessageA(window_.Get(), WM_NULL, 0, 0);
}

} // namespace mz::win

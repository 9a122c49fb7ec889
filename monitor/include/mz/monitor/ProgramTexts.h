#pragma once

// The texts every front end shows, in Windows-1252: a front end takes them from here and types
// none of its own.
namespace mz {

// The caption of every error box, the taskbar button and the tray icon's tip.
inline constexpr const char* ApplicationTitle = "Monitor Zelnor";
// The main window's caption, which keeps the version the window was first drawn with.
inline constexpr const char* WindowCaption = "Monitor Zelnor 1.0.0";
// The status line before the first good test.
inline constexpr const char* InitialStatusText =
    "Salve a configura\xE7\xE3o para ativar o monitoramento.";
inline constexpr const char* IntervalLabelText = "Intervalo de cria\xE7\xE3o do arquivo:";
inline constexpr const char* MinutesLabelText = "minuto(s)";
// Buttons and menu items: "&" marks the letter that Alt takes.
inline constexpr const char* SaveButtonText = "&Salvar";
inline constexpr const char* CancelButtonText = "&Cancelar";
inline constexpr const char* SettingsMenuText = "&Configura\xE7\xF5"
                                                "es";
inline constexpr const char* CloseMenuText = "&Fechar";

} // namespace mz

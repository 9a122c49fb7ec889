#pragma once

#include "mz/monitor/InputRules.h"

#include <QKeyEvent>
#include <QSystemTrayIcon>

namespace mz {

// Qt's keys and tray activations as the core's input rules know them.
KeyPress ToKeyPress(const QKeyEvent& event, Focus focus);
TrayEvent ToTrayEvent(QSystemTrayIcon::ActivationReason reason);

// Hands a key press to the core: the key itself, or the character it types into the field.
// True when the core took it, and the widget must not.
bool TakenByCore(InputRules& input, const QKeyEvent& event, Focus focus);

} // namespace mz

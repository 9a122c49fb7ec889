#include "Desktop.h"

#include "mz/Text.h"
#include "mz/monitor/MonitorCore.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace mz {

namespace {

// The error box. Ctrl+C copies its caption, text and button, as a Windows message box does, so
// the message can be pasted into a mail to whoever looks after the PC.
class ErrorBox : public QMessageBox {
public:
    ErrorBox(const QString& text, QWidget* owner)
        : QMessageBox(QMessageBox::Critical, QString::fromStdString(Cp1252ToUtf8(ApplicationTitle)),
                      text, QMessageBox::Ok, owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            const QString rule = QStringLiteral("---------------------------\n");
            QGuiApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text() +
                                                  u'\n' + rule + QStringLiteral("OK\n") + rule);
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

void Desktop::ShowErrorBox(QWidget* owner, const QString& text) const {
    // Modal to the program's window only: an application-modal box would also block the tray
    // icon, and the tray must stay usable while a message waits for its OK.
    ErrorBox box(text, owner);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

bool Desktop::TrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Desktop::Quit() const {
    QCoreApplication::exit(0);
}

void Desktop::Beep() const {
    QApplication::beep();
}

} // namespace mz

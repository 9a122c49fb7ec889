#include "Program.h"

#include "Desktop.h"
#include "mz/Text.h"
#include "mz/data/UDM.h"
#include "mz/monitor/ProgramStart.h"
#include "uFrmInicio.h"

#include <QApplication>

namespace mz {

namespace {

class QtWindow : public IProgramWindow {
public:
    QtWindow(const WindowSetup& setup, const Desktop& desktop)
        : window_(FrmInicioSetup{setup.programDirectory, setup.tickPeriod}, setup.services,
                  setup.events, desktop, setup.regional) {}
    MonitorCore& Core() noexcept override { return window_.Core(); }

private:
    TFrmInicio window_;
};

class QtFrontEnd : public IFrontEnd {
public:
    std::unique_ptr<IProgramWindow> MakeWindow(const WindowSetup& setup) override {
        return std::make_unique<QtWindow>(setup, desktop_);
    }
    int RunLoop() override { return QApplication::exec(); }

private:
    const Desktop desktop_{};
};

} // namespace

// The composition root of the Qt program: the application object, then the start-up every
// front end shares.
int RunMonitorZelnor(int argc, char** argv, std::chrono::milliseconds tickPeriod) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(Cp1252ToUtf8(ApplicationTitle)));
    QApplication::setApplicationVersion(QStringLiteral(MZ_VERSION));
    // The window spends its life hidden; closing a message box must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());

    QtFrontEnd frontEnd;
    return RunProgram(frontEnd, ProgramStart{tickPeriod, false},
                      [](const std::string& programDirectory, const Services& services) {
                          return std::make_unique<TDM>(programDirectory, services.files,
                                                       services.sleeper);
                      });
}

} // namespace mz

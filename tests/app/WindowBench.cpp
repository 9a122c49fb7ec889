#include "WindowBench.h"

#include <QLabel>
#include <QLineEdit>

namespace mz::test {

void RecordingSleeper::Sleep(std::chrono::milliseconds duration) const {
    sleeps_.push_back(duration);
    // The hook runs after the sleep is recorded, so the bench can note what the window shows in
    // the middle of a wait, as markShownDuringSleep does.
    during_();
}

WindowBench::~WindowBench() {
    // The window goes first and events are processed afterwards, so anything its teardown posted
    // runs while the rest of the bench is still alive.
    window.reset();
    Settle();
}

TFrmInicio& WindowBench::Create(const platform::FileSystem& files) {
    // Services is held by pointer so the window, which is built on it, keeps a stable reference
    // for as long as it lives.
    services = std::make_unique<Services>(Services{files, clock, sleeper, regionalOwner.Current()});
    window = std::make_unique<TFrmInicio>(FrmInicioSetup{dir.Path()}, *services, events, desktop,
                                          regionalOwner);
    return *window;
}

std::vector<std::string> WindowBench::LogLines() const {
    return MonthLogMessages(dir.Root(), clock.now.month);
}

void RecordingDesktop::ShowErrorBox(QWidget* /*owner*/, const QString& text) const {
    bench_.errors << text;
    bench_.duringError();
}

bool RecordingDesktop::TrayAvailable() const {
    return bench_.trayAvailable;
}

void RecordingDesktop::Quit() const {
    // With recordQuits false the real quit runs, ending the application's loop.
    if (bench_.recordQuits) {
        ++bench_.quits;
    } else {
        Desktop::Quit();
    }
}

void RecordingDesktop::Beep() const {
    ++bench_.beeps;
}

namespace {

class StandInDataModule : public IDataModule {
public:
    explicit StandInDataModule(std::function<void()> open) : open_(std::move(open)) {}
    void OpenConnection() override { open_(); }
    // Every query answers with the default it is given, so a sequence read from it is always that
    // default.
    Variant QueryValue(const std::string&, const Variant& def, bool) override { return def; }
    int ExecuteMount(TSqlMount&, bool) override { return 0; }
    // No real transaction: the work simply runs once, in place.
    void RunInTransaction(const std::function<void()>& work) override { work(); }

private:
    std::function<void()> open_;
};

class StandInTest : public IActivityTest {
public:
    StandInTest(std::function<bool()> run, const Clock& clock)
        : run_(std::move(run)), clock_(clock) {}
    ActivityOutcome Run() override {
        if (run_()) {
            // A good reply is stamped with the clock's moment; any other result is reported as no
            // reply, with no moment.
            return {ActivityOutcome::Kind::Good, clock_.Now(), {}};
        }
        return {ActivityOutcome::Kind::NoReply, {}, {}};
    }

private:
    std::function<bool()> run_;
    const Clock& clock_;
};

} // namespace

void AttachDataModule(TFrmInicio& window, std::function<void()> open, std::function<bool()> run,
                      const Clock& clock) {
    // Kept per window for as long as the program runs: the core refers to them until detached.
    static std::vector<std::unique_ptr<StandInDataModule>> modules;
    // The vector is never cleared, so each call adds one module that stays alive until the program
    // ends.
    modules.push_back(std::make_unique<StandInDataModule>(std::move(open)));
    window.Core().AttachDataModule(*modules.back(),
                                   std::make_unique<StandInTest>(std::move(run), clock));
}

void WindowBench::StartUp() {
    window->Core().Window().Start(false);
    Settle();
}

void WindowBench::BringUp() {
    window->Core().Window().ShowRequested();
    // The offscreen platform does not activate a window shown again; a desktop does.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window.get());
    QT_WARNING_POP
    Settle();
}

void WindowBench::Settle() const {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A second pass runs the events that the first pass posted.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WindowBench::SetFieldText(const QString& text) const {
    // Replaces the inner line edit's whole text directly.
    window->EdtMinutos().findChild<QLineEdit*>()->setText(text);
}

bool WindowBench::IsMarkShown() const {
    // The sleeper can call this before Create or after the window is destroyed, when there is
    // nothing to show.
    if (!window) {
        return false;
    }
    const auto* mark = window->findChild<QLabel*>(QStringLiteral("ImgOK"));
    return mark != nullptr && mark->isVisible();
}

} // namespace mz::test

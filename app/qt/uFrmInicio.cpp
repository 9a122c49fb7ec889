#include "uFrmInicio.h"

#include "IntervalEdit.h"
#include "QtInput.h"
#include "mz/Text.h"
#include "ui_uFrmInicio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

// Q_INIT_RESOURCE must be used outside any namespace; it keeps the pictures linked in from
// the static library.
static void InitProgramResources() {
    Q_INIT_RESOURCE(resources);
}

namespace mz {

namespace {

QString FromCp1252(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

} // namespace

TFrmInicio::TFrmInicio(const FrmInicioSetup& setup, const Services& services, IEventLog& events,
                       const Desktop& desktop, RegionalSettingsOwner& regional, QWidget* parent)
    : QWidget(parent), desktop_(desktop),
      core_(setup.programDirectory, services, regional, *this, events),
      ui_(std::make_unique<Ui::TFrmInicio>()), tmrTempo_(this), TrayMenu_(this), IconeTray_(this) {
    InitProgramResources();
    BuildLayout();
    // The timer counts from the building of the window, before the settings are loaded and
    // before the data module exists; the core holds its tests until then.
    tmrTempo_.setObjectName(QStringLiteral("tmrTempo"));
    tmrTempo_.setInterval(setup.tickPeriod);
    connect(&tmrTempo_, &QTimer::timeout, this, &TFrmInicio::tmrTempoTimer);
    tmrTempo_.start();
    BuildTray();
    qApp->installEventFilter(this);
    core_.Window().Created();
}

TFrmInicio::~TFrmInicio() {
    qApp->removeEventFilter(this);
    tmrTempo_.stop();
    IconeTray_.hide();
}

void TFrmInicio::BuildLayout() {
    // The layout's font is a Windows one; prefer the closest metrics a desktop offers.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(372, 152);
    // The taskbar button carries the application title; the caption keeps its version.
    setWindowTitle(FromCp1252(WindowCaption));
    setWindowIconText(FromCp1252(ApplicationTitle));
    ui_->lbl1->setText(FromCp1252(IntervalLabelText));
    ui_->lbl3->setText(FromCp1252(MinutesLabelText));
    ui_->btnBtnSalvar->setText(FromCp1252(SaveButtonText));
    ui_->btnBtnCancelar->setText(FromCp1252(CancelButtonText));
    // Alt and the marked letter reach the window as keys, and the core's rules run them.
    for (QPushButton* button : {ui_->btnBtnSalvar, ui_->btnBtnCancelar}) {
        button->setShortcut(QKeySequence());
    }
    setWindowIcon(ProgramIcon());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Labels take the width of their text, as they do in the font the layout was drawn for;
    // a wider substitute font must not cut them off.
    for (QLabel* label : {ui_->lbl1, ui_->lbl3}) {
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
    ui_->ImgOK->hide();
    ui_->EdtMinutos->Attach(core_);
    statPanel_.setObjectName(QStringLiteral("statPanel"));
    ui_->statBar->addWidget(&statPanel_, 1);
    setTabOrder(ui_->EdtMinutos, ui_->btnBtnSalvar);
    setTabOrder(ui_->btnBtnSalvar, ui_->btnBtnCancelar);

    connect(ui_->btnBtnSalvar, &QPushButton::clicked, this,
            [this] { core_.Window().SavePressed(); });
    connect(ui_->btnBtnCancelar, &QPushButton::clicked, this,
            [this] { core_.Window().CancelPressed(); });
}

TIntervalEdit& TFrmInicio::EdtMinutos() const {
    return *ui_->EdtMinutos;
}

QString TFrmInicio::StatusText() const {
    return statPanel_.text();
}

bool TFrmInicio::IsActive() const {
    return isVisible() && !isMinimized() && isActiveWindow();
}

std::string TFrmInicio::IntervalText() const {
    return EdtMinutos().Text();
}

void TFrmInicio::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TFrmInicio::SetIntervalText(const std::string& text) {
    EdtMinutos().SetText(text);
}

void TFrmInicio::Post(std::function<void()> action) {
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void TFrmInicio::ShowError(const std::string& text) {
    desktop_.ShowErrorBox(this, FromCp1252(text));
}

void TFrmInicio::ShowStatus(const std::string& text) {
    statPanel_.setText(FromCp1252(text));
}

void TFrmInicio::ShowSavedMark(bool shown) {
    ui_->ImgOK->setVisible(shown);
}

void TFrmInicio::tmrTempoTimer() {
    core_.Tick();
}

Focus TFrmInicio::FocusOf(const QObject* watched) const {
    if (watched == ui_->btnBtnSalvar) {
        return Focus::SaveButton;
    }
    if (watched == ui_->btnBtnCancelar) {
        return Focus::CancelButton;
    }
    // The field's own text box, which takes keys sent to it directly.
    if (watched->parent() == ui_->EdtMinutos) {
        return Focus::Field;
    }
    return Focus::Other;
}

bool TFrmInicio::eventFilter(QObject* watched, QEvent* event) {
    // Seen for every widget of the program before the widget itself; the field hands the keys
    // that reach it to the core itself.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && watched != ui_->EdtMinutos) {
        if (TakenByCore(core_.Input(), *static_cast<QKeyEvent*>(event), FocusOf(watched))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmInicio::closeEvent(QCloseEvent* event) {
    event->ignore();
    core_.Window().CloseRequested();
}

void TFrmInicio::EndProgram() {
    // Queued, so that it is taken out by whichever loop processes messages next, and the main
    // loop ends only once the running handler has returned.
    QMetaObject::invokeMethod(
        this, [this] { desktop_.Quit(); }, Qt::QueuedConnection);
}

void TFrmInicio::Beep() {
    desktop_.Beep();
}

} // namespace mz

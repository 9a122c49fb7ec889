/*
 * Implements the interval field as a spin box that changes nothing by itself: its steppers, wheel
 * and the keys the core claims go to the attached MonitorCore's input rules, and its text crosses
 * between Qt's UTF-8 and the core's Windows-1252. Until Attach, the steppers and wheel do nothing,
 * keys get the spin box's default handling, and Value reads MinInterval.
 */
#include "IntervalEdit.h"

#include "QtInput.h"
#include "mz/Text.h"
#include "mz/monitor/MonitorCore.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace mz {

TIntervalEdit::TIntervalEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    SetText(IntervalText(MinInterval));
}

void TIntervalEdit::Attach(MonitorCore& core) {
    core_ = &core;
}

std::string TIntervalEdit::Text() const {
    return Utf8ToCp1252(text().toStdString());
}

void TIntervalEdit::SetText(const std::string& text) {
    lineEdit()->setText(QString::fromStdString(Cp1252ToUtf8(text)));
}

std::int32_t TIntervalEdit::Value() const {
    return core_ != nullptr ? core_->ReadInterval(Text()) : MinInterval;
}

void TIntervalEdit::stepBy(int steps) {
    if (core_ != nullptr) {
        core_->Input().StepperUsed(steps);
    }
}

// Every text is acceptable and fixup is empty, so Qt never rejects or rewrites what is typed or
// pasted.
QValidator::State TIntervalEdit::validate(QString& /*input*/, int& /*pos*/) const {
    return QValidator::Acceptable;
}

void TIntervalEdit::fixup(QString& /*input*/) const {}

QAbstractSpinBox::StepEnabled TIntervalEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

void TIntervalEdit::keyPressEvent(QKeyEvent* event) {
    // Accepted without the base handler, so a key the core took is not also typed or stepped.
    if (core_ != nullptr && TakenByCore(core_->Input(), *event, Focus::Field)) {
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TIntervalEdit::wheelEvent(QWheelEvent* event) {
    if (core_ != nullptr) {
        core_->Input().WheelTurned(event->angleDelta().y());
    }
    // Accepted even without a core, so the wheel never reaches a parent widget.
    event->accept();
}

} // namespace mz

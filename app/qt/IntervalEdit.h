#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

namespace mz {

class MonitorCore;

// The interval field: a text box with up and down buttons. Its keys, typing, steppers and wheel
// go to the core's input rules; what the user types or pastes is never validated or corrected.
class TIntervalEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit TIntervalEdit(QWidget* parent = nullptr);

    // The core whose rules the field's input goes to.
    void Attach(MonitorCore& core);

    // The field's text as the core reads it (Windows-1252).
    std::string Text() const;
    void SetText(const std::string& text);
    // The number written in the field, unclamped; no number reads as the minimum.
    std::int32_t Value() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    MonitorCore* core_ = nullptr;
};

} // namespace mz

/*
 * Mouse, timer and keyboard input all end in Step, which moves the position, repaints and emits
 * Scrolled. pressed_ holds the direction of the held arrow: the press handler sets it, the timer
 * steps by it, painting draws that half sunken, and the release clears it.
 */
#include "pages/SpinButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace vud {

CSpinButton::CSpinButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    repeat_.setInterval(60);
    connect(&repeat_, &QTimer::timeout, this, [this] {
        // The press starts the timer with 400 ms, which start() stores as the interval, so the
        // first tick has to bring it back to 60 ms.
        repeat_.setInterval(60);
        if (pressed_ != 0) Step(pressed_);
    });
}

void CSpinButton::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    update();
}

void CSpinButton::Step(int delta) {
    // The bounds may come in either order, but std::clamp needs the lower one first. With a range
    // of 100 to 0 and position 100, a step of +1 stays at 100.
    const int lo = std::min(lower_, upper_);
    const int hi = std::max(lower_, upper_);
    pos_ = std::clamp(pos_ + delta, lo, hi);
    update();
    emit Scrolled();
}

QSize CSpinButton::sizeHint() const {
    return QSize(16, 22);
}

void CSpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    // The lower half takes the spare pixel of an odd height: 23 splits into 11 and 12.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        const bool down = pressed_ == (i == 0 ? 1 : -1);
        button.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(2, 1, -2, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &painter, this);
    }
}

void CSpinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = event->position().y() < height() / 2 ? 1 : -1;
    Step(pressed_);
    repeat_.start(400);
}

void CSpinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressed_ = 0;
    repeat_.stop();
    update();
}

void CSpinButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) return Step(1);
    if (event->key() == Qt::Key_Down) return Step(-1);
    QWidget::keyPressEvent(event);
}

}  // namespace vud

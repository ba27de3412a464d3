/*
 * Ties both arrow buttons and the box's Up and Down keys to a single clamped position, each moving
 * it by one. Each move is written into the read-only box as decimal text.
 */
#include "windows/settings/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <tuple>

TUpDown::TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent)
    , associate_(associate)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
    , min_(min)
    , max_(max)
    , position_(std::clamp(position, min, max))
{
    for (auto [button, arrow, delta] : {std::tuple(up_, Qt::UpArrow, 1), std::tuple(down_, Qt::DownArrow, -1)}) {
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        // A structured binding cannot be captured by a lambda in C++17, so delta is copied into an
        // init-capture.
        connect(button, &QToolButton::clicked, this, [this, delta = delta] { step(delta); });
    }
    associate_->setReadOnly(true);
    associate_->setText(QString::number(position_));
    associate_->installEventFilter(this);
}

void TUpDown::setPosition(int value)
{
    value = std::clamp(value, min_, max_);
    // With max 10 and position 10, step(1) clamps 11 back to 10 and returns here, so the box gets
    // no change notification.
    if (value == position_)
        return;
    position_ = value;
    associate_->setText(QString::number(position_));
}

void TUpDown::step(int delta)
{
    setPosition(position_ + delta);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == associate_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // Consuming the key keeps the box from acting on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent*)
{
    // With a height of 21, the up arrow gets 10 pixels and the down arrow 11.
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Up-down arrows bound to a read-only edit box. The box's number changes only through them: a click
// on an arrow, or the Up and Down keys while the box has the focus. Every new position is written
// into the box as its decimal text, so the box's own change notification follows.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent);

    int position() const { return position_; }
    // Moves the arrows, held within their range; the box is rewritten only when the position moves.
    void setPosition(int value);
    void step(int delta);

    QToolButton* upArrow() const { return up_; }
    QToolButton* downArrow() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* associate_;
    QToolButton* up_;
    QToolButton* down_;
    int min_;
    int max_;
    int position_;
};

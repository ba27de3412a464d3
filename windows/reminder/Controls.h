#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <concepts>
#include <functional>
#include <utility>

class QPainter;

// Small controls of the reminder window. Each reports presses and moves through plain functions,
// so the window keeps its handlers under their own names; the mouse is followed without a button held.
template <typename Widget>
class ControlEvents : public Widget {
public:
    template <typename... Args>
        requires std::constructible_from<Widget, Args...>
    explicit ControlEvents(Args&&... args) : Widget(std::forward<Args>(args)...)
    {
        this->setMouseTracking(true);
    }

    std::function<void(QPoint)> onPress;
    std::function<void(QPoint)> onMove;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (onPress)
            onPress(event->position().toPoint());
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (onMove)
            onMove(event->position().toPoint());
    }
};

class TControl : public ControlEvents<QWidget> {
    Q_OBJECT
public:
    explicit TControl(QWidget* parent);
};

// The background picture: centred always; at its own size, stretched, or fitted keeping proportions.
class TPictureBox : public TControl {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void setPlacement(bool stretch, bool proportional);
    // Where the picture is drawn, in the box's coordinates; empty without a picture.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = false;
    bool proportional_ = false;
};

// The list area: its window paints the rows into it and tells the hint to show over it.
class TPaintBox : public TControl {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent);

    std::function<void(QPainter&)> onPaint;
    // The hint over the list; empty shows none.
    std::function<QString()> hint;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// A picture drawn over whatever lies beneath; its transparent surround shows the background.
class TImage : public TControl {
    Q_OBJECT
public:
    TImage(QWidget* parent, const QIcon& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon picture_;
};

// A filled ellipse, or a circle of the smaller side centred in its box.
class TShape : public TControl {
    Q_OBJECT
public:
    TShape(QWidget* parent, bool circle);

    void setBrushColor(const QColor& color);
    QColor brushColor() const { return brush_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool circle_;
    QColor brush_ = Qt::blue;
};

// A label that reports presses and moves like the other controls.
class TLabel : public ControlEvents<QLabel> {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& text);

    // The substitute font may run wider than the designed one: when the label is first shown, it
    // widens about its own centre as far as its text needs. Measuring waits until then, since a
    // font's first measure loads it.
    void widenToTextWhenShown() { widenToText_ = true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool widenToText_ = false;
};

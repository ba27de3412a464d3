#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <functional>

// Small controls of the reminder window. Each reports presses and moves through plain functions,
// so the window keeps its handlers under their own names.
class TControl : public QWidget {
    Q_OBJECT
public:
    explicit TControl(QWidget* parent);

    std::function<void(QPoint)> onPress;
    std::function<void(QPoint)> onMove;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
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

// The list area: the window paints the rows into it.
class TPaintBox : public TControl {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// A picture drawn over whatever lies beneath; its transparent surround shows the background.
class TImage : public TControl {
    Q_OBJECT
public:
    TImage(QWidget* parent, const QPixmap& pixmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap pixmap_;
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
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& text);

    std::function<void(QPoint)> onPress;
    std::function<void(QPoint)> onMove;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

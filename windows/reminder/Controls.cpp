/*
 * Implements the reminder window's small controls. Each paints itself from state its owner sets,
 * while ControlEvents passes presses and moves on to the owner's functions. The picture box
 * computes one placement rectangle, which it uses for painting and which callers can also read.
 * The paint box hands both its painting and its hint text to functions that the window supplies.
 * The shape and the image draw fixed figures, and the label can widen itself once, when it is
 * first shown.
 */
#include "windows/reminder/Controls.h"

#include "platform/Desktop.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

TControl::TControl(QWidget* parent) : ControlEvents<QWidget>(parent) {}

TPictureBox::TPictureBox(QWidget* parent) : TControl(parent) {}

void TPictureBox::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TPictureBox::setPlacement(bool stretch, bool proportional)
{
    stretch_ = stretch;
    proportional_ = proportional;
    update();
}

QRect TPictureBox::pictureRect() const
{
    if (picture_.isNull())
        return {};
    const int areaW = width();
    const int areaH = height();
    int w = picture_.width();
    int h = picture_.height();
    // Stretching without proportions fills the whole box. Without stretching, the picture keeps
    // its own size, and if it is larger than the box the centring gives negative offsets.
    if (stretch_ && !proportional_) {
        w = areaW;
        h = areaH;
    } else if (stretch_) {
        const double aspect = static_cast<double>(picture_.width()) / picture_.height();
        if (picture_.width() > picture_.height()) {
            w = areaW;
            h = static_cast<int>(areaW / aspect);
            if (h > areaH) {
                h = areaH;
                w = static_cast<int>(aspect * areaH);
            }
        } else {
            h = areaH;
            w = static_cast<int>(aspect * areaH);
            if (w > areaW) {
                w = areaW;
                h = static_cast<int>(areaW / aspect);
            }
        }
    }
    return QRect((areaW - w) / 2, (areaH - h) / 2, w, h);
}

void TPictureBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // The picture is usually scaled, so smooth filtering is used.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), picture_);
}

TPaintBox::TPaintBox(QWidget* parent) : TControl(parent) {}

void TPaintBox::paintEvent(QPaintEvent*)
{
    // Without a paint function, nothing is drawn.
    if (!onPaint)
        return;
    QPainter painter(this);
    onPaint(painter);
}

bool TPaintBox::event(QEvent* event)
{
    // The list area has no hint of its own: it shows the window's, which follows the row under the mouse.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = hint ? hint() : QString();
        // An empty hint hides any hint already shown. The event is still reported as handled, so
        // the base class shows nothing either.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The hint is tied to this widget, so it goes away when the mouse leaves the widget.
            QToolTip::showText(help->globalPos(), text, this, QRect(), HintDisplayMs);
        }
        return true;
    }
    return TControl::event(event);
}

TImage::TImage(QWidget* parent, const QIcon& picture) : TControl(parent), picture_(picture) {}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The icon's pixmap for the box's size is drawn stretched over the whole box.
    painter.drawPixmap(rect(), picture_.pixmap(size()));
}

TShape::TShape(QWidget* parent, bool circle) : TControl(parent), circle_(circle) {}

void TShape::setBrushColor(const QColor& color)
{
    brush_ = color;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brush_);
    // The half-pixel inset keeps the antialiased 1-pixel outline inside the widget. In a 40x20
    // box, a circle has d = 19 and is centred.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (circle_) {
        const double d = std::min(box.width(), box.height());
        box = QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    }
    painter.drawEllipse(box);
}

TLabel::TLabel(QWidget* parent, const QString& text) : ControlEvents<QLabel>(text, parent)
{
    // The label paints its palette's background over whatever lies beneath it.
    setAutoFillBackground(true);
}

void TLabel::showEvent(QShowEvent* event)
{
    if (widenToText_) {
        widenToText_ = false;
        // Measured only once, adding 2 pixels. A label at x 50 of width 100 that needs 120 has its
        // centre at 99, so it moves to x 39 and keeps its y and height.
        const int needed = fontMetrics().horizontalAdvance(text()) + 2;
        if (needed > width())
            setGeometry(geometry().center().x() - needed / 2, y(), needed, height());
    }
    ControlEvents<QLabel>::showEvent(event);
}

#include "platform/WindowOpacity.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Drawn after every other child, it multiplies what lies under it by its own alpha.
class Veil : public QWidget {
public:
    explicit Veil(QWidget* window)
        : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setAlpha(int alpha)
    {
        if (alpha == alpha_)
            return;
        alpha_ = alpha;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(event->rect(), QColor(0, 0, 0, alpha_));
    }

private:
    int alpha_ = 255;
};

}  // namespace

bool systemWindowOpacity()
{
    return QGuiApplication::platformName() == u"xcb";
}

WindowOpacity::WindowOpacity(QWidget* window)
    : window_(window)
{
    if (systemWindowOpacity())
        return;
    window_->setAttribute(Qt::WA_TranslucentBackground);
    // Translucency also turns off the window's own background; the window still fills it.
    window_->setAttribute(Qt::WA_NoSystemBackground, false);
}

void WindowOpacity::setLevel(double level)
{
    level = std::clamp(level, 0.0, 1.0);
    if (level == level_)
        return;
    level_ = level;
    if (systemWindowOpacity()) {
        window_->setWindowOpacity(level);
        return;
    }
    if (level == 1.0) {
        delete veil_;
        return;
    }
    if (!veil_) {
        veil_ = new Veil(window_);
        veil_->setGeometry(window_->rect());
        veil_->show();
    }
    // The window may have been resized since (the side panel's width follows the panel style).
    veil_->setGeometry(window_->rect());
    veil_->raise();
    static_cast<Veil*>(veil_.data())->setAlpha(static_cast<int>(std::lround(level * 255)));
}

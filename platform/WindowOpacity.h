#pragma once

#include <QPointer>

class QWidget;

// Whether the window system sets a window's opacity for it: only X does (_NET_WM_WINDOW_OPACITY,
// which a compositing manager shows). Wayland has no request for it, and Qt's other platforms
// print a warning and leave the window as it was.
bool systemWindowOpacity();

// The whole-window opacity of one top-level window. Where the window system has none, the window
// is made translucent and a veil laid over its children scales the alpha of every pixel they drew,
// so the compositor shows what lies behind as it would through the system's opacity. The window's
// own title bar (drawn by the window system, or by Qt on Wayland) stays opaque.
class WindowOpacity {
public:
    // Made with the window, before it is first shown: translucency can only be asked for before
    // the window system's window exists.
    explicit WindowOpacity(QWidget* window);

    // 0 (invisible) to 1 (opaque).
    void setLevel(double level);
    double level() const { return level_; }

private:
    QWidget* window_;
    QPointer<QWidget> veil_;
    double level_ = 1.0;
};

#pragma once

#include <QPixmap>
#include <QString>

// The program's own picture for a control, by the control's object name ("SpeedButton1" to
// "SpeedButton3", "Image1", "Image2", "Image4" to "Image13", and "About" for the About box), drawn
// on a transparent ground at the size the window gives that control. The pixmap carries the
// screen's device pixel ratio, so its size in window pixels is deviceIndependentSize(). Any other
// name gives a null pixmap.
QPixmap artwork(const QString& controlName);

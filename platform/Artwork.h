#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The program's own picture for a control, by the control's object name ("SpeedButton1" to
// "SpeedButton3", "Image1", "Image2", "Image4" to "Image13", and "About" for the About box), drawn
// on a transparent ground at the size the window gives that control. The pixmap carries the
// screen's device pixel ratio, so its size in window pixels is deviceIndependentSize(). Any other
// name gives a null pixmap.
QPixmap artwork(const QString& controlName);

// Draws the pictures of these controls for a screen of the given device pixel ratio on the calling
// thread, ahead of their use: artwork() then takes each one drawn for the screen's ratio instead of
// drawing it on the window's thread. Any thread; drawn pictures are kept until taken.
void drawArtworkAhead(const QStringList& controlNames, qreal ratio);

// The size the window gives the control's picture, in window pixels; empty for any other name.
QSize artworkSize(const QString& controlName);

// The same picture as an icon that draws it only when it is first painted or asked for, and then
// keeps it: a control that stays hidden, or lies outside its window, costs nothing at start. The
// picture is the same in every mode, so a disabled control does not turn grey.
QIcon artworkIcon(const QString& controlName);

#pragma once

#include "store/Result.h"

#include <QString>
#include <functional>

class QWidget;

// The most of a message the error box shows: characters, and lines.
inline constexpr qsizetype MaxErrorBoxLength = 2000;
inline constexpr qsizetype MaxErrorBoxLines = 40;

// The standard error box of every handler: error icon, OK, the application's title, the text
// with a full stop added when it lacks one; a longer text than the box shows is cut and ends in "…".
void showErrorBox(const QString& text);

// The box for a failure of the core or of a desktop layer: its message.
void showErrorBox(const Result& failure);

// A failure of a desktop layer, in the core's form: the text is the message.
Result failedWith(const QString& text);

// The text as the box shows it.
QString errorBoxText(const QString& text);

// The platform's standard beep.
void standardBeep();

// Tests replace the modal box and the beep with recorders; an empty function restores them.
void setErrorBoxHandler(std::function<void(const QString&)> handler);
void setBeepHandler(std::function<void()> handler);

#pragma once

#include <QPixmap>
#include <QString>

// Our artwork for a control of the reminder window (or "About"), at the size it is shown.
QPixmap artwork(const QString& controlName);

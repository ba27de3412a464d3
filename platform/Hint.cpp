#include "platform/Hint.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

void withdrawHint()
{
    if (!QToolTip::isVisible())
        return;
    // The hint window is Qt's private label; closing it is what Qt itself does when the 300 ms are up.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible()) {
            window->close();
            window->deleteLater();
        }
    }
}

/*
 * Decides how a dialog's event filter treats Escape and Enter key presses; every other event
 * passes on untouched.
 */
#include "platform/DialogKeys.h"

#include <QKeyEvent>
#include <QPushButton>

bool handleDialogKey(QWidget* dialog, QPushButton* defaultButton, QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        dialog->close();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The watched object is the button itself when a focused button forwarded the press.
        auto* button = qobject_cast<QPushButton*>(watched);
        (button ? button : defaultButton)->click();
        return true;
    }
    return false;
}

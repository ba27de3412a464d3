#include "platform/OpenDialog.h"

#include <QAbstractItemView>
#include <QCompleter>

OpenDialog::OpenDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
}

void OpenDialog::accept()
{
    if (!isVisible())
        return;
    // The list is closed before the file is taken: whatever the file's handler shows comes
    // up with nothing of the dialog's over it.
    closeCompletionLists();
    QFileDialog::accept();
}

void OpenDialog::hideEvent(QHideEvent* event)
{
    closeCompletionLists();
    QFileDialog::hideEvent(event);
}

void OpenDialog::closeCompletionLists()
{
    // The list is a window of its own, not a child of the dialog: hiding the dialog leaves it.
    for (QCompleter* completer : findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible())
            list->hide();
}

#pragma once

#include <QFileDialog>

// The standard file-open dialog, made to leave nothing behind. Qt's own dialog can close while
// its file-name completion list is up; the list then stays on screen, keeps the keyboard and
// hands Enter to the hidden dialog, which accepts the same file once more. This one closes the
// list with the dialog, and a dialog that is not on screen never accepts a file.
class OpenDialog : public QFileDialog {
    Q_OBJECT
public:
    OpenDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);

    void accept() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void closeCompletionLists();
};

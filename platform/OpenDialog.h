#pragma once

#include <QFileDialog>

// The size of a file as the file list shows it, in Russian: "14 байт", "1,5 КБ", "3,0 МБ".
QString fileSizeText(qint64 bytes);

// The standard file-open dialog, made to leave nothing behind. Qt's own dialog can close while
// its file-name completion list is up; the list then stays on screen, keeps the keyboard and
// hands Enter to the hidden dialog, which accepts the same file once more. This one closes the
// list with the dialog, and a dialog that is not on screen never accepts a file.
//
// Its detailed file list shows sizes and dates in Russian, whatever the desktop's own language,
// and gives the size, type and date columns the width of their texts, the name the rest.
class OpenDialog : public QFileDialog {
    Q_OBJECT
public:
    OpenDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);

    void accept() override;

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void closeCompletionLists();
    void setUpFileColumns();
};

#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// A file-open dialog of Qt's own (not the desktop's), so that a preview of the picture under the
// cursor can stand beside the file list. The preview reads through the program's picture loader:
// what it shows is what the reminder window would show. Filters are Qt's "Description (*.a *.b)".
QFileDialog* makePictureOpenDialog(QWidget* parent, const QString& title, const QStringList& filters);

// A file-open dialog of Qt's own with the program's usual settings.
QFileDialog* makeOpenDialog(QWidget* parent, const QString& title, const QStringList& filters);

#pragma once

#include <QImage>
#include <QString>

// Loads a picture by file extension; a null image and a Russian message naming the file on failure.
QImage loadPicture(const QString& path, QString* error);

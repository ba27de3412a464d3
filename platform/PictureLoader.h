#pragma once

#include <QImage>
#include <QString>

// Larger pictures are refused before any pixel memory is taken: a forged header must not be able to
// ask for gigabytes.
inline constexpr int MaxPictureSide = 16384;

// Reads a picture file, choosing the decoder by the file's extension (".jpg", ".jpeg", ".bmp", ".ico",
// and the metafiles ".emf", ".wmf", drawn at their own size). On failure returns a null image and, when error is
// given, a Russian message that names the file and has no closing full stop.
QImage loadPicture(const QString& path, QString* error);

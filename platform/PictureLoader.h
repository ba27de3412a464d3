#pragma once

#include "store/Result.h"

#include <QImage>
#include <QString>

// Larger pictures are refused before any pixel memory is taken: a forged header must not be able to
// ask for gigabytes.
inline constexpr int MaxPictureSide = 16384;
inline constexpr qint64 MaxPicturePixels = qint64(64) * 1024 * 1024;

// A progressive JPEG walks the whole picture once per scan; ordinary files have about ten scans,
// the most a writer can justify is several hundred.
inline constexpr int MaxJpegScans = 500;

// What libjpeg may take for itself while decoding: a progressive picture of the largest accepted
// size in three colour components needs 384 MiB of coefficients.
inline constexpr long MaxJpegMemory = 512L * 1024 * 1024;

// A picture read from a file, or a null image and the failure: a Russian message that names the
// file and has no closing full stop.
struct LoadedPicture {
    QImage image;
    Result result;
};

// Reads a picture file, choosing the decoder by the file's extension (".jpg", ".jpeg", ".bmp", ".ico",
// and the metafiles ".emf", ".wmf", drawn at their own size).
LoadedPicture loadPicture(const QString& path);

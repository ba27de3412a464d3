#pragma once

#include "store/Result.h"

#include <QImage>
#include <QString>

#include <cstddef>

// The largest picture file read: the largest picture kept, uncompressed at 32 bits a point, with
// room for its headers. A larger one is refused before anything is read.
inline constexpr size_t MaxPictureFileSize = size_t(80) * 1024 * 1024;

// The largest picture kept, 64 MB of pixels: no window draws more than a small part of it. A JPEG
// over it is decoded at the largest scale of eighths (7/8 to 1/8) that fits, which libjpeg does at
// a fraction of the cost of the whole picture, and refused only when even an eighth does not fit;
// a picture of another format over it is refused before any pixel memory is taken.
inline constexpr int MaxPictureSide = 16384;
inline constexpr qint64 MaxPicturePixels = qint64(16) * 1024 * 1024;

// A progressive JPEG walks the whole picture once per scan; ordinary files have about ten scans,
// the most a writer can justify is several hundred.
inline constexpr int MaxJpegScans = 500;

// What libjpeg may take for itself while decoding. A progressive JPEG keeps the coefficients of the
// whole picture, whatever the scale it is decoded at: 192 MiB hold those of a colour picture of
// 32 million points with no colour subsampling (6 bytes a point), 64 million with the usual halving.
inline constexpr long MaxJpegMemory = 192L * 1024 * 1024;

// A picture read from a file, or a null image and the failure: a Russian message that names the
// file and has no closing full stop.
struct LoadedPicture {
    QImage image;
    Result result;
};

// Reads a picture file, choosing the decoder by the file's extension (".jpg", ".jpeg", ".bmp", ".ico",
// and the metafiles ".emf", ".wmf", drawn at their own size). Only a regular file of at most
// MaxPictureFileSize bytes is read, and opened without waiting, so a FIFO or a device cannot hang
// the program; metafiles are drawn apart from the program (MetafileLoad.h), within two seconds.
LoadedPicture loadPicture(const QString& path);

// Whether loadPicture reads this file with the program's own decoder (JPEG), which may run on any
// thread and before the application object exists; Qt's image plugins and the metafile helper
// are for the window's thread once the application runs.
bool pictureReadableAhead(const QString& path);

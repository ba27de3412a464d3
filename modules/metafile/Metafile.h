#pragma once

#include "modules/metafile/MetafileFormat.h"

#include <QImage>

#include <string_view>

// What drawing a metafile gave: the picture, or the fault; for TooLarge, the size it has.
struct MetafileDrawing
{
    MetafileFault fault = MetafileFault::None;
    qint64 width = 0;
    qint64 height = 0;
    QImage image; // premultiplied ARGB32
};

// Draws a metafile at its own size, the size its header gives at 96 points per inch, on a
// transparent ground: the metafile is turned into SVG (libemf2svg for EMF, libwmf for WMF) and the
// SVG drawn with Qt SVG. A picture over the limits of MetafileFormat.h is refused before any pixel
// memory is taken. The converters may loop or run out of memory on a damaged file: only the helper
// program calls this, under limits of time and memory.
MetafileDrawing drawMetafile(std::string_view bytes, MetafileKind kind);

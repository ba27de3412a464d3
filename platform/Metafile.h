#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

enum class MetafileKind
{
    Enhanced, // EMF
    Plain,    // WMF
};

// What drawing a metafile gave: the picture, or why there is none.
struct MetafilePicture
{
    enum class Stop
    {
        None,
        Damaged,  // detail says what is wrong
        TooLarge, // size is the picture's own size
        NoMemory,
    };

    QImage image;
    Stop stop = Stop::None;
    QSize size;
    QString detail;
};

// Draws a metafile at its own size, the size its header gives at 96 points per inch, on a
// transparent ground: the metafile is turned into SVG (libemf2svg for EMF, libwmf for WMF) and
// the SVG drawn with Qt SVG. Sides above maxSide are refused before any pixel memory is taken.
MetafilePicture drawMetafile(const QByteArray& bytes, MetafileKind kind, int maxSide);

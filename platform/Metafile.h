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
        NoModule, // the module that draws metafiles cannot be loaded; detail says why
    };

    QImage image;
    Stop stop = Stop::None;
    QSize size;
    QString detail;
};

// Draws a metafile at its own size, the size its header gives at 96 points per inch, on a
// transparent ground: the metafile is turned into SVG (libemf2svg for EMF, libwmf for WMF) and
// the SVG drawn with Qt SVG. Sides above maxSide are refused before any pixel memory is taken.
// This lies in the metafile module, with libwmf and libemf2svg behind it.
MetafilePicture drawMetafile(const QByteArray& bytes, MetafileKind kind, int maxSide);

// drawMetafile, called in the metafile module, which is loaded the first time: what the program
// calls, so that its start does not load the converters.
MetafilePicture drawMetafileInModule(const QByteArray& bytes, MetafileKind kind, int maxSide);

// The module's file, and its entry: drawMetafile with the picture given back through the last
// argument, under a name that is looked up as it is written.
inline constexpr char16_t MetafileModuleFile[] = u"kalvena-metafile.so";
extern "C" void kalvenaDrawMetafile(const QByteArray& bytes, MetafileKind kind, int maxSide, MetafilePicture& picture);

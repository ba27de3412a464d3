#pragma once

#include "modules/metafile/MetafileFormat.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <string_view>

// The helper program that draws metafiles, in the folder of the modules (Module.h).
inline constexpr char16_t MetafileHelperFile[] = u"kalvena-metafile";

// The longest the program waits for a metafile to be drawn.
inline constexpr std::chrono::milliseconds MetafileDrawingTime{2000};

// What the helper gave for a metafile: the picture, or why there is none.
struct MetafilePicture
{
    enum class Stop
    {
        None,
        Fault,    // the metafile's own: fault says which; width and height for TooLarge
        TimedOut, // the drawing did not end within MetafileDrawingTime or its processor time
        Failed,   // the helper ended without an answer (it crashed, say) or gave one that is not
        NoHelper, // the helper cannot be run; why says why
    };

    QImage image;
    Stop stop = Stop::None;
    MetafileFault fault = MetafileFault::None;
    qint64 width = 0;
    qint64 height = 0;
    QString why;
};

// Checks the metafile's header and records here and draws it in the helper, which is run with
// limits of time and memory; the call waits for it, no longer than MetafileDrawingTime.
MetafilePicture drawMetafileApart(std::string_view bytes, MetafileKind kind);

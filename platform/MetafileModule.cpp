/*
 * Exports drawMetafile under an unmangled C name, handing its picture back through the caller's
 * reference.
 */
#include "platform/Metafile.h"

extern "C" void kalvenaDrawMetafile(const QByteArray& bytes, MetafileKind kind, int maxSide, MetafilePicture& picture)
{
    picture = drawMetafile(bytes, kind, maxSide);
}

#include "platform/Metafile.h"
#include "platform/Module.h"

MetafilePicture drawMetafileInModule(const QByteArray& bytes, MetafileKind kind, int maxSide)
{
    MetafilePicture picture;
    const auto draw = reinterpret_cast<decltype(&kalvenaDrawMetafile)>(
        moduleFunction(QString::fromUtf16(MetafileModuleFile), "kalvenaDrawMetafile", picture.detail));
    if (!draw) {
        picture.stop = MetafilePicture::Stop::NoModule;
        return picture;
    }
    draw(bytes, kind, maxSide, picture);
    return picture;
}

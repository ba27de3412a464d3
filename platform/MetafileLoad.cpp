#include "platform/Metafile.h"
#include "platform/Module.h"

MetafilePicture drawMetafileInModule(const QByteArray& bytes, MetafileKind kind, int maxSide)
{
    MetafilePicture picture;
    const auto draw = moduleFunction<decltype(kalvenaDrawMetafile)>(MetafileModuleFile, "kalvenaDrawMetafile", picture.detail);
    if (!draw) {
        picture.stop = MetafilePicture::Stop::NoModule;
        return picture;
    }
    draw(bytes, kind, maxSide, picture);
    return picture;
}

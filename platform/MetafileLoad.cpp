#include "platform/MetafileLoad.h"

#include "platform/HelperProcess.h"
#include "platform/Module.h"
#include "platform/NameText.h"

#include <csignal>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Stop = MetafilePicture::Stop;

// What the helper may take: its libraries, the metafile twice over (the converters want their own
// copy), the SVG made of it, and the picture.
constexpr size_t HelperAddressSpace = size_t(1) << 30;

MetafilePicture stopped(Stop stop, MetafileFault fault = MetafileFault::None, qint64 width = 0, qint64 height = 0)
{
    MetafilePicture picture;
    picture.stop = stop;
    picture.fault = fault;
    picture.width = width;
    picture.height = height;
    return picture;
}

// The pixels stay in the bytes read from the helper, which the picture owns: a picture of 64 MB is
// not copied.
QImage pictureOf(std::string&& output, const MetafileReply& reply)
{
    auto* owner = new std::string(std::move(output));
    uchar* pixels = reinterpret_cast<uchar*>(owner->data() + MetafileReplyHeaderSize);
    const int width = static_cast<int>(reply.width);
    const int height = static_cast<int>(reply.height);
    QImage image(pixels, width, height, qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied,
                 [](void* bytes) { delete static_cast<std::string*>(bytes); }, owner);
    if (image.isNull())
        delete owner;
    return image;
}

}  // namespace

MetafilePicture drawMetafileApart(std::string_view bytes, MetafileKind kind)
{
    // What can be told from the header and the record lengths is told at once, without the helper.
    const MetafileOutline outline = outlineMetafile(bytes, kind);
    if (outline.fault != MetafileFault::None)
        return stopped(Stop::Fault, outline.fault, outline.width, outline.height);

    MetafilePicture picture;
    const QString helper = moduleProgram(QString::fromUtf16(MetafileHelperFile), picture.why);
    if (helper.isEmpty()) {
        picture.stop = Stop::NoHelper;
        return picture;
    }
    HelperLimits limits;
    limits.wallTime = MetafileDrawingTime;
    limits.cpuSeconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(MetafileDrawingTime).count());
    limits.addressSpace = HelperAddressSpace;
    limits.maxOutput = MaxMetafileReplySize;
    // Known when the header gives the size; a WMF without the placeable header tells it by drawing.
    limits.expectedOutput = MetafileReplyHeaderSize + size_t(outline.width * outline.height) * 4;
    HelperRun run = runHelper(helper, kind == MetafileKind::Enhanced ? "emf" : "wmf", bytes, limits);

    switch (run.end) {
    case HelperRun::End::Exited:
        break;
    case HelperRun::End::TimedOut:
        return stopped(Stop::TimedOut);
    case HelperRun::End::Signalled:
        // SIGXCPU at the soft limit of processor time, SIGKILL at the hard one.
        if (run.code == SIGXCPU || run.code == SIGKILL)
            return stopped(Stop::TimedOut);
        qWarning("kalvena-metafile ended by signal %d", run.code);
        return stopped(Stop::Failed);
    case HelperRun::End::TooMuchOutput:
        qWarning("kalvena-metafile wrote more than an answer");
        return stopped(Stop::Failed);
    case HelperRun::End::NotStarted:
        qWarning("kalvena-metafile could not be started: %s", std::strerror(run.code));
        picture.stop = Stop::NoHelper;
        picture.why = u"программа «%1» не запускается"_s.arg(shownFileName(helper));
        return picture;
    }

    MetafileReply reply;
    if (run.code != 0 || !readMetafileReply(run.output, reply)) {
        qWarning("kalvena-metafile exited with %d and an answer of %zu bytes that is not one", run.code, run.output.size());
        return stopped(Stop::Failed);
    }
    if (reply.fault != MetafileFault::None)
        return stopped(Stop::Fault, reply.fault, reply.width, reply.height);
    picture.image = pictureOf(std::move(run.output), reply);
    if (picture.image.isNull())
        return stopped(Stop::Fault, MetafileFault::NoMemory);
    picture.width = reply.width;
    picture.height = reply.height;
    return picture;
}

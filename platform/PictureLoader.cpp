#include "platform/PictureLoader.h"

#include "platform/ErrorBox.h"
#include "platform/MetafileLoad.h"
#include "platform/NameText.h"
#include "store/FileRead.h"
#include "store/MapAhead.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

using namespace Qt::StringLiterals;

static_assert(MaxPictureFileSize <= MaxMetafileBytes, "the metafile helper takes every metafile the loader reads");

namespace {

QString tooLargeText(const QString& path, qint64 width, qint64 height, qint64 maxSide, qint64 maxPixels)
{
    const QString limit = width > maxSide || height > maxSide
                              ? u"не более %1 по стороне"_s.arg(maxSide)
                              : u"не более %1 миллионов точек"_s.arg(maxPixels / (1024 * 1024));
    return u"Рисунок «%1» слишком велик (%2 × %3 точек, %4)"_s.arg(shownFileName(path)).arg(width).arg(height).arg(limit);
}

QString noMemoryText(const QString& path, qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return u"Не хватает памяти для рисунка «%1»"_s.arg(shownFileName(path));
    return u"Не хватает памяти для рисунка «%1» (%2 × %3 точек)"_s.arg(shownFileName(path)).arg(width).arg(height);
}

QString damagedText(const QString& path, const QString& kind, const QString& reason)
{
    return u"Файл «%1» повреждён или не является %2: %3"_s.arg(shownFileName(path), kind, reason);
}

QString truncatedReason()
{
    return u"файл обрывается раньше конца рисунка"_s;
}

bool tooLarge(qint64 width, qint64 height)
{
    return width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels;
}

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

enum class JpegStop
{
    Failed,
    TooLarge,
    NoMemory,
    Truncated,
    TooManyScans,
};

struct JpegJob
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    jpeg_progress_mgr progress{};
    const std::string* bytes = nullptr;
    bool created = false;
    bool reachedEnd = false;
    JpegStop stop = JpegStop::Failed;
    qint64 width = 0;
    qint64 height = 0;
    QImage image;
};

JpegJob* jobOf(j_common_ptr cinfo)
{
    return static_cast<JpegJob*>(cinfo->client_data);
}

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// The user reads a short Russian reason; the library's own words are kept for standard error.
QString jpegFailureReason(int code)
{
    switch (code) {
    case JERR_NO_SOI:
        return u"в начале файла нет признака рисунка JPEG"_s;
    case JERR_INPUT_EMPTY:
        return u"файл пуст"_s;
    case JERR_INPUT_EOF:
        return truncatedReason();
    case JERR_FILE_READ:
        return u"ошибка чтения файла"_s;
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION:
    case JERR_CCIR601_NOTIMPL:
    case JERR_COMPONENT_COUNT:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
    case JERR_EMPTY_IMAGE:
        return u"такой вид рисунка JPEG не поддерживается"_s;
    default:
        return u"данные рисунка испорчены"_s;
    }
}

bool isMemoryFailure(int code)
{
    // Without a backing store, a need above max_memory_to_use is reported as a missing one.
    return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
}

bool isSizeFailure(int code)
{
    return code == JERR_IMAGE_TOO_BIG || code == JERR_WIDTH_OVERFLOW;
}

void jpegSilentMessage(j_common_ptr)
{
}

// Warnings are not printed, but two of them say the picture's data ended early. libjpeg then makes
// up the rest as a flat grey: a damaged file, not a picture. The data running out inside a scan is
// reported at once, before the rest of a picture of millions of points is decoded for nothing.
void jpegMessage(j_common_ptr cinfo, int level)
{
    if (level != -1)
        return;
    JpegJob* job = jobOf(cinfo);
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
        // The memory source adds an end marker and carries on; whether the picture was whole by
        // then is decided once its lines are read.
        job->reachedEnd = true;
        break;
    case JWRN_HIT_MARKER:
        job->stop = JpegStop::Truncated;
        std::longjmp(job->err.jump, 1);
    default:
        break;
    }
}

// Called between rows of every pass, so also between the scans of a progressive picture: a file of
// thousands of scans would otherwise keep the start-up busy for minutes.
void jpegProgress(j_common_ptr cinfo)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number <= MaxJpegScans)
        return;
    JpegJob* job = jobOf(cinfo);
    job->stop = JpegStop::TooManyScans;
    std::longjmp(job->err.jump, 1);
}

// The largest scale of eighths at which the picture fits the limits, or 0 when even an eighth is too
// large. libjpeg decodes a reduced picture from the reduced transform of each block.
unsigned int fittingEighths(j_decompress_ptr cinfo)
{
    for (unsigned int eighths = 8; eighths >= 1; --eighths) {
        cinfo->scale_num = eighths;
        cinfo->scale_denom = 8;
        jpeg_calc_output_dimensions(cinfo);
        if (!tooLarge(cinfo->output_width, cinfo->output_height))
            return eighths;
    }
    return 0;
}

// Adobe writes CMYK inverted (0 = full ink); other writers store plain ink values.
void cmykRowToRgb32(uchar* row, int width, bool inverted)
{
    auto* pixel = reinterpret_cast<QRgb*>(row);
    for (int x = 0; x < width; ++x) {
        const uchar* cmyk = row + 4 * x;
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixel[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// libjpeg reports a fatal error by longjmp back here, jumping over every frame in between; so no
// object with a destructor may live in those frames or here after setjmp. All state sits in *job.
bool runJpegDecoder(JpegJob* job)
{
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = jpegErrorExit;
    job->err.pub.output_message = jpegSilentMessage;
    job->err.pub.emit_message = jpegMessage;
    if (setjmp(job->err.jump))
        return false;

    jpeg_create_decompress(cinfo);
    job->created = true;
    cinfo->client_data = job;
    cinfo->mem->max_memory_to_use = MaxJpegMemory;
    job->progress.progress_monitor = jpegProgress;
    cinfo->progress = &job->progress;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(job->bytes->data()),
                 static_cast<unsigned long>(job->bytes->size()));

    jpeg_read_header(cinfo, TRUE);
    job->width = cinfo->image_width;
    job->height = cinfo->image_height;
    if (fittingEighths(cinfo) == 0) {
        job->stop = JpegStop::TooLarge;
        return false;
    }

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo->out_color_space = JCS_CMYK;
    else
        cinfo->out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(cinfo);

    job->image = QImage(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height),
                        QImage::Format_RGB32);
    if (job->image.isNull()) {
        job->stop = JpegStop::NoMemory;
        return false;
    }
    // Every line is written at once.
    mapAheadForWriting(job->image.bits(), static_cast<size_t>(job->image.sizeInBytes()));
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = job->image.scanLine(static_cast<int>(cinfo->output_scanline));
        jpeg_read_scanlines(cinfo, &row, 1);
        if (cmyk)
            cmykRowToRgb32(row, static_cast<int>(cinfo->output_width), cinfo->saw_Adobe_marker);
    }
    // Running out of data before the last line leaves the rest of the picture a flat grey.
    if (job->reachedEnd) {
        job->stop = JpegStop::Truncated;
        return false;
    }
    // A missing end marker after complete picture data is harmless: the memory source supplies one.
    jpeg_finish_decompress(cinfo);
    return true;
}

QImage loadJpeg(const QString& path, const std::string& bytes, Result& outcome)
{
    auto job = std::make_unique<JpegJob>();
    job->bytes = &bytes;
    const bool ok = runJpegDecoder(job.get());
    if (job->width == 0 && job->height == 0) {
        job->width = job->cinfo.image_width;
        job->height = job->cinfo.image_height;
    }
    if (job->created)
        jpeg_destroy_decompress(&job->cinfo);
    if (ok)
        return std::move(job->image);

    const int code = job->err.pub.msg_code;
    if (job->stop == JpegStop::Failed) {
        qWarning("%s: %s", qPrintable(shownFileName(path)), job->err.message);
        if (isMemoryFailure(code))
            job->stop = JpegStop::NoMemory;
        else if (isSizeFailure(code))
            job->stop = JpegStop::TooLarge;
        // The end marker made up where the data ran out stops the header or a scan short.
        else if (job->reachedEnd)
            job->stop = JpegStop::Truncated;
    }
    const QString kind = u"рисунком JPEG"_s;
    switch (job->stop) {
    case JpegStop::TooLarge:
        // Refused only when even an eighth of it is over the limits.
        outcome = failedWith(tooLargeText(path, job->width, job->height, 8 * qint64(MaxPictureSide), 64 * MaxPicturePixels));
        break;
    case JpegStop::NoMemory:
        outcome = failedWith(noMemoryText(path, job->width, job->height));
        break;
    case JpegStop::Truncated:
        outcome = failedWith(damagedText(path, kind, truncatedReason()));
        break;
    case JpegStop::TooManyScans:
        outcome = failedWith(u"Рисунок «%1» состоит из слишком многих проходов (больше %2): такой файл JPEG не показывается"_s
                            .arg(shownFileName(path))
                            .arg(MaxJpegScans));
        break;
    case JpegStop::Failed:
        outcome = failedWith(damagedText(path, kind, jpegFailureReason(code)));
        break;
    }
    return {};
}

QImage loadWithQt(const QString& path, const std::string& bytes, const char* format, const QString& kind, Result& outcome)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // Enough for the largest picture we keep, whatever Qt's own default. The limit is Qt's for every
    // reader, so it also holds for the pictures inside an icon file, whose own sizes the icon's
    // directory does not give.
    QImageReader::setAllocationLimit(static_cast<int>(MaxPicturePixels * 4 / (1024 * 1024)));

    const auto damaged = [&] {
        // Qt's own reason is English; the user reads ours.
        switch (reader.error()) {
        case QImageReader::DeviceError:
            outcome = failedWith(damagedText(path, kind, u"ошибка чтения файла"_s));
            break;
        case QImageReader::UnsupportedFormatError:
            outcome = failedWith(damagedText(path, kind, u"формат рисунка не распознан"_s));
            break;
        case QImageReader::InvalidDataError:
            outcome = failedWith(damagedText(path, kind, u"данные рисунка испорчены"_s));
            break;
        default:
            outcome = failedWith(u"Файл «%1» повреждён или не является %2"_s.arg(shownFileName(path), kind));
            break;
        }
        return QImage();
    };
    if (!reader.canRead())
        return damaged();

    // An icon file holds several sizes of one picture; the largest looks best when scaled.
    QImage best;
    const int count = qMax(1, reader.imageCount());
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !reader.jumpToImage(index))
            break;
        const QSize size = reader.size();
        if (size.isValid() && tooLarge(size.width(), size.height())) {
            outcome = failedWith(tooLargeText(path, size.width(), size.height(), MaxPictureSide, MaxPicturePixels));
            return {};
        }
        QImage image = reader.read();
        if (image.isNull()) {
            if (best.isNull())
                return damaged();
            break;
        }
        if (tooLarge(image.width(), image.height())) {
            outcome = failedWith(tooLargeText(path, image.width(), image.height(), MaxPictureSide, MaxPicturePixels));
            return {};
        }
        if (best.isNull() || qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
            best = std::move(image);
    }
    return best;
}

QString metafileFaultReason(MetafileFault fault, MetafileKind kind)
{
    switch (fault) {
    case MetafileFault::Empty:
        return u"файл пуст"_s;
    case MetafileFault::Truncated:
        return truncatedReason();
    case MetafileFault::NoHeader:
        return kind == MetafileKind::Enhanced ? u"нет заголовка EMF"_s : u"нет заголовка WMF"_s;
    case MetafileFault::NoSize:
        return u"в заголовке нет размеров рисунка"_s;
    case MetafileFault::BadRecord:
        return u"в нём есть запись невозможной длины"_s;
    default:
        return u"не удалось разобрать записи метафайла"_s;
    }
}

QImage loadMetafile(const QString& path, const std::string& bytes, MetafileKind kind, Result& outcome)
{
    const QString kindText = kind == MetafileKind::Enhanced ? u"метафайлом EMF"_s : u"метафайлом WMF"_s;
    MetafilePicture picture = drawMetafileApart(bytes, kind);
    switch (picture.stop) {
    case MetafilePicture::Stop::None:
        return std::move(picture.image);
    case MetafilePicture::Stop::TimedOut:
        outcome = failedWith(damagedText(path, kindText, u"он рисуется дольше %1 с, и рисование прервано"_s
                                                              .arg(std::chrono::duration<double>(MetafileDrawingTime).count())));
        return {};
    case MetafilePicture::Stop::Failed:
        outcome = failedWith(damagedText(path, kindText, u"его рисование прервалось с ошибкой"_s));
        return {};
    case MetafilePicture::Stop::NoHelper:
        outcome = failedWith(u"Файл «%1» не показан: не запускается часть программы, которая рисует метафайлы (%2)"_s
                                 .arg(shownFileName(path), picture.why));
        return {};
    case MetafilePicture::Stop::Fault:
        break;
    }
    switch (picture.fault) {
    case MetafileFault::TooLarge:
        outcome = failedWith(tooLargeText(path, picture.width, picture.height, MaxMetafileSide, MaxMetafilePixels));
        break;
    case MetafileFault::NoMemory:
        outcome = failedWith(noMemoryText(path, picture.width, picture.height));
        break;
    case MetafileFault::TooManyRecords:
        outcome = failedWith(u"Метафайл «%1» состоит из слишком многих записей (больше %2): такой файл не показывается"_s
                                 .arg(shownFileName(path))
                                 .arg(MaxMetafileRecords));
        break;
    default:
        outcome = failedWith(damagedText(path, kindText, metafileFaultReason(picture.fault, kind)));
        break;
    }
    return {};
}

enum class PictureKind { Jpeg, Bmp, Ico, Enhanced, Plain, Unknown };

// The decoder a file is read with, by its extension. Taken from the text itself: QFileInfo gives
// no suffix for a name longer than the system takes.
PictureKind pictureKind(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString suffix = dot >= 0 && path.indexOf(u'/', dot) < 0 ? path.mid(dot + 1).toLower() : QString();
    if (suffix == u"jpg" || suffix == u"jpeg")
        return PictureKind::Jpeg;
    if (suffix == u"bmp")
        return PictureKind::Bmp;
    if (suffix == u"ico")
        return PictureKind::Ico;
    if (suffix == u"emf")
        return PictureKind::Enhanced;
    if (suffix == u"wmf")
        return PictureKind::Plain;
    return PictureKind::Unknown;
}

QImage readPicture(const QString& path, Result& outcome)
{
    using enum PictureKind;
    const PictureKind kind = pictureKind(path);
    if (kind == Unknown) {
        outcome = failedWith(u"Неизвестное расширение файла рисунка «%1»"_s.arg(shownFileName(path)));
        return {};
    }

    // No file system opens a longer name; the reader is not asked to, nor the message made of it.
    // A character takes at least a byte of the name.
    const QByteArray name = path.size() < PATH_MAX ? QFile::encodeName(path) : QByteArray();
    if (path.size() >= PATH_MAX || name.size() >= PATH_MAX) {
        outcome = failedWith(u"Не удалось прочитать файл «%1»: слишком длинное имя файла"_s.arg(shownFileName(path)));
        return {};
    }
    std::string bytes;
    if (const FileRead read = readWholeFile(name.toStdString(), MaxPictureFileSize, bytes); !read.read()) {
        outcome = failedWith(withShownFileName(read.result.message, path));
        return {};
    }
    switch (kind) {
    case Jpeg:
        return loadJpeg(path, bytes, outcome);
    case Bmp:
        return loadWithQt(path, bytes, "bmp", u"рисунком BMP"_s, outcome);
    case Ico:
        return loadWithQt(path, bytes, "ico", u"значком ICO"_s, outcome);
    case Enhanced:
        return loadMetafile(path, bytes, MetafileKind::Enhanced, outcome);
    case Plain:
        return loadMetafile(path, bytes, MetafileKind::Plain, outcome);
    default:
        return {};
    }
}

}  // namespace

LoadedPicture loadPicture(const QString& path)
{
    LoadedPicture loaded;
    loaded.image = readPicture(path, loaded.result);
    return loaded;
}

bool pictureReadableAhead(const QString& path)
{
    return pictureKind(path) == PictureKind::Jpeg;
}

#include "platform/PictureLoader.h"

#include "platform/ErrorBox.h"
#include "platform/Metafile.h"
#include "store/MapAhead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

using namespace Qt::StringLiterals;

namespace {

QString shownName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}


QString openFailedText(const QString& path)
{
    return u"Не удалось открыть файл «%1»"_s.arg(shownName(path));
}

QString tooLargeText(const QString& path, qint64 width, qint64 height)
{
    const QString limit = width > MaxPictureSide || height > MaxPictureSide
                              ? u"не более %1 по стороне"_s.arg(MaxPictureSide)
                              : u"не более %1 миллионов точек"_s.arg(MaxPicturePixels / (1024 * 1024));
    return u"Рисунок «%1» слишком велик (%2 × %3 точек, %4)"_s.arg(shownName(path)).arg(width).arg(height).arg(limit);
}

QString noMemoryText(const QString& path, qint64 width, qint64 height)
{
    return u"Не хватает памяти для рисунка «%1» (%2 × %3 точек)"_s.arg(shownName(path)).arg(width).arg(height);
}

QString damagedJpegText(const QString& path, const QString& reason)
{
    return u"Файл «%1» повреждён или не является рисунком JPEG: %2"_s.arg(shownName(path), reason);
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

struct JpegSource
{
    jpeg_source_mgr pub;
    QFile* file;
    bool atStart;
    bool reachedEnd;
    JOCTET buffer[64 * 1024];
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
    JpegSource source{};
    bool created = false;
    JpegStop stop = JpegStop::Failed;
    qint64 width = 0;
    qint64 height = 0;
    QImage image;
};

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
        return u"файл обрывается раньше конца рисунка"_s;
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

// Called between rows of every pass, so also between the scans of a progressive picture: a file of
// thousands of scans would otherwise keep the start-up busy for minutes.
void jpegProgress(j_common_ptr cinfo)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number <= MaxJpegScans)
        return;
    auto* job = static_cast<JpegJob*>(cinfo->client_data);
    job->stop = JpegStop::TooManyScans;
    std::longjmp(job->err.jump, 1);
}

void jpegInitSource(j_decompress_ptr)
{
}

void jpegTermSource(j_decompress_ptr)
{
}

boolean jpegFillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    qint64 count = src->file->read(reinterpret_cast<char*>(src->buffer), sizeof src->buffer);
    if (count <= 0) {
        if (src->atStart)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // As libjpeg's own sources do: a made-up end marker lets the decoder wind down cleanly.
        // Whether the picture was complete by then is decided by the caller.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
        src->reachedEnd = true;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(count);
    src->atStart = false;
    return TRUE;
}

void jpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* src = &cinfo->src[0];
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        src->fill_input_buffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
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
    if (setjmp(job->err.jump))
        return false;

    jpeg_create_decompress(cinfo);
    job->created = true;
    cinfo->client_data = job;
    cinfo->mem->max_memory_to_use = MaxJpegMemory;
    job->progress.progress_monitor = jpegProgress;
    cinfo->progress = &job->progress;
    job->source.pub.init_source = jpegInitSource;
    job->source.pub.fill_input_buffer = jpegFillInputBuffer;
    job->source.pub.skip_input_data = jpegSkipInputData;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = jpegTermSource;
    job->source.pub.bytes_in_buffer = 0;
    job->source.pub.next_input_byte = nullptr;
    job->source.atStart = true;
    cinfo->src = &job->source.pub;

    jpeg_read_header(cinfo, TRUE);
    job->width = cinfo->image_width;
    job->height = cinfo->image_height;
    if (tooLarge(job->width, job->height)) {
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
    if (job->source.reachedEnd) {
        job->stop = JpegStop::Truncated;
        return false;
    }
    // A missing end marker after complete picture data is harmless: the fill routine supplies one.
    jpeg_finish_decompress(cinfo);
    return true;
}

QImage loadJpeg(const QString& path, QFile* file, Result& outcome)
{
    auto job = std::make_unique<JpegJob>();
    job->source.file = file;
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
        qWarning("%s: %s", qPrintable(shownName(path)), job->err.message);
        if (isMemoryFailure(code))
            job->stop = JpegStop::NoMemory;
        else if (isSizeFailure(code))
            job->stop = JpegStop::TooLarge;
    }
    switch (job->stop) {
    case JpegStop::TooLarge:
        outcome = failedWith(tooLargeText(path, job->width, job->height));
        break;
    case JpegStop::NoMemory:
        outcome = failedWith(noMemoryText(path, job->width, job->height));
        break;
    case JpegStop::Truncated:
        outcome = failedWith(damagedJpegText(path, jpegFailureReason(JERR_INPUT_EOF)));
        break;
    case JpegStop::TooManyScans:
        outcome = failedWith(u"Рисунок «%1» состоит из слишком многих проходов (больше %2): такой файл JPEG не показывается"_s
                            .arg(shownName(path))
                            .arg(MaxJpegScans));
        break;
    case JpegStop::Failed:
        outcome = failedWith(damagedJpegText(path, jpegFailureReason(code)));
        break;
    }
    return {};
}

QImage loadWithQt(const QString& path, QFile* file, const char* format, const QString& kind, Result& outcome)
{
    QImageReader reader(file, format);
    reader.setAutoDetectImageFormat(false);
    // Enough for the largest picture we accept, whatever Qt's own default.
    reader.setAllocationLimit(static_cast<int>(MaxPicturePixels * 4 / (1024 * 1024)));

    const auto damaged = [&] {
        QString text = u"Файл «%1» повреждён или не является %2"_s.arg(shownName(path), kind);
        // Qt's own reason is English; the user reads ours.
        switch (reader.error()) {
        case QImageReader::DeviceError:
            text += u": ошибка чтения файла"_s;
            break;
        case QImageReader::UnsupportedFormatError:
            text += u": формат рисунка не распознан"_s;
            break;
        case QImageReader::InvalidDataError:
            text += u": данные рисунка испорчены"_s;
            break;
        default:
            break;
        }
        outcome = failedWith(text);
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
            outcome = failedWith(tooLargeText(path, size.width(), size.height()));
            return {};
        }
        QImage image = reader.read();
        if (image.isNull()) {
            if (best.isNull())
                return damaged();
            break;
        }
        if (tooLarge(image.width(), image.height())) {
            outcome = failedWith(tooLargeText(path, image.width(), image.height()));
            return {};
        }
        if (best.isNull() || qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
            best = std::move(image);
    }
    return best;
}

QImage loadMetafile(const QString& path, QFile* file, MetafileKind kind, Result& outcome)
{
    const QString kindText = kind == MetafileKind::Enhanced ? u"метафайлом EMF"_s : u"метафайлом WMF"_s;
    const QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        outcome = failedWith(openFailedText(path));
        return {};
    }
    MetafilePicture picture = drawMetafileInModule(bytes, kind, MaxPictureSide);
    switch (picture.stop) {
    case MetafilePicture::Stop::None:
        return std::move(picture.image);
    case MetafilePicture::Stop::TooLarge:
        outcome = failedWith(tooLargeText(path, picture.size.width(), picture.size.height()));
        break;
    case MetafilePicture::Stop::NoMemory:
        outcome = failedWith(noMemoryText(path, picture.size.width(), picture.size.height()));
        break;
    case MetafilePicture::Stop::NoModule:
        outcome = failedWith(u"Файл «%1» не показан: не загружается часть программы, которая рисует метафайлы (%2)"_s.arg(shownName(path), picture.detail));
        break;
    case MetafilePicture::Stop::Damaged:
        outcome = failedWith(u"Файл «%1» повреждён или не является %2: %3"_s.arg(shownName(path), kindText, picture.detail));
        break;
    }
    return {};
}

}

namespace {

QImage readPicture(const QString& path, Result& outcome)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    enum class Kind { Jpeg, Bmp, Ico, Metafile, Unknown };
    Kind kind = Kind::Unknown;
    if (suffix == u"jpg" || suffix == u"jpeg")
        kind = Kind::Jpeg;
    else if (suffix == u"bmp")
        kind = Kind::Bmp;
    else if (suffix == u"ico")
        kind = Kind::Ico;
    else if (suffix == u"emf" || suffix == u"wmf")
        kind = Kind::Metafile;

    if (kind == Kind::Unknown) {
        outcome = failedWith(u"Неизвестное расширение файла рисунка «%1»"_s.arg(shownName(path)));
        return {};
    }

    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        outcome = failedWith(openFailedText(path));
        return {};
    }
    switch (kind) {
    case Kind::Jpeg:
        return loadJpeg(path, &file, outcome);
    case Kind::Bmp:
        return loadWithQt(path, &file, "bmp", u"рисунком BMP"_s, outcome);
    case Kind::Ico:
        return loadWithQt(path, &file, "ico", u"значком ICO"_s, outcome);
    case Kind::Metafile:
        return loadMetafile(path, &file, suffix == u"emf" ? MetafileKind::Enhanced : MetafileKind::Plain, outcome);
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

/*
 * Turns a Windows metafile, enhanced (EMF) or older (WMF), into a QImage at its size on a
 * 96-points-per-inch screen. Each path reads the picture's size from the file and checks it with
 * refusedSize before any conversion. It then has a library translate the records into SVG, emf2svg
 * for EMF and libwmf through wmfSvgDevice for WMF. render then paints that SVG onto a transparent
 * image. A failure comes back as the MetafilePicture's stop value: Damaged with a Russian detail,
 * TooLarge with the size, or NoMemory.
 */
#include "platform/Metafile.h"

#include "platform/WmfSvg.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include <emf2svg.h>
#include <libwmf/api.h>

using namespace Qt::StringLiterals;

namespace {

using Stop = MetafilePicture::Stop;

constexpr int ScreenPointsPerInch = 96;
constexpr int HundredthMmPerInch = 2540;

// Sets only the stop kind and the detail; the image stays null and the size stays empty.
MetafilePicture damaged(const QString& detail)
{
    MetafilePicture result;
    result.stop = Stop::Damaged;
    result.detail = detail;
    return result;
}

QString truncatedDetail()
{
    return u"файл обрывается раньше конца рисунка"_s;
}

QString unreadableRecordsDetail()
{
    return u"не удалось разобрать записи метафайла"_s;
}

// Checked before the metafile is converted: a forged header must not make us draw gigabytes.
std::optional<MetafilePicture> refusedSize(QSize size, int maxSide)
{
    // A side of zero or below, such as a frame whose right edge lies left of its left edge, counts
    // as damage. Either side above maxSide gives TooLarge with the size, so with maxSide 4000 a
    // 5000×10 picture is refused without being drawn.
    if (size.width() <= 0 || size.height() <= 0)
        return damaged(u"в заголовке нет размеров рисунка"_s);
    if (size.width() > maxSide || size.height() > maxSide) {
        MetafilePicture result;
        result.stop = Stop::TooLarge;
        result.size = size;
        return result;
    }
    return std::nullopt;
}

MetafilePicture render(const QByteArray& svg, QSize size)
{
    MetafilePicture result;
    result.size = size;
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return damaged(unreadableRecordsDetail());

    // A QImage that could not be allocated is null; the result then keeps the size and reports
    // NoMemory.
    result.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (result.image.isNull()) {
        result.stop = Stop::NoMemory;
        return result;
    }
    // Where the metafile draws nothing, the window's colour shows through.
    result.image.fill(Qt::transparent);
    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole SVG is scaled into the image's full rectangle.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

// Windows rounds a metafile's size as MulDiv does: to nearest, halves away from zero.
int mulDiv(qint64 value, qint64 numerator, qint64 denominator)
{
    // The product is taken in double, then llround rounds halves away from zero: 2.5 becomes 3 and
    // −2.5 becomes −3.
    return static_cast<int>(std::llround(static_cast<double>(value) * numerator / denominator));
}

// The EMF header: its frame, in hundredths of a millimetre, is the picture's own size.
constexpr qsizetype EmfHeaderSize = 88;
constexpr quint32 EmfHeaderType = 1;
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"

MetafilePicture drawEmf(const QByteArray& bytes, int maxSide)
{
    const auto u32 = [&](qsizetype offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); };
    const auto i32 = [&](qsizetype offset) { return qFromLittleEndian<qint32>(bytes.constData() + offset); };
    if (bytes.size() < EmfHeaderSize)
        return damaged(bytes.isEmpty() ? u"файл пуст"_s : truncatedDetail());
    if (u32(0) != EmfHeaderType || u32(40) != EmfSignature)
        return damaged(u"нет заголовка EMF"_s);
    // The file length the header declares at offset 48 must not exceed the bytes at hand; a larger
    // one means the file was cut short.
    if (u32(48) > static_cast<quint32>(bytes.size()))
        return damaged(truncatedDetail());

    // The frame's left, top, right and bottom lie at offsets 24 to 36. The differences are taken
    // in 64 bits, so that extreme corners cannot overflow.
    const qint64 frameWidth = qint64(i32(32)) - i32(24);
    const qint64 frameHeight = qint64(i32(36)) - i32(28);
    // For example, a frame 26458 hundredths of a millimetre wide gives 26458 × 96 / 2540 = 999.99,
    // which rounds to a width of 1000 points.
    const QSize size(mulDiv(frameWidth, ScreenPointsPerInch, HundredthMmPerInch),
                     mulDiv(frameHeight, ScreenPointsPerInch, HundredthMmPerInch));
    if (auto refused = refusedSize(size, maxSide))
        return *refused;

    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.verbose = false;
    // EMF+ drawings carry plain EMF records beside them; those are the ones drawn.
    options.emfplus = false;
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    // The SVG is asked for at the size already checked, which is also the image size that render
    // paints into.
    options.imgHeight = size.height();

    // emf2svg takes a non-const buffer, so it works on a copy and the caller's bytes stay as they
    // were.
    QByteArray input = bytes;
    char* svg = nullptr;
    size_t svgLength = 0;
    const int converted = emf2svg(input.data(), static_cast<size_t>(input.size()), &svg, &svgLength, &options);
    // Takes ownership of the buffer emf2svg returned, so that it is freed on every return below,
    // the damaged one included.
    const std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
    // Success here is a return value of 1 together with a non-null buffer.
    if (converted != 1 || !svg)
        return damaged(unreadableRecordsDetail());
    return render(QByteArray(svg, static_cast<qsizetype>(svgLength)), size);
}

// Every early return in drawWmf relies on this cleanup. It closes the memory source only after
// wmf_mem_open succeeded, and destroys the API only when one was created, in that order.
struct WmfApi
{
    wmfAPI* api = nullptr;
    bool opened = false;
    ~WmfApi()
    {
        if (opened)
            wmf_mem_close(api);
        if (api)
            wmf_api_destroy(api);
    }
};

// Running out of memory becomes NoMemory; the end of the data becomes the truncation detail; any
// other error becomes the unreadable-records detail.
MetafilePicture wmfFailure(wmf_error_t error)
{
    if (error == wmf_E_InsMem) {
        MetafilePicture result;
        result.stop = Stop::NoMemory;
        return result;
    }
    return damaged(error == wmf_E_EOF ? truncatedDetail() : unreadableRecordsDetail());
}

MetafilePicture drawWmf(const QByteArray& bytes, int maxSide)
{
    if (bytes.isEmpty())
        return damaged(u"файл пуст"_s);

    WmfApi wmf;
    wmfAPI_Options options{};
    options.function = wmfSvgDevice;
    // The library's own reports go to the terminal in English; the caller reports in Russian.
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_error_t error = wmf_api_create(&wmf.api, flags, &options); error != wmf_E_None) {
        // wmf_api_create cleans up after itself when it fails.
        wmf.api = nullptr;
        return wmfFailure(error);
    }
    // A copy, because wmf_mem_open takes a non-const buffer.
    QByteArray input = bytes;
    if (wmf_error_t error = wmf_mem_open(wmf.api, reinterpret_cast<unsigned char*>(input.data()), input.size());
        error != wmf_E_None)
        return wmfFailure(error);
    wmf.opened = true;

    wmfD_Rect bounds{};
    // The calls run in a fixed order: wmf_scan finds the bounds before the display size is asked
    // for, and only then is the picture drawn.
    if (wmf_error_t error = wmf_scan(wmf.api, 0, &bounds); error != wmf_E_None)
        return wmfFailure(error);
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf_error_t error = wmf_display_size(wmf.api, &width, &height, ScreenPointsPerInch, ScreenPointsPerInch);
        error != wmf_E_None)
        return wmfFailure(error);
    // Sides beyond INT_MAX are held at INT_MAX, so a huge size reads as TooLarge instead of
    // wrapping to a negative side and reading as Damaged.
    const auto side = [](unsigned int value) { return static_cast<int>(std::min<unsigned int>(value, INT_MAX)); };
    const QSize size(side(width), side(height));
    if (auto refused = refusedSize(size, maxSide))
        return *refused;

    QByteArray svg;
    // svg is handed to startWmfSvg before wmf_play, which plays the records through the
    // wmfSvgDevice set in the options.
    startWmfSvg(wmf.api, &svg, bounds, size);
    if (wmf_error_t error = wmf_play(wmf.api, 0, &bounds); error != wmf_E_None)
        return wmfFailure(error);
    return render(svg, size);
}

}

MetafilePicture drawMetafile(const QByteArray& bytes, MetafileKind kind, int maxSide)
{
    // Enhanced goes to the EMF path; any other kind is read as WMF.
    return kind == MetafileKind::Enhanced ? drawEmf(bytes, maxSide) : drawWmf(bytes, maxSide);
}

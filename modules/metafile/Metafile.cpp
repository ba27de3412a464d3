/*
 * Turns metafile bytes into a picture in two stages. First outlineMetafile checks the header and
 * records, and only a file with no fault reaches a converter. EMF goes through emf2svg at the
 * outline's size. WMF goes through libwmf, whose scan and display size give the size, and the SVG
 * device of WmfSvg writes into a QByteArray that startWmfSvg points it at before wmf_play. Either
 * way the SVG text ends in render, which paints it with Qt SVG onto a transparent premultiplied
 * image. Each fault comes back as a MetafileDrawing that keeps a size only for TooLarge.
 */
#include "modules/metafile/Metafile.h"

#include "modules/metafile/WmfSvg.h"
#include "store/MapAhead.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include <emf2svg.h>
#include <libwmf/api.h>

namespace {

constexpr int ScreenPointsPerInch = 96;

// Only TooLarge keeps a size, because readMetafileReply refuses any other fault that comes with
// one.
MetafileDrawing failed(MetafileFault fault, qint64 width = 0, qint64 height = 0)
{
    MetafileDrawing drawing;
    drawing.fault = fault;
    if (fault == MetafileFault::TooLarge) {
        drawing.width = width;
        drawing.height = height;
    }
    return drawing;
}

// An SVG Qt cannot read is Unreadable. An image that cannot be allocated is NoMemory, so that a
// picture within the limits still ends with an answer rather than a crash.
MetafileDrawing render(const QByteArray& svg, QSize size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return failed(MetafileFault::Unreadable);

    MetafileDrawing drawing;
    drawing.width = size.width();
    drawing.height = size.height();
    drawing.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (drawing.image.isNull())
        return failed(MetafileFault::NoMemory);
    // Where the metafile draws nothing, the window's colour shows through. Every line is written
    // at once.
    mapAheadForWriting(drawing.image.bits(), static_cast<size_t>(drawing.image.sizeInBytes()));
    drawing.image.fill(Qt::transparent);
    QPainter painter(&drawing.image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return drawing;
}

MetafileDrawing drawEmf(std::string_view bytes, const MetafileOutline& outline)
{
    // The outline has already passed metafileTooLarge, so each side is at most MaxMetafileSide and
    // fits an int.
    const QSize size(static_cast<int>(outline.width), static_cast<int>(outline.height));
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.verbose = false;
    // EMF+ drawings carry plain EMF records beside them; those are the ones drawn.
    options.emfplus = false;
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();

    // The converter takes its input as writable.
    std::string input(bytes);
    char* svg = nullptr;
    size_t svgLength = 0;
    const int converted = emf2svg(input.data(), input.size(), &svg, &svgLength, &options);
    // The buffer is owned before the result is checked, so it is freed on every return, including
    // a failed conversion that still handed one back.
    const std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
    // Only a return of 1 together with a buffer counts as converted.
    if (converted != 1 || !svg)
        return failed(MetafileFault::Unreadable);
    return render(QByteArray(svg, static_cast<qsizetype>(svgLength)), size);
}

// Releases libwmf on every return of drawWmf: the memory source is closed only once it was opened,
// and then the API is destroyed.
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

// Memory running short is NoMemory, a read past the end is Truncated, and every other libwmf error
// is Unreadable.
MetafileDrawing wmfFailure(wmf_error_t error)
{
    if (error == wmf_E_InsMem)
        return failed(MetafileFault::NoMemory);
    return failed(error == wmf_E_EOF ? MetafileFault::Truncated : MetafileFault::Unreadable);
}

MetafileDrawing drawWmf(std::string_view bytes)
{
    WmfApi wmf;
    wmfAPI_Options options{};
    options.function = wmfSvgDevice;
    // The library's own reports go to the terminal in English; the program reports in Russian.
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_error_t error = wmf_api_create(&wmf.api, flags, &options); error != wmf_E_None) {
        // wmf_api_create cleans up after itself when it fails.
        wmf.api = nullptr;
        return wmfFailure(error);
    }
    std::string input(bytes);
    if (wmf_error_t error = wmf_mem_open(wmf.api, reinterpret_cast<unsigned char*>(input.data()), static_cast<long>(input.size()));
        error != wmf_E_None)
        return wmfFailure(error);
    wmf.opened = true;

    wmfD_Rect bounds{};
    // wmf_scan walks the records without drawing and gives their extent in metafile units. The
    // same bounds then become the SVG's viewBox and wmf_play's frame.
    if (wmf_error_t error = wmf_scan(wmf.api, 0, &bounds); error != wmf_E_None)
        return wmfFailure(error);
    unsigned int width = 0;
    unsigned int height = 0;
    // A WMF without units in a placeable header has a size only from here, so the zero and limit
    // checks are made again here, not only in the outline.
    if (wmf_error_t error = wmf_display_size(wmf.api, &width, &height, ScreenPointsPerInch, ScreenPointsPerInch);
        error != wmf_E_None)
        return wmfFailure(error);
    if (width == 0 || height == 0)
        return failed(MetafileFault::NoSize);
    if (metafileTooLarge(width, height))
        return failed(MetafileFault::TooLarge, width, height);
    const QSize size(static_cast<int>(width), static_cast<int>(height));

    QByteArray svg;
    // The device's Target must be filled before wmf_play, whose device_begin writes the SVG header
    // from it.
    startWmfSvg(wmf.api, &svg, bounds, size);
    if (wmf_error_t error = wmf_play(wmf.api, 0, &bounds); error != wmf_E_None)
        return wmfFailure(error);
    return render(svg, size);
}

}  // namespace

MetafileDrawing drawMetafile(std::string_view bytes, MetafileKind kind)
{
    const MetafileOutline outline = outlineMetafile(bytes, kind);
    if (outline.fault != MetafileFault::None)
        return failed(outline.fault, outline.width, outline.height);
    // drawEmf takes the outline's size. drawWmf finds its own, since a WMF outline may be 0 × 0.
    return kind == MetafileKind::Enhanced ? drawEmf(bytes, outline) : drawWmf(bytes);
}

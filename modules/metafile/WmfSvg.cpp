/*
 * An SVG drawing device for libwmf. wmfSvgDevice, given to wmf_api_create as the device function,
 * fills libwmf's table of callbacks and allocates a Target. startWmfSvg then gives that Target the
 * output buffer, the scanned bounds and the pixel size. During wmf_play, libwmf calls deviceBegin,
 * the shape callbacks and deviceEnd, and each appends SVG text to the one QByteArray in metafile
 * units under a viewBox of the bounds, so Qt SVG does all the scaling. Pens, brushes and fonts
 * come from the device context each call carries and become inline style attributes.
 */
#include "modules/metafile/WmfSvg.h"

#include "store/Cp1251.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int SymbolCharset = 2;

// Shared by every callback through api->device_data. Its fields are set only by startWmfSvg, which
// must come before wmf_play.
struct Target
{
    QByteArray* out;
    wmfD_Rect bounds;
    QSize size;
};

Target* target(wmfAPI* api)
{
    return static_cast<Target*>(api->device_data);
}

QByteArray number(double value)
{
    // Eight significant digits in 'g' form: 1234.56789 becomes 1234.5679.
    return QByteArray::number(value, 'g', 8);
}

QByteArray point(const wmfD_Coord& p)
{
    return number(p.x) + ',' + number(p.y);
}

QByteArray colour(const wmfRGB& rgb)
{
    char text[8];
    // Two hex digits per channel: r 255, g 128, b 0 give #ff8000. The buffer holds the seven
    // characters and the terminator.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
    return QByteArray(text);
}

// One device pixel in the metafile's own units: no line is drawn thinner than that.
double pixelUnits(wmfAPI* api)
{
    const Target* t = target(api);
    // The larger of the two ratios of bounds to pixels: bounds 1000 units wide drawn at 250 pixels
    // give 4 units a pixel. max(1, …) keeps a zero size from dividing by zero.
    return std::max((t->bounds.BR.x - t->bounds.TL.x) / std::max(1, t->size.width()),
                    (t->bounds.BR.y - t->bounds.TL.y) / std::max(1, t->size.height()));
}

QByteArray fillStyle(wmfDC* dc)
{
    const wmfBrush* brush = WMF_DC_BRUSH(dc);
    // Hatched and bitmap brushes are drawn in their colour, solid.
    if (WMF_BRUSH_STYLE(brush) == BS_NULL)
        return "fill:none;";
    // The ALTERNATE fill mode becomes evenodd, and any other becomes nonzero.
    return "fill:" + colour(*WMF_BRUSH_COLOR(brush)) + ";fill-rule:"
        + (WMF_DC_POLYFILL(dc) == ALTERNATE ? "evenodd" : "nonzero") + ';';
}

QByteArray strokeStyle(wmfAPI* api, wmfDC* dc)
{
    const wmfPen* pen = WMF_DC_PEN(dc);
    const auto style = WMF_PEN_STYLE(pen);
    if (style == PS_NULL)
        return "stroke:none;";
    // A pen thinner than a device pixel, width 0 included, is widened to one pixel so that it
    // still shows.
    const double width = std::max(WMF_PEN_WIDTH(pen), pixelUnits(api));
    QByteArray text = "stroke:" + colour(*WMF_PEN_COLOR(pen)) + ";stroke-width:" + number(width) + ';';
    // Dash patterns scale with the width: a dash is three widths, and a gap or a dot is one. At
    // width 2, PS_DASHDOT gives 6,2,2,2.
    const double dash = 3 * width;
    const double gap = width;
    switch (style) {
    case PS_DASH:
        text += "stroke-dasharray:" + number(dash) + ',' + number(gap) + ';';
        break;
    case PS_DOT:
    case PS_ALTERNATE:
        text += "stroke-dasharray:" + number(width) + ',' + number(gap) + ';';
        break;
    case PS_DASHDOT:
        text += "stroke-dasharray:" + number(dash) + ',' + number(gap) + ',' + number(width) + ',' + number(gap) + ';';
        break;
    case PS_DASHDOTDOT:
        text += "stroke-dasharray:" + number(dash) + ',' + number(gap) + ',' + number(width) + ',' + number(gap) + ','
            + number(width) + ',' + number(gap) + ';';
        break;
    default:
        break;
    }
    return text;
}

QByteArray rectAttributes(const wmfD_Coord& a, const wmfD_Coord& b)
{
    // The smaller corner and absolute extents give positive width and height whichever order the
    // corners come in.
    return "x=\"" + number(std::min(a.x, b.x)) + "\" y=\"" + number(std::min(a.y, b.y)) + "\" width=\"" + number(std::fabs(b.x - a.x))
        + "\" height=\"" + number(std::fabs(b.y - a.y)) + '"';
}

// Attributes and style go in as they are, so any text inside them has to be escaped by the caller.
void element(wmfAPI* api, const QByteArray& name, const QByteArray& attributes, const QByteArray& style)
{
    *target(api)->out += '<' + name + ' ' + attributes + " style=\"" + style + "\"/>\n";
}

// Points as "x,y" pairs separated by single spaces, the form polyline and polygon take. A count of
// 0 gives an empty string.
QByteArray points(const wmfD_Coord* pt, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += point(pt[i]);
    }
    return text;
}

void deviceBegin(wmfAPI* api)
{
    // Width and height are the pixel size and viewBox is the bounds. preserveAspectRatio none
    // stretches one exactly onto the other, so every callback can write coordinates as libwmf
    // gives them.
    const Target* t = target(api);
    *t->out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.2\" baseProfile=\"tiny\" width=\""
        + QByteArray::number(t->size.width()) + "\" height=\"" + QByteArray::number(t->size.height()) + "\" viewBox=\""
        + number(t->bounds.TL.x) + ' ' + number(t->bounds.TL.y) + ' ' + number(t->bounds.BR.x - t->bounds.TL.x) + ' '
        + number(t->bounds.BR.y - t->bounds.TL.y) + "\" preserveAspectRatio=\"none\">\n";
}

void deviceEnd(wmfAPI* api)
{
    *target(api)->out += "</svg>\n";
}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* draw)
{
    element(api, "rect",
            "x=\"" + number(draw->pt.x) + "\" y=\"" + number(draw->pt.y) + "\" width=\"" + number(std::fabs(draw->pixel_width))
                + "\" height=\"" + number(std::fabs(draw->pixel_height)) + '"',
            "fill:" + colour(draw->color) + ";stroke:none;");
}

enum class ArcKind { Open, Pie, Chord };

// The start and end points come relative to the centre and already on the ellipse; Windows draws
// from start to end counter-clockwise as seen on the screen.
void drawArc(wmfAPI* api, wmfDrawArc_t* draw, ArcKind kind)
{
    const double rx = (draw->BR.x - draw->TL.x) / 2;
    const double ry = (draw->BR.y - draw->TL.y) / 2;
    const wmfD_Coord centre{static_cast<float>(draw->TL.x + rx), static_cast<float>(draw->TL.y + ry)};
    const wmfD_Coord start{centre.x + draw->start.x, centre.y + draw->start.y};
    const wmfD_Coord end{centre.x + draw->end.x, centre.y + draw->end.y};
    // The angles are taken on the circle the ellipse is stretched from: y is scaled by rx and x by
    // ry, and y is negated since the screen's y grows downward. The sweep is then brought into (0,
    // 2π].
    const double a1 = std::atan2(-draw->start.y * rx, draw->start.x * ry);
    const double a2 = std::atan2(-draw->end.y * rx, draw->end.x * ry);
    double sweep = a2 - a1;
    if (sweep <= 0)
        sweep += 2 * M_PI;
    // The large-arc flag is 1 past half a turn, so a quarter turn gives 0 and three quarters give
    // 1. Sweep flag 0 runs counter-clockwise on the screen.
    QByteArray path = "M" + point(start) + " A" + number(rx) + ',' + number(ry) + " 0 " + (sweep > M_PI ? "1" : "0") + " 0 "
        + point(end);
    // Pie closes through the centre and Chord straight back to the start. The open arc is never
    // filled.
    if (kind == ArcKind::Pie)
        path += " L" + point(centre) + " Z";
    else if (kind == ArcKind::Chord)
        path += " Z";
    element(api, "path", "d=\"" + path + '"',
            (kind == ArcKind::Open ? QByteArray("fill:none;") : fillStyle(draw->dc)) + strokeStyle(api, draw->dc));
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* draw)
{
    const double rx = (draw->BR.x - draw->TL.x) / 2;
    const double ry = (draw->BR.y - draw->TL.y) / 2;
    // The centre comes from the bounding box, and the radii are made positive since the box may
    // come with its corners swapped.
    element(api, "ellipse",
            "cx=\"" + number(draw->TL.x + rx) + "\" cy=\"" + number(draw->TL.y + ry) + "\" rx=\"" + number(std::fabs(rx))
                + "\" ry=\"" + number(std::fabs(ry)) + '"',
            fillStyle(draw->dc) + strokeStyle(api, draw->dc));
}

void drawLine(wmfAPI* api, wmfDrawLine_t* draw)
{
    element(api, "line",
            "x1=\"" + number(draw->from.x) + "\" y1=\"" + number(draw->from.y) + "\" x2=\"" + number(draw->to.x) + "\" y2=\""
                + number(draw->to.y) + '"',
            strokeStyle(api, draw->dc));
}

void polyLine(wmfAPI* api, wmfPolyLine_t* draw)
{
    // A line of fewer than two points draws nothing and is left out.
    if (draw->count >= 2)
        element(api, "polyline", "points=\"" + points(draw->pt, draw->count) + '"', "fill:none;" + strokeStyle(api, draw->dc));
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* draw)
{
    if (draw->count >= 2)
        element(api, "polygon", "points=\"" + points(draw->pt, draw->count) + '"',
                fillStyle(draw->dc) + strokeStyle(api, draw->dc));
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* draw)
{
    QByteArray path;
    for (int i = 0; i < draw->npoly; ++i) {
        // Null or degenerate sub-polygons are skipped. Each other one becomes a closed subpath "M
        // a L b L c Z", so that one fill rule holds across all of them in a single path.
        if (!draw->pt[i] || draw->count[i] < 2)
            continue;
        path += 'M' + points(draw->pt[i], draw->count[i]).replace(' ', " L") + " Z ";
    }
    if (!path.isEmpty())
        element(api, "path", "d=\"" + path.trimmed() + '"', fillStyle(draw->dc) + strokeStyle(api, draw->dc));
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* draw)
{
    QByteArray attributes = rectAttributes(draw->TL, draw->BR);
    // Corner radii are added only when both are positive. The given width and height are those of
    // the corner ellipse, so the radii are their halves.
    if (draw->width > 0 && draw->height > 0)
        attributes += " rx=\"" + number(draw->width / 2) + "\" ry=\"" + number(draw->height / 2) + '"';
    element(api, "rect", attributes, fillStyle(draw->dc) + strokeStyle(api, draw->dc));
}

void fillRectangles(wmfAPI* api, wmfPolyRectangle_t* draw)
{
    const QByteArray style = fillStyle(draw->dc) + "stroke:none;";
    for (unsigned int i = 0; i < draw->count; ++i)
        element(api, "rect", rectAttributes(draw->TL[i], draw->BR[i]), style);
}

// PatBlt: the raster operations that paint a rectangle in one colour.
void ropDraw(wmfAPI* api, wmfROP_Draw_t* draw)
{
    QByteArray fill;
    switch (draw->ROP) {
    // PATCOPY paints with the brush, and a null brush paints nothing. Any raster operation other
    // than these three draws nothing.
    case PATCOPY:
        if (WMF_BRUSH_STYLE(WMF_DC_BRUSH(draw->dc)) == BS_NULL)
            return;
        fill = "fill:" + colour(*WMF_BRUSH_COLOR(WMF_DC_BRUSH(draw->dc))) + ';';
        break;
    case BLACKNESS:
        fill = "fill:#000000;";
        break;
    case WHITENESS:
        fill = "fill:#ffffff;";
        break;
    default:
        return;
    }
    element(api, "rect", rectAttributes(draw->TL, draw->BR), fill + "stroke:none;");
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* draw)
{
    // A bitmap without data, or with an empty crop, draws nothing.
    if (!draw->bmp.data || draw->crop.w == 0 || draw->crop.h == 0)
        return;
    wmfStream* stream = wmf_stream_create(api, nullptr);
    if (!stream)
        return;
    // The bitmap is written into the stream as base64 text, which wmf_stream_destroy hands back.
    wmf_ipa_bmp_b64(api, draw, stream);
    char* png = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api, stream, &png, &length);
    if (!png || length == 0)
        return;
    // The image's size is the crop in bitmap pixels times libwmf's size of one pixel, made
    // positive. simplified and the removal of spaces then strip line breaks, so the base64 fits in
    // one attribute.
    const double width = std::fabs(draw->pixel_width * draw->crop.w);
    const double height = std::fabs(draw->pixel_height * draw->crop.h);
    *target(api)->out += "<image x=\"" + number(draw->pt.x) + "\" y=\"" + number(draw->pt.y) + "\" width=\"" + number(width)
        + "\" height=\"" + number(height) + "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,"
        + QByteArray(png, static_cast<qsizetype>(length)).simplified().replace(' ', "") + "\"/>\n";
}

QByteArray escapedText(const QString& text)
{
    // Escapes <, >, & and the double quote, so text can go inside an element or a double-quoted
    // attribute.
    return text.toHtmlEscaped().toUtf8();
}

void drawText(wmfAPI* api, wmfDrawText_t* draw)
{
    // A null or empty string draws nothing.
    if (!draw->str || !*draw->str)
        return;
    const wmfFont* font = WMF_DC_FONT(draw->dc);
    // The pictures this program shows were drawn on Russian Windows, whose ANSI code page is
    // Windows-1251; a symbol font's bytes are its own and are kept as Latin-1.
    const std::string_view bytes(draw->str);
    const QString text = font && WMF_FONT_CHARSET(font) == SymbolCharset
        ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
        : QString::fromStdString(cp1251ToUtf8(bytes));
    // A font name is read as Windows-1251 as well. Without a font or a name, the family is Times
    // New Roman.
    const QString family = font && WMF_FONT_NAME(font) ? QString::fromStdString(cp1251ToUtf8(WMF_FONT_NAME(font)))
                                                       : u"Times New Roman"_s;
    // A negative font height is drawn as size 0.
    QByteArray style = "font-family:'" + escapedText(family) + "';font-size:" + number(std::max(draw->font_height, 0.0))
        + ";fill:" + colour(*WMF_DC_TEXTCOLOR(draw->dc)) + ';';
    if (font && WMF_FONT_WEIGHT(font) >= 600)
        style += "font-weight:bold;";
    if (font && WMF_FONT_ITALIC(font))
        style += "font-style:italic;";
    // The text is drawn at the origin after a translate, so the rotation turns about its own
    // point. Escapement counts tenths of a degree counter-clockwise and SVG rotates clockwise, so
    // 450 gives rotate(-45).
    QByteArray transform = "translate(" + point(draw->pt) + ')';
    if (font && WMF_FONT_ESCAPEMENT(font) != 0)
        transform += " rotate(" + number(-WMF_FONT_ESCAPEMENT(font) / 10.0) + ')';
    *target(api)->out += "<text x=\"0\" y=\"0\" transform=\"" + transform + "\" style=\"" + style + "\">" + escapedText(text)
        + "</text>\n";
}

// One template serves every callback of the form (api, data) that is drawn as nothing.
template<typename T>
void ignore(wmfAPI*, T*)
{
}

void ignoreApi(wmfAPI*)
{
}

}

// Runs inside wmf_api_create, given there through options.function. It fills the table of
// callbacks, then allocates the Target that startWmfSvg later fills.
void wmfSvgDevice(wmfAPI* api)
{
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    functions->device_open = ignoreApi;
    functions->device_close = ignoreApi;
    functions->device_begin = deviceBegin;
    functions->device_end = deviceEnd;
    functions->flood_interior = ignore<wmfFlood_t>;
    functions->flood_exterior = ignore<wmfFlood_t>;
    functions->draw_pixel = drawPixel;
    // Pie, chord and arc share drawArc, and each lambda carries its kind. Lambdas without captures
    // convert to plain function pointers.
    functions->draw_pie = [](wmfAPI* a, wmfDrawArc_t* d) { drawArc(a, d, ArcKind::Pie); };
    functions->draw_chord = [](wmfAPI* a, wmfDrawArc_t* d) { drawArc(a, d, ArcKind::Chord); };
    functions->draw_arc = [](wmfAPI* a, wmfDrawArc_t* d) { drawArc(a, d, ArcKind::Open); };
    functions->draw_ellipse = drawEllipse;
    functions->draw_line = drawLine;
    functions->poly_line = polyLine;
    functions->draw_polygon = drawPolygon;
    functions->draw_polypolygon = drawPolyPolygon;
    functions->draw_rectangle = drawRectangle;
    functions->rop_draw = ropDraw;
    functions->bmp_draw = bmpDraw;
    functions->bmp_read = wmf_ipa_bmp_read;
    functions->bmp_free = wmf_ipa_bmp_free;
    functions->draw_text = drawText;
    functions->udata_init = ignore<wmfUserData_t>;
    functions->udata_copy = ignore<wmfUserData_t>;
    functions->udata_set = ignore<wmfUserData_t>;
    functions->udata_free = ignore<wmfUserData_t>;
    // Clipping is not followed; frames of regions are rare and drawn as nothing.
    functions->region_frame = ignore<wmfPolyRectangle_t>;
    functions->region_paint = fillRectangles;
    functions->region_clip = ignore<wmfPolyRectangle_t>;

    // Released with the API by libwmf's own memory manager.
    api->device_data = wmf_calloc(api, 1, sizeof(Target));
    // A failed allocation is marked in the API's error field.
    if (!api->device_data)
        api->err = wmf_E_InsMem;
}

// Must come after a successful wmf_api_create, since it writes through device_data, and before
// wmf_play. bounds and size are copied in, while out only points to the caller's buffer.
void startWmfSvg(wmfAPI* api, QByteArray* out, const wmfD_Rect& bounds, QSize size)
{
    *target(api) = Target{out, bounds, size};
}

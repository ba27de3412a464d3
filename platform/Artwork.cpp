#include "platform/Artwork.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>

namespace {

struct ArtworkFile
{
    const char16_t* file;
    int width;
    int height;
};

const std::map<QString, ArtworkFile>& artworkFiles()
{
    // The hover pictures Image8 to Image13 lie over Image1, Image4, Image6, Image2, Image5, Image7.
    static const std::map<QString, ArtworkFile> files = {
        {QStringLiteral("SpeedButton1"), {u"database-button.svg", 55, 166}},
        {QStringLiteral("SpeedButton2"), {u"exit-button.svg", 55, 70}},
        {QStringLiteral("SpeedButton3"), {u"panel-button.svg", 55, 293}},
        {QStringLiteral("Image1"), {u"line-up.svg", 33, 30}},
        {QStringLiteral("Image2"), {u"line-down.svg", 33, 30}},
        {QStringLiteral("Image4"), {u"page-up.svg", 33, 30}},
        {QStringLiteral("Image5"), {u"page-down.svg", 33, 30}},
        {QStringLiteral("Image6"), {u"home.svg", 34, 30}},
        {QStringLiteral("Image7"), {u"end.svg", 34, 30}},
        {QStringLiteral("Image8"), {u"line-up-lit.svg", 34, 30}},
        {QStringLiteral("Image9"), {u"page-up-lit.svg", 34, 30}},
        {QStringLiteral("Image10"), {u"home-lit.svg", 34, 30}},
        {QStringLiteral("Image11"), {u"line-down-lit.svg", 34, 30}},
        {QStringLiteral("Image12"), {u"page-down-lit.svg", 34, 30}},
        {QStringLiteral("Image13"), {u"end-lit.svg", 34, 30}},
        {QStringLiteral("About"), {u"about.svg", 64, 64}},
    };
    return files;
}

}

QPixmap artwork(const QString& controlName)
{
    const auto& files = artworkFiles();
    const auto found = files.find(controlName);
    if (found == files.end())
        return {};
    const ArtworkFile& art = found->second;

    QSvgRenderer renderer(QStringLiteral(":/artwork/") + QString::fromUtf16(art.file));
    if (!renderer.isValid())
        return {};

    // Drawn at the screen's own resolution so that the edges stay sharp on a scaled desktop.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QImage image(static_cast<int>(std::ceil(art.width * ratio)), static_cast<int>(std::ceil(art.height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    }
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

/*
 * Maps control names to SVG resources and their designed sizes, renders them into images at a
 * device pixel ratio, and hands them out as pixmaps or as lazily drawn icons. drawArtworkAhead may
 * render on any thread into a map guarded by a mutex. artwork(), on the window's thread, first
 * takes a matching image from that map and otherwise renders the picture itself. Taking an image
 * removes it, so each image drawn ahead is used at most once.
 */
#include "platform/Artwork.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The SVG file under the :/artwork/ resource prefix, and the picture's size in window pixels.
struct ArtworkFile
{
    const char16_t* file;
    int width;
    int height;
};

// An icon of one control's picture, drawn at its first use and kept; the same in every mode.
class ArtworkIconEngine : public QIconEngine {
public:
    explicit ArtworkIconEngine(QString controlName) : name_(std::move(controlName)) {}

    QIconEngine* clone() const override { return new ArtworkIconEngine(*this); }
    QString key() const override { return u"KalvenaArtwork"_s; }
    bool isNull() override { return artworkSize(name_).isEmpty(); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Scaled to fit the request, then never larger than the designed size: a 55×70 picture
        // asked at 110×110 scales to 86×110 and is bounded back to 55×70.
        return artworkSize(name_).scaled(size, Qt::KeepAspectRatio).boundedTo(artworkSize(name_));
    }
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return picture(); }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(rect, picture());
    }

private:
    // Renders on the first call only and keeps the result, even a null one, which is then never
    // retried; a clone made afterwards copies the drawn pixmap and the flag with it.
    const QPixmap& picture()
    {
        if (!drawn_) {
            picture_ = artwork(name_);
            drawn_ = true;
        }
        return picture_;
    }

    QString name_;
    QPixmap picture_;
    bool drawn_ = false;
};

// A function-local static is built once, on the first call, so drawArtwork may reach it from any
// thread.
const std::map<QString, ArtworkFile>& artworkFiles()
{
    // The hover pictures Image8 to Image13 lie over Image1, Image4, Image6, Image2, Image5, Image7.
    static const std::map<QString, ArtworkFile> files = {
        {u"SpeedButton1"_s, {u"database-button.svg", 55, 166}},
        {u"SpeedButton2"_s, {u"exit-button.svg", 55, 70}},
        {u"SpeedButton3"_s, {u"panel-button.svg", 55, 293}},
        {u"Image1"_s, {u"line-up.svg", 33, 30}},
        {u"Image2"_s, {u"line-down.svg", 33, 30}},
        {u"Image4"_s, {u"page-up.svg", 33, 30}},
        {u"Image5"_s, {u"page-down.svg", 33, 30}},
        {u"Image6"_s, {u"home.svg", 34, 30}},
        {u"Image7"_s, {u"end.svg", 34, 30}},
        {u"Image8"_s, {u"line-up-lit.svg", 34, 30}},
        {u"Image9"_s, {u"page-up-lit.svg", 34, 30}},
        {u"Image10"_s, {u"home-lit.svg", 34, 30}},
        {u"Image11"_s, {u"line-down-lit.svg", 34, 30}},
        {u"Image12"_s, {u"page-down-lit.svg", 34, 30}},
        {u"Image13"_s, {u"end-lit.svg", 34, 30}},
        {u"About"_s, {u"about.svg", 64, 64}},
    };
    return files;
}

// A control's picture drawn at the given device pixel ratio, so that the edges stay sharp on a
// scaled desktop; null for a name without a picture. Any thread: an image, not a pixmap.
QImage drawArtwork(const QString& controlName, qreal ratio)
{
    const auto& files = artworkFiles();
    const auto found = files.find(controlName);
    if (found == files.end())
        return {};
    const ArtworkFile& art = found->second;

    // A missing or unreadable resource gives a null image, just as an unknown name does.
    QSvgRenderer renderer(u":/artwork/"_s + QString::fromUtf16(art.file));
    if (!renderer.isValid())
        return {};
    // Rounded up so the image covers the whole picture: 55×166 at ratio 1.5 gives 83×249 device
    // pixels.
    QImage image(static_cast<int>(std::ceil(art.width * ratio)), static_cast<int>(std::ceil(art.height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    }
    // With this ratio the image reports its designed size again as its device-independent size.
    image.setDevicePixelRatio(ratio);
    return image;
}

// The pictures drawn ahead and not yet taken, by control name.
std::mutex aheadMutex;
std::map<QString, QImage> drawnAhead;

QImage takeDrawnAhead(const QString& controlName, qreal ratio)
{
    const std::lock_guard lock(aheadMutex);
    const auto found = drawnAhead.find(controlName);
    if (found == drawnAhead.end())
        return {};
    QImage image = std::move(found->second);
    drawnAhead.erase(found);
    // The entry is removed even when it was drawn for another ratio; the null image returned then
    // makes the caller draw afresh.
    return image.devicePixelRatio() == ratio ? image : QImage();
}

}

void drawArtworkAhead(const QStringList& controlNames, qreal ratio)
{
    for (const QString& name : controlNames) {
        QImage image = drawArtwork(name, ratio);
        if (image.isNull())
            continue;
        const std::lock_guard lock(aheadMutex);
        // The lock is held only for the insertion, so drawing runs unlocked; a later draw for the
        // same name replaces an earlier one not yet taken.
        drawnAhead.insert_or_assign(name, std::move(image));
    }
}

QPixmap artwork(const QString& controlName)
{
    // Without a GUI application object the ratio falls back to 1.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QImage image = takeDrawnAhead(controlName, ratio);
    if (image.isNull())
        image = drawArtwork(controlName, ratio);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QSize artworkSize(const QString& controlName)
{
    const auto& files = artworkFiles();
    const auto found = files.find(controlName);
    return found == files.end() ? QSize() : QSize(found->second.width, found->second.height);
}

QIcon artworkIcon(const QString& controlName)
{
    return QIcon(new ArtworkIconEngine(controlName));
}

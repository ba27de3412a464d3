/*
 * Checks the named control pictures that artwork, artworkSize and artworkIcon give out: each known
 * name gives a picture of a fixed size on transparent corners, and any other name gives nothing.
 * lookOf reduces a picture to a Look, which records how much of it is opaque, how its opaque
 * pixels split between the upper and lower halves, how bright they are and which hue family leads.
 * Rows can therefore state an expected colour and arrow direction instead of exact pixels. The
 * hover test compares two Looks, and the threaded test compares pictures made by drawArtworkAhead
 * on another thread with pictures drawn on the test thread.
 */
#include "platform/Artwork.h"

#include <QtTest>

#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Hue bands that familyOf sorts a saturated pixel into; Any covers the rest and also marks a
// picture in which no named band got a vote.
enum class Family
{
    Red,
    Orange,
    Yellow,
    Green,
    Any,
};

// Up requires bottomShare above 0.55, Down requires it below 0.45, and Either checks neither.
enum class Pointing
{
    Up,
    Down,
    Either,
};

struct Look
{
    double opaqueShare = 0;   // of the whole picture
    double bottomShare = 0;   // of the opaque pixels, how many lie in the lower half
    double brightness = 0;    // mean grey level of the opaque pixels
    // The family with the most votes among saturated opaque pixels, or Any when no named band has
    // one.
    Family family = Family::Any;
};

// Bands by HSL hue in degrees, with red wrapping round 0 (below 15 or from 330 up); e.g. hue 120
// is Green and 200 is Any. An achromatic colour has hue -1 and would land in Red, so lookOf only
// calls this for saturated pixels.
Family familyOf(const QColor& c)
{
    const int hue = c.hslHue();
    if (hue < 15 || hue >= 330)
        return Family::Red;
    if (hue < 40)
        return Family::Orange;
    if (hue < 70)
        return Family::Yellow;
    if (hue < 170)
        return Family::Green;
    return Family::Any;
}

Look lookOf(const QImage& picture)
{
    // Converting first gives pixelColor unpremultiplied channels whatever format the pixmap came
    // in.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Look look;
    int opaque = 0, bottom = 0;
    double grey = 0;
    QMap<Family, int> families;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels with alpha under 200 count as background, so antialiased edges weigh in no
            // share.
            if (c.alpha() < 200)
                continue;
            ++opaque;
            // With an odd height the middle row counts as lower: for height 31, rows 15 to 30 are
            // bottom.
            bottom += y >= image.height() / 2 ? 1 : 0;
            grey += qGray(c.rgb());
            // Only clearly coloured pixels vote; greys, whites and blacks (saturation 0.35 or
            // less) are left out.
            if (c.hslSaturationF() > 0.35)
                ++families[familyOf(c)];
        }
    // Hues from 170 to 329 vote for Any, but dropping it here means it can never win the count
    // below.
    families.remove(Family::Any);
    look.opaqueShare = double(opaque) / (image.width() * image.height());
    // Both shares are 0 for a fully transparent picture instead of dividing by zero.
    look.bottomShare = opaque ? double(bottom) / opaque : 0;
    look.brightness = opaque ? grey / opaque : 0;
    // Strictly greater keeps the first family in QMap key order on a tie, that is, the one
    // declared earliest in Family.
    int most = 0;
    for (auto it = families.cbegin(); it != families.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            look.family = it.key();
        }
    return look;
}

}

class ArtworkTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a picture name, its size in device-independent pixels, the families its
    // leading hue may fall in (empty means any) and its arrow direction.
    void shouldDrawEveryControlAtItsSizeOnATransparentGround_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<Family>>("families");
        QTest::addColumn<Pointing>("pointing");

        const QSize arrow(33, 30), wide(34, 30);
        QTest::newRow("database bar") << u"SpeedButton1"_s << QSize(55, 166) << QList{Family::Yellow} << Pointing::Either;
        QTest::newRow("exit square") << u"SpeedButton2"_s << QSize(55, 70) << QList{Family::Red} << Pointing::Either;
        QTest::newRow("tile strip") << u"SpeedButton3"_s << QSize(55, 293) << QList{Family::Orange, Family::Yellow}
                                    << Pointing::Either;
        QTest::newRow("line up") << u"Image1"_s << arrow << QList{Family::Green} << Pointing::Up;
        QTest::newRow("line down") << u"Image2"_s << arrow << QList{Family::Green} << Pointing::Down;
        QTest::newRow("page up") << u"Image4"_s << arrow << QList{Family::Green} << Pointing::Up;
        QTest::newRow("page down") << u"Image5"_s << arrow << QList{Family::Green} << Pointing::Down;
        QTest::newRow("home balls") << u"Image6"_s << wide << QList{Family::Orange} << Pointing::Up;
        QTest::newRow("end cube") << u"Image7"_s << wide << QList{Family::Orange, Family::Red} << Pointing::Either;
        QTest::newRow("line up lit") << u"Image8"_s << wide << QList{Family::Green} << Pointing::Up;
        QTest::newRow("page up lit") << u"Image9"_s << wide << QList{Family::Green} << Pointing::Up;
        QTest::newRow("home lit") << u"Image10"_s << wide << QList{Family::Orange} << Pointing::Up;
        QTest::newRow("line down lit") << u"Image11"_s << wide << QList{Family::Green} << Pointing::Down;
        QTest::newRow("page down lit") << u"Image12"_s << wide << QList{Family::Green} << Pointing::Down;
        QTest::newRow("end lit") << u"Image13"_s << wide << QList{Family::Orange, Family::Red} << Pointing::Either;
        QTest::newRow("About box") << u"About"_s << QSize(64, 64) << QList<Family>{} << Pointing::Either;
    }

    void shouldDrawEveryControlAtItsSizeOnATransparentGround()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QList<Family>, families);
        QFETCH(Pointing, pointing);

        const QPixmap pixmap = artwork(name);
        QVERIFY(!pixmap.isNull());
        // The size is compared in device-independent pixels so the check holds at any device pixel
        // ratio, and artworkSize must report the same size.
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), size);
        QCOMPARE(artworkSize(name), size);

        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        const int right = image.width() - 1, bottom = image.height() - 1;
        // All four corners must be fully transparent, so a picture that fills its whole rectangle
        // fails.
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            QVERIFY2(qAlpha(image.pixel(corner)) == 0, qPrintable(u"corner %1,%2 is painted"_s.arg(corner.x()).arg(corner.y())));

        const Look look = lookOf(image);
        // More than a quarter must be opaque, so a blank or nearly blank drawing fails.
        QVERIFY2(look.opaqueShare > 0.25, qPrintable(QString::number(look.opaqueShare)));
        if (!families.isEmpty())
            QVERIFY2(families.contains(look.family), qPrintable(QString::number(int(look.family))));
        if (pointing == Pointing::Up)
            QVERIFY2(look.bottomShare > 0.55, qPrintable(QString::number(look.bottomShare)));
        if (pointing == Pointing::Down)
            QVERIFY2(look.bottomShare < 0.45, qPrintable(QString::number(look.bottomShare)));
    }

    // Reuses the same rows; this test fetches only name and size.
    void iconShouldShowThePictureUngreyedInEveryMode_data() { shouldDrawEveryControlAtItsSizeOnATransparentGround_data(); }

    void iconShouldShowThePictureUngreyedInEveryMode()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);

        const QIcon icon = artworkIcon(name);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.actualSize(size), size);
        const QImage picture = artwork(name).toImage();
        // Every mode, Disabled included, must give exactly the picture artwork returns, so no
        // tinting or greying is allowed.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
            QVERIFY2(icon.pixmap(size, mode).toImage() == picture, qPrintable(u"mode %1"_s.arg(mode)));
    }

    // Pairs each hover picture with its plain counterpart.
    void shouldLightUpTheHoverPictures_data()
    {
        QTest::addColumn<QString>("hover");
        QTest::addColumn<QString>("base");
        QTest::newRow("line up") << u"Image8"_s << u"Image1"_s;
        QTest::newRow("page up") << u"Image9"_s << u"Image4"_s;
        QTest::newRow("home") << u"Image10"_s << u"Image6"_s;
        QTest::newRow("line down") << u"Image11"_s << u"Image2"_s;
        QTest::newRow("page down") << u"Image12"_s << u"Image5"_s;
        QTest::newRow("end") << u"Image13"_s << u"Image7"_s;
    }

    void shouldLightUpTheHoverPictures()
    {
        QFETCH(QString, hover);
        QFETCH(QString, base);

        const Look lit = lookOf(artwork(hover).toImage());
        const Look plain = lookOf(artwork(base).toImage());
        // A lit picture keeps its counterpart's hue family and shape, with bottomShare within
        // 0.08, yet its mean grey level must be more than 12 higher.
        QCOMPARE(lit.family, plain.family);
        QVERIFY2(qAbs(lit.bottomShare - plain.bottomShare) < 0.08,
                 qPrintable(u"%1 against %2"_s.arg(lit.bottomShare).arg(plain.bottomShare)));
        QVERIFY2(lit.brightness > plain.brightness + 12, qPrintable(u"%1 against %2"_s.arg(lit.brightness).arg(plain.brightness)));
    }

    // The pictures of the first window are drawn on another thread while it is made: the window
    // then takes them as they would have been drawn on its own thread, and only for its screen.
    void shouldTakeThePicturesDrawnAheadOnAnotherThread()
    {
        // NoSuchControl checks that a name without a picture still comes out null after drawing
        // ahead.
        const QStringList names{u"Image1"_s, u"Image7"_s, u"SpeedButton3"_s, u"NoSuchControl"_s};
        // Reference pictures are drawn on this thread first, and each taken picture must equal
        // them.
        std::map<QString, QImage> ownDrawing;
        for (const QString& name : names)
            ownDrawing[name] = artwork(name).toImage();

        const qreal ratio = qApp->devicePixelRatio();
        // Joining before the checks ensures everything drawn ahead is finished before artwork is
        // asked.
        std::thread([&] { drawArtworkAhead(names, ratio); }).join();
        for (const QString& name : names) {
            const QPixmap taken = artwork(name);
            // A name that had no picture must stay null.
            QCOMPARE(taken.isNull(), ownDrawing[name].isNull());
            QVERIFY2(taken.toImage() == ownDrawing[name], qPrintable(name));
            QCOMPARE(taken.devicePixelRatio(), ratio);
        }

        // Drawn for a screen of another resolution: not taken, drawn anew for this one.
        std::thread([&] { drawArtworkAhead({u"Image2"_s}, ratio * 2); }).join();
        // A picture drawn for twice the ratio must not be used: artwork gives one at this screen's
        // ratio and the usual 33 x 30 size.
        const QPixmap redrawn = artwork(u"Image2"_s);
        QCOMPARE(redrawn.devicePixelRatio(), ratio);
        QCOMPARE(redrawn.deviceIndependentSize().toSize(), QSize(33, 30));
    }

    void shouldGiveNothingForOtherNames()
    {
        // Covers a gap in the numbering, a name in the wrong case, a number past the last and an
        // empty name.
        for (const QString& name : {u"Image3"_s, u"image1"_s, u"Image14"_s, QString()}) {
            QVERIFY2(artwork(name).isNull(), qPrintable(name));
            QVERIFY2(artworkSize(name).isEmpty(), qPrintable(name));
            QVERIFY2(artworkIcon(name).isNull(), qPrintable(name));
        }
    }
};

QTEST_MAIN(ArtworkTest)
#include "test_Artwork.moc"

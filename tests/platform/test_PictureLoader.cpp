/*
 * Checks loadPicture from start to end. Each fixture is built in memory: JPEGs through libjpeg in
 * several colour models, BMP, ICO and PNG through Qt's writers, and EMF and WMF through the
 * metafiles helpers. It is then written under a chosen name into a temporary folder and loaded by
 * path. Decoding rows check the size and the colour of each half. Refusal rows check for a null
 * image, a false ok and a message that holds the expected text and the path in «», has no final
 * full stop and has no Latin word but a format name. Hostile rows make special files and load them
 * under an alarm.
 */
#include "platform/NameText.h"
#include "platform/PictureLoader.h"
#include "tests/platform/Metafiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QRegularExpression>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

using namespace Qt::StringLiterals;

namespace {

// Chooses what makeJpeg writes. Gray writes one component, the two CMYK kinds write four with the
// same packing, the two progressive kinds call jpeg_simple_progression, and EveryBitItsOwnScan
// swaps in longestProgression as the scan script.
enum class JpegKind
{
    Baseline,
    Progressive,
    Gray,
    AdobeCmyk,
    ProgressiveCmyk,
    EveryBitItsOwnScan,
};

// The longest progression a writer may choose: every coefficient of every component in a scan of
// its own, then refined one bit per scan. 64 x 11 scans for each of the three components.
std::vector<jpeg_scan_info> longestProgression()
{
    // Successive approximation runs from bit 10 down to bit 0, so each coefficient gets 11 scans:
    // (Ah 0, Al 10), (10, 9), (9, 8) and on to (1, 0). That gives 3 × 64 × 11 = 2112 scans, the
    // count the refusal row names.
    constexpr int lowestBit = 10;
    std::vector<jpeg_scan_info> scans;
    for (int component = 0; component < 3; ++component)
        for (int coefficient = 0; coefficient < 64; ++coefficient)
            for (int high = 0, low = lowestBit; low >= 0; high = low, --low) {
                // Each scan holds one component and one coefficient (Ss equals Se), so even the DC
                // coefficient, index 0, gets its own 11 scans.
                jpeg_scan_info scan{};
                scan.comps_in_scan = 1;
                scan.component_index[0] = component;
                scan.Ss = coefficient;
                scan.Se = coefficient;
                scan.Ah = high;
                scan.Al = low;
                scans.push_back(scan);
            }
    return scans;
}

// A JPEG whose left half is `left` and right half `right`, written with libjpeg so that every
// colour model the loader must handle can be made.
QByteArray makeJpeg(int width, int height, JpegKind kind, QColor left, QColor right)
{
    // libjpeg's standard error manager ends the process on a fatal error, so a fixture that
    // libjpeg rejects stops the run instead of returning bad bytes.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates this buffer and grows it as needed. After jpeg_finish_compress,
    // buffer and size describe the whole file, and the buffer must be released with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    const bool cmyk = kind == JpegKind::AdobeCmyk || kind == JpegKind::ProgressiveCmyk;
    // in_color_space must be set before jpeg_set_defaults, which reads it to choose the stored
    // colour space and its defaults.
    cinfo.input_components = kind == JpegKind::Gray ? 1 : cmyk ? 4 : 3;
    cinfo.in_color_space = kind == JpegKind::Gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Quality 95 keeps the flat halves close to the colours given, which near compares against.
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (kind == JpegKind::Progressive || kind == JpegKind::ProgressiveCmyk)
        jpeg_simple_progression(&cinfo);
    // The script is built for every kind but only used by EveryBitItsOwnScan. cinfo keeps a
    // pointer to it, so the vector must live until compression ends, which it does as a local of
    // this function.
    const std::vector<jpeg_scan_info> scans = longestProgression();
    if (kind == JpegKind::EveryBitItsOwnScan) {
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);

    // One scanline of width × components bytes: 64 × 4 = 256 bytes for a 64-wide CMYK picture.
    std::vector<unsigned char> row(static_cast<size_t>(width * cinfo.input_components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Columns below width / 2 take left. For width 64, columns 0 to 31 are left and 32 to
            // 63 are right.
            const QColor c = x < width / 2 ? left : right;
            unsigned char* p = row.data() + x * cinfo.input_components;
            switch (kind) {
            case JpegKind::Gray:
                p[0] = static_cast<unsigned char>(qGray(c.rgb()));
                break;
            case JpegKind::AdobeCmyk:
            case JpegKind::ProgressiveCmyk: {
                // Stored inverted, as Adobe applications write CMYK: ink-free is 255.
                const int k = qMax(1, qMax(c.red(), qMax(c.green(), c.blue())));
                p[0] = static_cast<unsigned char>(c.red() * 255 / k);
                p[1] = static_cast<unsigned char>(c.green() * 255 / k);
                p[2] = static_cast<unsigned char>(c.blue() * 255 / k);
                p[3] = static_cast<unsigned char>(k);
                break;
            }
            // Baseline, Progressive and EveryBitItsOwnScan store plain RGB.
            default:
                p[0] = static_cast<unsigned char>(c.red());
                p[1] = static_cast<unsigned char>(c.green());
                p[2] = static_cast<unsigned char>(c.blue());
            }
        }
        // jpeg_write_scanlines takes an array of row pointers, so the single row is passed through
        // a pointer to its pointer.
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied into the QByteArray before the libjpeg buffer is destroyed and freed.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// A picture with enough detail that its compressed data is mostly scan data.
QByteArray makeNoisyJpeg()
{
    // A fixed seed makes the same noise on every run. Each pixel gets 24 pseudo-random colour
    // bits, so the data compresses poorly and the file is mostly scan data.
    QImage image(200, 150, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Unsigned arithmetic wraps modulo 2^32, which keeps the sequence defined.
            seed = seed * 1664525u + 1013904223u;
            // Setting the top byte makes the pixel fully opaque in Format_RGB32.
            image.setPixel(x, y, seed | 0xFF000000u);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// Encodes through Qt's image writers. A format that cannot be written aborts the run with qFatal,
// so no row goes on with an empty fixture.
QByteArray makeWithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot write the %s fixture", format);
    return bytes;
}

// Splits the image the same way makeJpeg does. The right colour fills everything, then columns 0
// to width / 2 − 1 are painted with left.
QImage twoColours(int width, int height, QColor left, QColor right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixelColor(x, y, left);
    return image;
}

// The frame header of a baseline or progressive JPEG, with the size it claims replaced.
QByteArray withJpegSize(QByteArray jpeg, quint16 width, quint16 height)
{
    // Starts at offset 2, past the start-of-image marker, and looks for FF C0 (baseline) or FF C2
    // (progressive). A 2-byte length and a 1-byte precision follow the marker, so the height sits
    // at i + 5 and the width at i + 7, both big-endian. The bound i + 9 < size keeps the last
    // written byte, i + 8, in range.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            qToBigEndian(height, jpeg.data() + i + 5);
            qToBigEndian(width, jpeg.data() + i + 7);
            return jpeg;
        }
    }
    // qFatal does not return, so no value follows it.
    qFatal("no frame header in the JPEG fixture");
}

// In a BMP the 14-byte file header is followed by the info header, whose signed 32-bit
// little-endian width and height sit at file offsets 18 and 22.
QByteArray withBmpSize(QByteArray bmp, qint32 width, qint32 height)
{
    qToLittleEndian(width, bmp.data() + 18);
    qToLittleEndian(height, bmp.data() + 22);
    return bmp;
}

// The first Huffman table claims more codes of length 1 than can exist.
QByteArray withDamagedHuffmanTable(QByteArray jpeg)
{
    // FF C4 is followed by a 2-byte length and a class-and-id byte, so table + 5 is the count of
    // codes of length 1. One bit can form at most two codes, and 127 is written there.
    const qsizetype table = jpeg.indexOf(QByteArrayLiteral("\xFF\xC4"));
    if (table < 0)
        qFatal("no Huffman table in the JPEG fixture");
    jpeg[table + 5] = '\x7F';
    return jpeg;
}

// Bytes that a JPEG decoder skips with a warning ("extraneous bytes before marker").
QByteArray withJunkBeforeScan(QByteArray jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArrayLiteral("\xFF\xDA"));
    if (scan < 0)
        qFatal("no scan in the JPEG fixture");
    // Three bytes that are not a marker are put right before the start-of-scan marker. The
    // decoding row expects the picture to load anyway.
    jpeg.insert(scan, QByteArrayLiteral("\x12\x34\x56"));
    return jpeg;
}

// The words of a message in Latin letters, the file name left out: only the names of picture
// formats may be among them.
QStringList latinWords(QString message, const QString& path)
{
    // The path is removed first because it is itself written in Latin letters.
    message.remove(path);
    QStringList words;
    // Built once. It matches only runs of ASCII letters, so Cyrillic words and numbers such as
    // 65000 never match.
    static const QRegularExpression latin(u"[A-Za-z]+"_s);
    for (auto it = latin.globalMatch(message); it.hasNext();) {
        const QString word = it.next().captured();
        // Only these five format names are allowed. Any other match, such as an English word from
        // a library's own message, is returned and fails the test.
        if (!QStringList{u"JPEG"_s, u"BMP"_s, u"ICO"_s, u"EMF"_s, u"WMF"_s}.contains(word))
            words << word;
    }
    return words;
}

// Each of red, green and blue may differ by at most tolerance, and alpha is ignored. rgb(230, 20,
// 45) is near (220, 30, 30), since 10, 10 and 15 are all ≤ 24.
bool near(QRgb actual, QColor expected, int tolerance = 24)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance && qAbs(qGreen(actual) - expected.green()) <= tolerance
        && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Used only to show the actual pixel in a failing check.
QString describe(QRgb c)
{
    return u"rgb(%1, %2, %3)"_s.arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

}

// What a hostile picture's name is.
enum class Shape
{
    Bytes,   // a file of the given bytes
    // The file is grown by truncate without writing, so it takes no disk space yet reports 100 ×
    // 1024³ = 107374182400 bytes, the size the message must give.
    Sparse,  // a sparse file of 100 GB
    // Opening it for reading would wait for a writer that never comes, which the alarm in the test
    // catches.
    Fifo,    // a FIFO with no writer
    // A symbolic link, so the name ends in a picture extension while the target is a device that
    // yields zeros without end.
    DevZero, // a link to /dev/zero
    Folder,  // a folder
};

// Fixtures are written into dir, one temporary folder for the whole test object. write opens with
// WriteOnly, which truncates, so a name used again by a later row is overwritten.
class PictureLoaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Returns the full path to pass to loadPicture. A failed open or a short write aborts the run.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

private slots:
    void shouldDecodePicturesToTheirSizeAndColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");

        const QColor red(220, 30, 30), blue(30, 40, 200), gray(128, 128, 128), white(250, 250, 250);
        const QColor darkRed(128, 0, 0), olive(120, 140, 40);
        QTest::newRow("baseline JPEG") << u"a.jpg"_s << makeJpeg(64, 40, JpegKind::Baseline, red, blue) << red << blue;
        QTest::newRow("progressive JPEG, upper-case extension")
            << u"B.JPEG"_s << makeJpeg(64, 40, JpegKind::Progressive, red, blue) << red << blue;
        // Gray and white are already grays, so qGray keeps them: qGray(128, 128, 128) is 128 and
        // qGray of white is 250.
        QTest::newRow("grayscale JPEG") << u"gray.jpeg"_s << makeJpeg(64, 40, JpegKind::Gray, gray, white) << gray << white;
        QTest::newRow("Adobe CMYK JPEG")
            << u"cmyk.jpg"_s << makeJpeg(64, 40, JpegKind::AdobeCmyk, darkRed, olive) << darkRed << olive;
        QTest::newRow("JPEG with junk before its scan")
            << u"junk.jpg"_s << withJunkBeforeScan(makeJpeg(64, 40, JpegKind::Baseline, red, blue)) << red << blue;
        QTest::newRow("Cyrillic file name") << u"Фон.jpg"_s << makeJpeg(64, 40, JpegKind::Baseline, red, blue) << red << blue;
        QTest::newRow("BMP") << u"c.bmp"_s << makeWithQt(twoColours(64, 40, red, blue), "BMP") << red << blue;
        QTest::newRow("ICO") << u"d.ico"_s << makeWithQt(twoColours(64, 40, red, blue).convertToFormat(QImage::Format_ARGB32), "ICO")
                             << red << blue;
        // Drawn at the size their header gives, at 96 points per inch.
        QTest::newRow("EMF") << u"e.emf"_s << metafiles::makeEmf(64, 40, red, blue) << red << blue;
        QTest::newRow("WMF, upper-case extension") << u"w.WMF"_s << metafiles::makeWmf(64, 40, red, blue) << red << blue;
    }

    // Samples (10, 20) and (54, 20): column 10 lies in the left half (0 to 31) and 54 in the right
    // (32 to 63), both away from the seam at 32.
    void shouldDecodePicturesToTheirSizeAndColours()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QColor, left);
        QFETCH(QColor, right);

        // The image is null on failure, and result carries ok and a std::string message.
        const auto [image, result] = loadPicture(write(name, bytes));
        // The loader's message is shown when the check fails, so a failing row tells why.
        QVERIFY2(!image.isNull() && result.ok, result.message.c_str());
        QCOMPARE(image.size(), QSize(64, 40));
        QVERIFY2(near(image.pixel(10, 20), left), qPrintable(describe(image.pixel(10, 20))));
        QVERIFY2(near(image.pixel(54, 20), right), qPrintable(describe(image.pixel(54, 20))));
    }

    // Names in Russian metafiles are Windows-1251 bytes; they must neither spoil the picture nor
    // come out as other letters.
    void shouldDrawTheWindows1251TextOfAWmf()
    {
        const QColor white(255, 255, 255);
        const QByteArray text = "\xC4\xE5\xED\xFC \xF0\xEE\xE6\xE4\xE5\xED\xE8\xFF & <\xC0>"; // "День рождения & <А>"
        // White on white, so any pixel darker than 100 in gray must come from the drawn text, and
        // more than 50 of them are required.
        const auto [image, result] = loadPicture(write(u"text.wmf"_s, metafiles::makeWmf(300, 100, white, white, text)));
        QVERIFY2(!image.isNull(), result.message.c_str());
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
    }

    void shouldRefuseBadFilesWithAMessageNamingThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        const QByteArray noisy = makeNoisyJpeg();
        // A 16 × 16 baseline JPEG that the rows below cut, damage or keep whole under a bad name.
        const QByteArray smallJpeg = makeJpeg(16, 16, JpegKind::Baseline, Qt::red, Qt::blue);
        const QByteArray smallBmp = makeWithQt(twoColours(4, 4, Qt::red, Qt::blue), "BMP");
        // 40 bytes end inside the header segments, well before any scan data.
        QTest::newRow("JPEG cut inside its header") << u"head.jpg"_s << smallJpeg.left(40)
                                                    << u"повреждён или не является рисунком JPEG: файл обрывается раньше конца рисунка"_s;
        QTest::newRow("garbage named .jpg") << u"garbage.jpg"_s << QByteArray(500, 'x')
                                            << u"повреждён или не является рисунком JPEG: в начале файла нет признака рисунка JPEG"_s;
        QTest::newRow("empty JPEG") << u"empty.jpg"_s << QByteArray() << u"повреждён или не является рисунком JPEG: файл пуст"_s;
        QTest::newRow("JPEG with a damaged Huffman table")
            << u"table.jpg"_s << withDamagedHuffmanTable(smallJpeg) << u"повреждён или не является рисунком JPEG: данные рисунка испорчены"_s;
        QTest::newRow("JPEG of 2112 scans") << u"scans.jpg"_s << makeJpeg(64, 40, JpegKind::EveryBitItsOwnScan, Qt::red, Qt::blue)
                                            << u"состоит из слишком многих проходов (больше 500)"_s;
        // Even an eighth of it is over the limits.
        QTest::newRow("JPEG header claiming 65000 x 65000")
            << u"square.jpg"_s << withJpegSize(makeJpeg(16, 16, JpegKind::Progressive, Qt::red, Qt::blue), 65000, 65000)
            << u"слишком велик (65000 × 65000 точек, не более 1024 миллионов точек)"_s;
        // Its coefficients alone would take 512 MiB, whatever the scale it is decoded at.
        QTest::newRow("progressive CMYK JPEG claiming 8192 x 8192")
            << u"cmyk.jpg"_s << withJpegSize(makeJpeg(16, 16, JpegKind::ProgressiveCmyk, Qt::red, Qt::blue), 8192, 8192)
            << u"Не хватает памяти для рисунка"_s;
        QTest::newRow("BMP header claiming 20000 x 10")
            << u"wide.bmp"_s << withBmpSize(smallBmp, 20000, 10) << u"слишком велик (20000 × 10 точек"_s;
        QTest::newRow("garbage named .bmp") << u"garbage.bmp"_s << QByteArray(500, 'x') << u"повреждён или не является рисунком BMP"_s;
        QTest::newRow("garbage named .ico") << u"garbage.ico"_s << QByteArray(500, 'x') << u"повреждён или не является значком ICO"_s;
        const QByteArray emf = metafiles::makeEmf(64, 40, Qt::red, Qt::blue);
        const QByteArray wmf = metafiles::makeWmf(64, 40, Qt::red, Qt::blue);
        QByteArray emfWithoutSignature = emf;
        // Offset 40 of the EMF header record holds the signature, so overwriting its second byte
        // spoils it.
        emfWithoutSignature[41] = 'X';
        QByteArray wideEmf = emf;
        // Offset 32 is the right edge of the header's frame rectangle, in hundredths of a
        // millimetre. 20000 × 2540 / 96 = 529166, which the row expects to read as 20000 points
        // wide at 96 per inch.
        qToLittleEndian<qint32>(20000 * 2540 / 96, wideEmf.data() + 32);
        QByteArray wmfWithEmptyRecord = wmf;
        // 22 bytes of placeable header plus 18 of standard WMF header lead to the first record,
        // whose leading 32-bit size is set to 0.
        qToLittleEndian<quint32>(0, wmfWithEmptyRecord.data() + 22 + 18);
        QTest::newRow("empty EMF") << u"empty.emf"_s << QByteArray() << u"повреждён или не является метафайлом EMF: файл пуст"_s;
        QTest::newRow("EMF cut short") << u"cut.emf"_s << emf.left(emf.size() - 30)
                                       << u"повреждён или не является метафайлом EMF: файл обрывается раньше конца рисунка"_s;
        QTest::newRow("EMF without its signature") << u"sign.emf"_s << emfWithoutSignature
                                                    << u"повреждён или не является метафайлом EMF: нет заголовка EMF"_s;
        QTest::newRow("zeros named .emf") << u"zeros.emf"_s << QByteArray(100, '\0') << u"повреждён или не является метафайлом EMF"_s;
        QTest::newRow("EMF header claiming 20000 x 40")
            << u"wide.emf"_s << wideEmf << u"слишком велик (20000 × 40 точек, не более 4096 по стороне)"_s;
        QTest::newRow("empty WMF") << u"empty.wmf"_s << QByteArray() << u"повреждён или не является метафайлом WMF: файл пуст"_s;
        QTest::newRow("WMF cut short") << u"cut.wmf"_s << wmf.left(60) << u"повреждён или не является метафайлом WMF"_s;
        QTest::newRow("WMF with a record of no length")
            << u"broken.wmf"_s << wmfWithEmptyRecord << u"повреждён или не является метафайлом WMF: в нём есть запись невозможной длины"_s;
        QTest::newRow("text named .WMF") << u"notes.WMF"_s << QByteArray(300, 'x') << u"повреждён или не является метафайлом WMF"_s;
        // Valid PNG bytes are refused for their extension alone.
        QTest::newRow("PNG is not offered") << u"picture.png"_s << makeWithQt(twoColours(4, 4, Qt::red, Qt::blue), "PNG")
                                            << u"Неизвестное расширение файла рисунка"_s;
        // A whole, valid JPEG with no extension is refused too, so the format follows the name and
        // not the content.
        QTest::newRow("no extension") << u"picture"_s << smallJpeg << u"Неизвестное расширение файла рисунка"_s;
    }

    void shouldRefuseBadFilesWithAMessageNamingThem()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);

        const auto [image, result] = loadPicture(write(name, bytes));
        const QString error = QString::fromStdString(result.message);
        QVERIFY(image.isNull());
        QVERIFY(!result.ok);
        QVERIFY2(error.contains(expected), qPrintable(error));
        // The full path must appear inside « and ».
        QVERIFY2(error.contains(u'«' + dir.filePath(name) + u'»'), qPrintable(error));
        // Messages end without a full stop, and any Latin word but a format name fails the next
        // check.
        QVERIFY2(!error.endsWith(u'.'), qPrintable(error));
        QVERIFY2(latinWords(error, dir.filePath(name)).isEmpty(), qPrintable(error));
    }

    void shouldReportAMissingFile()
    {
        const QString path = dir.filePath(u"нет такого.jpg"_s);
        const auto [image, result] = loadPicture(path);
        QVERIFY(image.isNull());
        QVERIFY(!result.ok);
        // The whole message is compared here, while the refusal rows check only a part of theirs.
        QCOMPARE(QString::fromStdString(result.message), u"Файл «%1» не найден"_s.arg(path));
    }

    // A JPEG over the limits is kept at the largest scale of eighths that fits: all of it, smaller.
    void shouldDecodeAJpegOverTheLimitsAtAReducedScale_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QColor red(220, 30, 30), blue(30, 40, 200);
        // 20000 × 6/8 = 15000 and 40 × 6/8 = 30. 7/8 would have given 17500 × 35.
        QTest::newRow("20000 x 40: 6/8 makes it 15000 wide") << makeJpeg(20000, 40, JpegKind::Baseline, red, blue) << QSize(15000, 30);
        // 4200 × 7/8 = 3675 on each side.
        QTest::newRow("4200 x 4200, progressive: 7/8 makes it 3675 x 3675")
            << makeJpeg(4200, 4200, JpegKind::Progressive, red, blue) << QSize(3675, 3675);
    }

    void shouldDecodeAJpegOverTheLimitsAtAReducedScale()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const auto [image, result] = loadPicture(write(u"large.jpg"_s, bytes));
        QVERIFY2(!image.isNull() && result.ok, result.message.c_str());
        QCOMPARE(image.size(), size);
        // Samples a quarter and three quarters of the way across the middle row, deep inside each
        // half at any scale.
        const int y = size.height() / 2;
        QVERIFY2(near(image.pixel(size.width() / 4, y), QColor(220, 30, 30)), qPrintable(describe(image.pixel(size.width() / 4, y))));
        QVERIFY2(near(image.pixel(size.width() * 3 / 4, y), QColor(30, 40, 200)), qPrintable(describe(image.pixel(size.width() * 3 / 4, y))));
    }

    // Files that hung the program, ate its memory or ended it: each gives its message, and soon (a
    // hang trips the alarm). What names the picture may be no regular file at all.
    void shouldEndHostileInputsWithAMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        // 107374182400 is 100 × 1024³, the sparse file's size; 83886080 is 80 × 1024².
        const QString tooBig = u"файл слишком большой (107374182400 байт, а можно не больше 83886080 байт, 80 МиБ)"_s;
        // A sparse row for each extension, so the size check is tested for every format.
        for (const QString& name : {u"huge.jpg"_s, u"huge.bmp"_s, u"huge.ico"_s, u"huge.emf"_s, u"huge.wmf"_s})
            QTest::addRow("100 GB sparse %s", qPrintable(name)) << name << int(Shape::Sparse) << QByteArray() << tooBig;
        QTest::newRow("FIFO named as a JPEG") << u"fifo.jpg"_s << int(Shape::Fifo) << QByteArray() << u"это именованный канал, а не файл"_s;
        QTest::newRow("FIFO named as a WMF") << u"fifo.wmf"_s << int(Shape::Fifo) << QByteArray() << u"это именованный канал, а не файл"_s;
        QTest::newRow("link to /dev/zero named as an EMF") << u"zero.emf"_s << int(Shape::DevZero) << QByteArray() << u"это устройство, а не файл"_s;
        QTest::newRow("link to /dev/zero named as a BMP") << u"zero.bmp"_s << int(Shape::DevZero) << QByteArray() << u"это устройство, а не файл"_s;
        QTest::newRow("folder named as a JPEG") << u"folder.jpg"_s << int(Shape::Folder) << QByteArray() << u"это папка, а не файл"_s;

        const QString cut = u"повреждён или не является рисунком JPEG: файл обрывается раньше конца рисунка"_s;
        const QByteArray noisy = makeNoisyJpeg();
        // The header now claims 8192 × 8192 while the scan data stays that of a 200 × 150 picture,
        // so the data runs out and the expected message is the cut one.
        QTest::newRow("9 KB JPEG claiming 8192 x 8192") << u"claims.jpg"_s << int(Shape::Bytes) << withJpegSize(noisy, 8192, 8192) << cut;
        // Only the first 60 % of the bytes are kept.
        QTest::newRow("truncated JPEG") << u"cut.jpg"_s << int(Shape::Bytes) << noisy.left(noisy.size() * 6 / 10) << cut;
        const QByteArray progressive = makeJpeg(300, 200, JpegKind::Progressive, Qt::red, Qt::blue);
        // 70 % of a progressive file is kept, so it ends partway through its scans.
        QTest::newRow("truncated progressive JPEG") << u"cut-progressive.jpg"_s << int(Shape::Bytes) << progressive.left(progressive.size() * 7 / 10) << cut;

        QTest::newRow("WMF whose bitmap header says 5 bytes: libwmf loops")
            << u"loop.wmf"_s << int(Shape::Bytes) << metafiles::makeWmfWithBitmap(5)
            << u"повреждён или не является метафайлом WMF: он рисуется дольше 2 с, и рисование прервано"_s;
        // makeEmfOfRecords takes a width, a height and a record count.
        QTest::newRow("132-byte EMF claiming 16384 x 16384")
            << u"square.emf"_s << int(Shape::Bytes) << metafiles::makeEmfOfRecords(16384, 16384, 1)
            << u"слишком велик (16384 × 16384 точек, не более 4096 по стороне)"_s;
        // One point over 4096 on a single side is enough to be refused.
        QTest::newRow("EMF claiming 4096 x 4097")
            << u"tall.emf"_s << int(Shape::Bytes) << metafiles::makeEmfOfRecords(4096, 4097, 1)
            << u"слишком велик (4096 × 4097 точек, не более 4096 по стороне)"_s;
        QTest::newRow("EMF of a million records")
            << u"records.emf"_s << int(Shape::Bytes) << metafiles::makeEmfOfRecords(100, 100, 1'000'000)
            << u"состоит из слишком многих записей (больше 20000)"_s;
        QByteArray farWmf = metafiles::makeWmf(64, 40, Qt::red, Qt::blue);
        // Offset 14 follows the 4-byte key, 2-byte handle and 8-byte bounding box of the placeable
        // header.
        qToLittleEndian<quint16>(10, farWmf.data() + 14); // ten units an inch: 96 points a side for each 10 units
        QTest::newRow("placeable WMF of 10 units an inch") << u"far.wmf"_s << int(Shape::Bytes) << farWmf
                                                           << u"слишком велик (9216 × 5760 точек, не более 4096 по стороне)"_s;
    }

    void shouldEndHostileInputsWithAMessage()
    {
        QFETCH(QString, name);
        QFETCH(int, shape);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);

        const QString path = dir.filePath(name);
        const QByteArray file = QFile::encodeName(path);
        switch (Shape(shape)) {
        case Shape::Bytes:
            write(name, bytes);
            break;
        case Shape::Sparse:
            write(name, {});
            // truncate grows the empty file to 100 GiB as a hole.
            QCOMPARE(::truncate(file.constData(), qint64(100) * 1024 * 1024 * 1024), 0);
            break;
        case Shape::Fifo:
            // Mode 0600, with no process ever opening it for writing.
            QCOMPARE(::mkfifo(file.constData(), 0600), 0);
            break;
        case Shape::DevZero:
            // QFile::link makes a symbolic link, so the name points at the device.
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
            break;
        case Shape::Folder:
            QVERIFY(QDir(dir.path()).mkdir(name));
            break;
        }
        alarm(30); // a reader that waits fails here instead of hanging the suite
        const auto [image, result] = loadPicture(path);
        // Cancels the pending alarm so it cannot go off during a later row.
        alarm(0);
        const QString error = QString::fromStdString(result.message);
        QVERIFY(image.isNull());
        QVERIFY(!result.ok);
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.contains(u'«' + path + u'»'), qPrintable(error));
        QVERIFY2(!error.endsWith(u'.'), qPrintable(error));
        QVERIFY2(latinWords(error, path).isEmpty(), qPrintable(error));
    }

    // A name of a megabyte (a damaged settings file can hold one) is shown by its start.
    void shouldShortenALongNameInItsMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // 1048576 Cyrillic letters plus .jpg, far beyond any file name the filesystem allows.
        const QString longName = dir.filePath(QString(1024 * 1024, u'ф') + u".jpg"_s);
        QTest::newRow("a megabyte, no file can have it") << longName << u"слишком длинное имя файла"_s;
        // 200 × "нет/" adds 800 characters of folders that do not exist, so the message is the
        // not-found one.
        const QString deep = dir.filePath(u"нет/"_s.repeated(200) + u"Фон.jpg"_s);
        QTest::newRow("800 characters of folders that are not there") << deep << u"не найден"_s;
    }

    void shouldShortenALongNameInItsMessage()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const auto [image, result] = loadPicture(path);
        const QString error = QString::fromStdString(result.message);
        QVERIFY(image.isNull());
        QVERIFY2(error.contains(expected), qPrintable(error));
        // Only the first ShownFileNameLength characters of the path appear, followed by an
        // ellipsis before the closing ».
        QVERIFY2(error.contains(u'«' + path.left(ShownFileNameLength) + u"…»"_s), qPrintable(error.left(500)));
        // The whole message stays under ShownFileNameLength + 200 characters, so the full name is
        // nowhere in it.
        QVERIFY2(error.size() < ShownFileNameLength + 200, qPrintable(error.left(500)));
    }
};

// QTEST_MAIN makes the application object and runs each private slot in turn, each _data slot
// supplying the rows of the test that shares its name.
QTEST_MAIN(PictureLoaderTest)
#include "test_PictureLoader.moc"

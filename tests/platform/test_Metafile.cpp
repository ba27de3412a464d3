/*
 * Builds small EMF and placeable WMF pictures in memory, writes them to a temporary folder and
 * loads them with loadPicture. Each good picture is red on its left half and blue on its right.
 * The loaded size, plus one sample from each half, shows the picture was drawn at its own pixel
 * size. Damaged variants patch known byte offsets of the good files or cut them short. loadPicture
 * must then return a null image and an error that gives the reason and names the file between
 * guillemets.
 */
#include "platform/PictureLoader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// Little-endian record writer for the two metafile formats.
class Bytes
{
public:
    Bytes& u16(quint16 value) { return put(value); }
    Bytes& i16(qint16 value) { return put(value); }
    Bytes& u32(quint32 value) { return put(value); }
    Bytes& i32(qint32 value) { return put(value); }
    Bytes& words(std::initializer_list<qint16> values)
    {
        for (qint16 value : values)
            i16(value);
        return *this;
    }
    QByteArray bytes;

private:
    // Writes value in little-endian order whatever the host's order and appends it. Every public
    // writer goes through here, as both formats store numbers little-endian.
    template<typename T>
    Bytes& put(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        bytes.append(raw, sizeof(T));
        return *this;
    }
};

constexpr quint32 Red = 0x000000FF;  // 0x00BBGGRR
constexpr quint32 Blue = 0x00FF0000;

// An EMF of width x height pixels at 96 points per inch: the left half red, the right half blue.
QByteArray makeEmf(int width, int height)
{
    Bytes records;
    // Counts the records after the header; the header's record total is count + 1 because the
    // header counts itself.
    int count = 0;
    const auto brush = [&](quint32 index, quint32 colour) {
        records.u32(39).u32(24).u32(index).u32(0).u32(colour).u32(0); // EMR_CREATEBRUSHINDIRECT, solid
        ++count;
    };
    const auto select = [&](quint32 object) {
        records.u32(37).u32(12).u32(object); // EMR_SELECTOBJECT
        ++count;
    };
    const auto rectangle = [&](qint32 left, qint32 top, qint32 right, qint32 bottom) {
        records.u32(43).u32(24).i32(left).i32(top).i32(right).i32(bottom); // EMR_RECTANGLE
        ++count;
    };
    // The stock pen is selected by its value without being created, so it takes no handle.
    select(0x80000008); // the stock null pen
    brush(1, Red);
    select(1);
    rectangle(0, 0, width / 2, height);
    brush(2, Blue);
    select(2);
    // For a width of 192 the red rectangle spans x 0 to 96 and the blue one 96 to 192.
    rectangle(width / 2, 0, width, height);
    records.u32(14).u32(20).u32(0).u32(16).u32(20); // EMR_EOF
    ++count;

    Bytes header;
    header.u32(1).u32(88);                                                    // EMR_HEADER
    header.i32(0).i32(0).i32(width - 1).i32(height - 1);                      // bounds, pixels
    // Bounds are inclusive pixels. The frame is in hundredths of a millimetre: 192 pixels at 96
    // per inch are 2 inches, so 192 * 2540 / 96 = 5080.
    header.i32(0).i32(0).i32(width * 2540 / 96).i32(height * 2540 / 96);      // frame, 0.01 mm
    header.u32(0x464D4520).u32(0x10000);                                      // " EMF", version
    // The file size in bytes, the header's 88 included, then the record count with the header
    // included.
    header.u32(static_cast<quint32>(88 + records.bytes.size())).u32(static_cast<quint32>(count + 1));
    header.u16(3).u16(0).u32(0).u32(0).u32(0);                                // handles, no description
    // 960 by 960 pixels over 254 by 254 mm is 960 pixels per 10 inches, 96 per inch.
    header.i32(960).i32(960).i32(254).i32(254);                               // a 96-dpi reference device
    return header.bytes + records.bytes;
}

// A placeable WMF of width x height pixels (1440 units per inch): the left half red, the right half blue.
QByteArray makeWmf(int width, int height)
{
    // At 1440 units per inch and 96 pixels per inch a pixel is 15 units, so 192 pixels become
    // 2880. qint16 keeps the size below 2185 pixels.
    const qint16 right = static_cast<qint16>(width * 15);
    const qint16 bottom = static_cast<qint16>(height * 15);
    Bytes records;
    const auto record = [&](quint16 function, std::initializer_list<qint16> params) {
        // The size is counted in 16-bit words: 2 for the size field, 1 for the function, then one
        // per parameter.
        records.u32(static_cast<quint32>(3 + params.size())).u16(function).words(params);
    };
    record(0x020B, {0, 0});          // META_SETWINDOWORG y, x
    record(0x020C, {bottom, right}); // META_SETWINDOWEXT y, x
    // 8 words, 16 bytes: size, function, style, a zero width and a zero colour. As the first
    // object, the pen takes slot 0.
    records.u32(8).u16(0x02FA).u16(5).i16(0).i16(0).u32(0); // META_CREATEPENINDIRECT, PS_NULL -> object 0
    record(0x012D, {0});
    records.u32(7).u16(0x02FC).u16(0).u32(Red).u16(0);      // META_CREATEBRUSHINDIRECT -> object 1
    record(0x012D, {1});
    record(0x041B, {bottom, static_cast<qint16>(right / 2), 0, 0}); // META_RECTANGLE bottom, right, top, left
    // Frees slot 1, so the blue brush created next takes slot 1 again and the select after it
    // picks that brush.
    record(0x01F0, {1});                                            // META_DELETEOBJECT
    records.u32(7).u16(0x02FC).u16(0).u32(Blue).u16(0);
    record(0x012D, {1});
    record(0x041B, {bottom, right, 0, static_cast<qint16>(right / 2)});
    record(0x0000, {}); // META_EOF

    Bytes placeable;
    // The placeable header before its checksum is 20 bytes, ten 16-bit words.
    placeable.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(right).i16(bottom).u16(1440).u32(0);
    quint16 checksum = 0;
    // The checksum is the XOR of those ten words, appended as the eleventh.
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(placeable.bytes.constData() + 2 * i);
    placeable.u16(checksum);

    Bytes header;
    // The standard header is 9 words (18 bytes). Its file size in words covers this header and the
    // records but not the placeable header.
    header.u16(1).u16(9).u16(0x300).u32(static_cast<quint32>((18 + records.bytes.size()) / 2));
    // Two object slots, and the largest record is the pen's 8 words.
    header.u16(2).u32(8).u16(0);
    return placeable.bytes + header.bytes + records.bytes;
}

bool near(QRgb actual, QColor expected)
{
    // Requires full opacity and a difference of at most 8 in each of red, green and blue.
    return qAlpha(actual) == 255 && qAbs(qRed(actual) - expected.red()) <= 8 && qAbs(qGreen(actual) - expected.green()) <= 8
        && qAbs(qBlue(actual) - expected.blue()) <= 8;
}

}

class MetafileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

private slots:
    void shouldDrawMetafilesAtTheirOwnSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");

        QTest::newRow("EMF") << u"фон.emf"_s << makeEmf(192, 96) << QSize(192, 96);
        QTest::newRow("EMF, upper-case extension") << u"tall.EMF"_s << makeEmf(120, 240) << QSize(120, 240);
        QTest::newRow("WMF") << u"фон.wmf"_s << makeWmf(192, 96) << QSize(192, 96);
        QTest::newRow("WMF, upper-case extension") << u"tall.WMF"_s << makeWmf(120, 240) << QSize(120, 240);
    }

    void shouldDrawMetafilesAtTheirOwnSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);

        QString error;
        const QImage image = loadPicture(write(name, bytes), &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), size);
        // For 192 by 96 the samples are at (48, 48) and (144, 48), the middles of the two halves.
        const int y = size.height() / 2;
        QVERIFY(near(image.pixel(size.width() / 4, y), Qt::red));
        QVERIFY(near(image.pixel(size.width() * 3 / 4, y), Qt::blue));
    }

    void shouldRefuseDamagedMetafiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        const QByteArray emf = makeEmf(192, 96);
        const QByteArray wmf = makeWmf(192, 96);
        QByteArray emfWithoutSignature = emf;
        // Type, size, bounds and frame take the first 40 bytes, so byte 41 lies inside the " EMF"
        // signature.
        emfWithoutSignature[41] = 'X';
        QByteArray hugeEmf = emf;
        // Offset 32 is the frame's right edge. 20000 * 2540 / 96 = 529166 hundredths of a
        // millimetre, which the error must report as 20000 pixels.
        qToLittleEndian<qint32>(20000 * 2540 / 96, hugeEmf.data() + 32);
        QByteArray wmfWithBrokenRecord = wmf;
        // The placeable header is 22 bytes and the standard one 18, so offset 40 is the size field
        // of the first record.
        qToLittleEndian<quint32>(0, wmfWithBrokenRecord.data() + 22 + 18); // a record of no length

        QTest::newRow("empty EMF") << u"empty.emf"_s << QByteArray() << u"повреждён или не является метафайлом EMF: файл пуст"_s;
        // Dropping 30 bytes removes the 20-byte EOF record and the last 10 bytes of the blue
        // rectangle.
        QTest::newRow("EMF cut short") << u"cut.emf"_s << emf.left(emf.size() - 30)
                                       << u"повреждён или не является метафайлом EMF: файл обрывается раньше конца рисунка"_s;
        QTest::newRow("EMF without its signature") << u"sign.emf"_s << emfWithoutSignature
                                                    << u"повреждён или не является метафайлом EMF: нет заголовка EMF"_s;
        QTest::newRow("a JPEG named .emf") << u"photo.emf"_s << QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'j')
                                           << u"повреждён или не является метафайлом EMF"_s;
        QTest::newRow("EMF claiming 20000 pixels") << u"huge.emf"_s << hugeEmf << u"слишком велик (20000 × 96 точек"_s;
        QTest::newRow("empty WMF") << u"empty.wmf"_s << QByteArray() << u"повреждён или не является метафайлом WMF: файл пуст"_s;
        // 60 bytes hold both headers (40 bytes) and the two 10-byte window records. The file stops
        // before the pen, with no end record.
        QTest::newRow("WMF cut short") << u"cut.wmf"_s << wmf.left(60) << u"повреждён или не является метафайлом WMF"_s;
        QTest::newRow("WMF with a record of no length")
            << u"broken.wmf"_s << wmfWithBrokenRecord << u"повреждён или не является метафайлом WMF"_s;
        QTest::newRow("text named .wmf") << u"notes.wmf"_s << QByteArray(300, 'x') << u"повреждён или не является метафайлом WMF"_s;
    }

    void shouldRefuseDamagedMetafiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);

        QString error;
        const QString path = write(name, bytes);
        QVERIFY(loadPicture(path, &error).isNull());
        // The reason is matched as a substring, so one expected text covers errors that add detail
        // after it.
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.contains(u'«' + path + u'»'), qPrintable(error));
    }
};

QTEST_MAIN(MetafileTest)
#include "test_Metafile.moc"

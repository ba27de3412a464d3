#pragma once

// Small metafiles made by the tests: two solid rectangles side by side, written record by record.

#include <QByteArray>
#include <QColor>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>

namespace metafiles {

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
    template<typename T>
    Bytes& put(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        bytes.append(raw, sizeof(T));
        return *this;
    }
};

// A colour as metafiles store it: 0x00BBGGRR.
inline quint32 colorRef(QColor colour)
{
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

// An EMF of width x height pixels at 96 points per inch, its left half `left`, its right half `right`.
inline QByteArray makeEmf(int width, int height, QColor left, QColor right)
{
    Bytes records;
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
    select(0x80000008); // the stock null pen
    brush(1, colorRef(left));
    select(1);
    rectangle(0, 0, width / 2, height);
    brush(2, colorRef(right));
    select(2);
    rectangle(width / 2, 0, width, height);
    records.u32(14).u32(20).u32(0).u32(16).u32(20); // EMR_EOF
    ++count;

    Bytes header;
    header.u32(1).u32(88);                                                    // EMR_HEADER
    header.i32(0).i32(0).i32(width - 1).i32(height - 1);                      // bounds, pixels
    header.i32(0).i32(0).i32(width * 2540 / 96).i32(height * 2540 / 96);      // frame, 0.01 mm
    header.u32(0x464D4520).u32(0x10000);                                      // " EMF", version
    header.u32(static_cast<quint32>(88 + records.bytes.size())).u32(static_cast<quint32>(count + 1));
    header.u16(3).u16(0).u32(0).u32(0).u32(0);                                // handles, no description
    header.i32(960).i32(960).i32(254).i32(254);                               // a 96-dpi reference device
    return header.bytes + records.bytes;
}

// A placeable WMF of width x height pixels (1440 units per inch), its left half `left`, its right half `right`.
// `text`, Windows-1251 bytes, is written in black from a tenth of the width in, half way down.
inline QByteArray makeWmf(int width, int height, QColor left, QColor right, const QByteArray& text = {})
{
    const qint16 extentX = static_cast<qint16>(width * 15);
    const qint16 extentY = static_cast<qint16>(height * 15);
    Bytes records;
    const auto record = [&](quint16 function, std::initializer_list<qint16> params) {
        records.u32(static_cast<quint32>(3 + params.size())).u16(function).words(params);
    };
    record(0x020B, {0, 0});          // META_SETWINDOWORG y, x
    record(0x020C, {extentY, extentX}); // META_SETWINDOWEXT y, x
    records.u32(8).u16(0x02FA).u16(5).i16(0).i16(0).u32(0); // META_CREATEPENINDIRECT, PS_NULL -> object 0
    record(0x012D, {0});
    records.u32(7).u16(0x02FC).u16(0).u32(colorRef(left)).u16(0);      // META_CREATEBRUSHINDIRECT -> object 1
    record(0x012D, {1});
    record(0x041B, {extentY, static_cast<qint16>(extentX / 2), 0, 0}); // META_RECTANGLE bottom, right, top, left
    record(0x01F0, {1});                                            // META_DELETEOBJECT
    records.u32(7).u16(0x02FC).u16(0).u32(colorRef(right)).u16(0);
    record(0x012D, {1});
    record(0x041B, {extentY, extentX, 0, static_cast<qint16>(extentX / 2)});
    quint32 longestRecord = 8;
    if (!text.isEmpty()) {
        // META_CREATEFONTINDIRECT: Times New Roman, Cyrillic, a quarter of the height; object 2.
        QByteArray face("Times New Roman");
        face.resize(32, '\0');
        longestRecord = 3 + 9 + 16;
        records.u32(3 + 9 + 16).u16(0x02FB).i16(static_cast<qint16>(-extentY / 4)).words({0, 0, 0, 400});
        records.u32(0x00CC0000).u32(0); // no italic, underline or strike-out; RUSSIAN_CHARSET; default precisions
        records.bytes += face;
        record(0x012D, {2});
        QByteArray padded = text;
        if (padded.size() % 2)
            padded += '\0';
        longestRecord = std::max<quint32>(longestRecord, static_cast<quint32>(3 + 1 + padded.size() / 2 + 2));
        records.u32(static_cast<quint32>(3 + 1 + padded.size() / 2 + 2)).u16(0x0521).u16(static_cast<quint16>(text.size()));
        records.bytes += padded; // META_TEXTOUT: length, string, y, x
        records.i16(static_cast<qint16>(extentY / 2)).i16(static_cast<qint16>(extentX / 10));
    }
    record(0x0000, {}); // META_EOF

    Bytes placeable;
    placeable.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(extentX).i16(extentY).u16(1440).u32(0);
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(placeable.bytes.constData() + 2 * i);
    placeable.u16(checksum);

    Bytes header;
    header.u16(1).u16(9).u16(0x300).u32(static_cast<quint32>((18 + records.bytes.size()) / 2));
    header.u16(3).u32(longestRecord).u16(0);
    return placeable.bytes + header.bytes + records.bytes;
}

// An EMF whose header claims width x height pixels, drawing `rectangles` small red rectangles.
inline QByteArray makeEmfOfRecords(int width, int height, int rectangles)
{
    Bytes records;
    records.u32(39).u32(24).u32(1).u32(0).u32(colorRef(Qt::red)).u32(0); // EMR_CREATEBRUSHINDIRECT
    records.u32(37).u32(12).u32(1);                                      // EMR_SELECTOBJECT
    Bytes rectangle;
    rectangle.u32(43).u32(24).i32(1).i32(1).i32(20).i32(20);            // EMR_RECTANGLE
    records.bytes += rectangle.bytes.repeated(rectangles);
    records.u32(14).u32(20).u32(0).u32(16).u32(20);                      // EMR_EOF

    Bytes header;
    header.u32(1).u32(88);
    header.i32(0).i32(0).i32(width - 1).i32(height - 1);
    header.i32(0).i32(0).i32(static_cast<qint32>(qint64(width) * 2540 / 96)).i32(static_cast<qint32>(qint64(height) * 2540 / 96));
    header.u32(0x464D4520).u32(0x10000);
    header.u32(static_cast<quint32>(88 + records.bytes.size())).u32(static_cast<quint32>(rectangles + 4));
    header.u16(2).u16(0).u32(0).u32(0).u32(0);
    header.i32(960).i32(960).i32(254).i32(254);
    return header.bytes + records.bytes;
}

// A placeable WMF of 4 x 4 pixels that draws a red bitmap of 4 x 4 (META_STRETCHDIB). The bitmap's
// header says it is bitmapHeaderSize bytes long; a true one is 40. Given 5, libwmf reads the
// bitmap for ever.
inline QByteArray makeWmfWithBitmap(quint32 bitmapHeaderSize)
{
    constexpr qint16 side = 4;
    constexpr qint16 extent = side * 15;
    Bytes bitmap;
    constexpr quint32 row = (side * 3 + 3) / 4 * 4;
    bitmap.u32(bitmapHeaderSize).i32(side).i32(side).u16(1).u16(24).u32(0).u32(row * side).i32(0).i32(0).u32(0).u32(0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            bitmap.bytes += QByteArray("\x00\x00\xFF", 3); // blue, green, red
        bitmap.bytes += QByteArray(row - side * 3, '\0');
    }
    Bytes records;
    const auto record = [&](quint16 function, std::initializer_list<qint16> params) {
        records.u32(static_cast<quint32>(3 + params.size())).u16(function).words(params);
    };
    record(0x020B, {0, 0});           // META_SETWINDOWORG
    record(0x020C, {extent, extent}); // META_SETWINDOWEXT
    const quint32 words = static_cast<quint32>(3 + 2 + 1 + 8 + bitmap.bytes.size() / 2);
    records.u32(words).u16(0x0F43).u32(0x00CC0020).u16(0); // META_STRETCHDIB, SRCCOPY, RGB colours
    records.words({side, side, 0, 0, extent, extent, 0, 0}); // source height, width, y, x; destination the same
    records.bytes += bitmap.bytes;
    record(0x0000, {}); // META_EOF

    Bytes placeable;
    placeable.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(extent).i16(extent).u16(1440).u32(0);
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(placeable.bytes.constData() + 2 * i);
    placeable.u16(checksum);
    Bytes header;
    header.u16(1).u16(9).u16(0x300).u32(static_cast<quint32>((18 + records.bytes.size()) / 2));
    header.u16(0).u32(words).u16(0);
    return placeable.bytes + header.bytes + records.bytes;
}

}

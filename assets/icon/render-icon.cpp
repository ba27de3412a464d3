// Draws the program's SVG icon into PNG files of the sizes the desktop's icon theme asks for, or
// into the bare pixels of the windows' own icon (ARGB32 premultiplied, this machine's byte order,
// row after row) when the output ends in .argb:
// render-icon ICON.svg OUTPUT.png|OUTPUT.argb SIZE
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    // Run while building, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool sizeOk = false;
    const int size = args.size() == 4 ? args[3].toInt(&sizeOk) : 0;
    if (!sizeOk || size <= 0) {
        std::fprintf(stderr, "usage: render-icon ICON.svg OUTPUT.png|OUTPUT.argb SIZE\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    bool saved = false;
    if (args[2].endsWith(QLatin1String(".argb"))) {
        QFile out(args[2]);
        saved = out.open(QIODevice::WriteOnly)
                && out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) == image.sizeInBytes();
    } else {
        saved = image.save(args[2], "PNG");
    }
    if (!saved) {
        std::fprintf(stderr, "render-icon: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}

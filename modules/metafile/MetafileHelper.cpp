// kalvena-metafile emf|wmf: draws the metafile on its standard input and gives the picture back on
// its standard output, as MetafileFormat.h says. The program runs it with limits on its time and
// memory, so that whatever the converters do with a damaged file ends this process only.

#include "modules/metafile/Metafile.h"

#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Made before anything is drawn: when memory runs out, nothing more can be made.
std::string outOfMemoryReply;

[[noreturn]] void answerOutOfMemory()
{
    writeAll(STDOUT_FILENO, outOfMemoryReply.data(), outOfMemoryReply.size());
    _exit(0);
}

// The whole of standard input, of at most limit bytes.
bool readInput(std::string& bytes, size_t limit)
{
    for (;;) {
        const size_t filled = bytes.size();
        if (filled > limit)
            return false;
        // A byte past the limit tells an input that is over it.
        bytes.resize(std::min(limit + 1, filled + (size_t(1) << 16)));
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            bytes.resize(filled);
            continue;
        }
        bytes.resize(filled + static_cast<size_t>(got > 0 ? got : 0));
        if (got < 0)
            return false;
        if (got == 0)
            return true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool emf = argc == 2 && std::strcmp(argv[1], "emf") == 0;
    const bool wmf = argc == 2 && std::strcmp(argv[1], "wmf") == 0;
    if (!emf && !wmf) {
        std::fprintf(stderr, "usage: kalvena-metafile emf|wmf <metafile >picture\n");
        return 2;
    }
    outOfMemoryReply = metafileReplyHeader(MetafileFault::NoMemory, 0, 0);
    std::set_new_handler(answerOutOfMemory);

    std::string bytes;
    if (!readInput(bytes, MaxMetafileBytes)) {
        std::fprintf(stderr, "kalvena-metafile: the input cannot be read or is over %zu bytes\n", MaxMetafileBytes);
        return 3;
    }

    // Text is drawn with the system's fonts, which Qt offers only with an application object; this
    // one shows no window, whatever the program's display is.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int applicationArgc = 1;
    QGuiApplication application(applicationArgc, argv);

    const MetafileDrawing drawing = drawMetafile(bytes, emf ? MetafileKind::Enhanced : MetafileKind::Plain);
    const std::string header = metafileReplyHeader(drawing.fault, static_cast<uint32_t>(drawing.width),
                                                   static_cast<uint32_t>(drawing.height));
    if (!writeAll(STDOUT_FILENO, header.data(), header.size()))
        _exit(4);
    if (drawing.fault == MetafileFault::None
        && !writeAll(STDOUT_FILENO, reinterpret_cast<const char*>(drawing.image.constBits()),
                     static_cast<size_t>(drawing.image.sizeInBytes())))
        _exit(4);
    // The answer is out and the program waits for the end: taking Qt down would cost it a good part
    // of the time the drawing took.
    _exit(0);
}

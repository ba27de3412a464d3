// The player's own check of MIDI files: the synthesizer plays a damaged file as silence without a
// word, so every damage must be caught here.
#include "platform/MediaPlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Gives the id, the body length as four big-endian bytes, then the body; a 3-byte body gets the
// length 00 00 00 03.
std::string chunk(const std::string& id, const std::string& body)
{
    const auto n = body.size();
    return id + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + body;
}

std::string header(int format, int tracks)
{
    // Format and track count are each two bytes with a zero high byte, so only values below 256
    // fit; the last two bytes are the ticks per quarter, 0x01E0 = 480.
    return chunk("MThd", std::string{0, char(format), 0, char(tracks), 1, char(0xE0)});
}

const std::string EndOfTrack("\x00\xFF\x2F\x00", 4);

std::string defaultTune()
{
    // A missing tune aborts the whole run with qFatal instead of failing one row.
    QFile file(QString::fromUtf8(KALVENA_ASSETS_DIR "/Музыка.mid"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the default tune is missing from the assets");
    return file.readAll().toStdString();
}

}  // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    void midiCheckTellsWellFormedFilesFromDamagedOnes_data();
    void midiCheckTellsWellFormedFilesFromDamagedOnes();
    void everyCutOfTheDefaultTuneIsDamaged();
    void generalMidiSoundFontIsInstalled();
    void openingInTheBackgroundAnswersOnTheCallersThread();
};

void TestMediaPlayer::midiCheckTellsWellFormedFilesFromDamagedOnes_data()
{
    using namespace std::string_literals;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wellFormed");
    const auto row = [](const char* name, const std::string& bytes, bool ok) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << ok;
    };
    const std::string notes = "\x00\x90\x3C\x64\x60\x3C\x00"s + "\x00\xC0\x05"s;  // running status for the release
    row("the default tune", defaultTune(), true);
    row("one track with running status", header(0, 1) + chunk("MTrk", notes + EndOfTrack), true);
    row("an unknown chunk between tracks", header(1, 2) + chunk("MTrk", EndOfTrack) + chunk("XFIH", "abc")
                                               + chunk("MTrk", notes + EndOfTrack), true);
    // A missing End of Track on its own is accepted.
    row("a track without its end", header(0, 1) + chunk("MTrk", notes), true);
    row("not MIDI", "RIFF....WAVEfmt ", false);
    row("empty", "", false);
    row("fewer tracks than declared", header(1, 2) + chunk("MTrk", EndOfTrack), false);
    row("format 0 with two tracks", header(0, 2) + chunk("MTrk", EndOfTrack) + chunk("MTrk", EndOfTrack), false);
    row("format 3", header(3, 1) + chunk("MTrk", EndOfTrack), false);
    // The same six-byte header with its last two bytes zero: zero ticks per quarter.
    row("no ticks per quarter", chunk("MThd", std::string("\0\0\0\1\0\0", 6)) + chunk("MTrk", EndOfTrack), false);
    row("data without a status", header(0, 1) + chunk("MTrk", "\x00\x3C\x64"s + EndOfTrack), false);
    row("a status byte as data", header(0, 1) + chunk("MTrk", "\x00\x90\x3C\x90"s + EndOfTrack), false);
    row("a real-time message", header(0, 1) + chunk("MTrk", "\x00\xF8"s + EndOfTrack), false);
    // Four bytes with the continuation bit set before the fifth; a delta time may span at most
    // four.
    row("a five-byte delta", header(0, 1) + chunk("MTrk", "\x81\x81\x81\x81\x01\x90\x3C\x64"s + EndOfTrack), false);
    row("a meta event longer than its track", header(0, 1) + chunk("MTrk", "\x00\xFF\x01\x7F" "abc"s), false);
    // The track declares 0x1000 = 4096 bytes, but only the 4 bytes of End of Track follow.
    row("a track longer than the file", header(0, 1) + "MTrk\x00\x00\x10\x00"s + EndOfTrack, false);
}

void TestMediaPlayer::midiCheckTellsWellFormedFilesFromDamagedOnes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wellFormed);
    // QByteArray::size is signed, so it is cast for the string_view.
    QCOMPARE(isWellFormedMidi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))), wellFormed);
}

void TestMediaPlayer::everyCutOfTheDefaultTuneIsDamaged()
{
    const std::string tune = defaultTune();
    // Every prefix, from the empty one to one byte short of the whole tune, must be refused; a
    // failure prints the size of the prefix.
    for (size_t size = 0; size < tune.size(); ++size)
        QVERIFY2(!isWellFormedMidi(std::string_view(tune).substr(0, size)), qPrintable(QString::number(size)));
}

void TestMediaPlayer::generalMidiSoundFontIsInstalled()
{
    QCOMPARE(generalMidiSoundFont(), u"/usr/share/sounds/sf2/TimGM6mb.sf2"_s);
}

QTEST_MAIN(TestMediaPlayer)
#include "test_MediaPlayer.moc"

// The tune and its sound font load on a thread of their own; the outcome comes back to the thread
// of the window that asked, and not at all once that window is gone.
void TestMediaPlayer::openingInTheBackgroundAnswersOnTheCallersThread()
{
    // SDL's dummy driver lets the player open without an audio device.
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir folder;
    MediaPlayer player;
    player.FileName = folder.filePath(u"Нет такой.mid"_s);
    QObject window;
    int calls = 0;
    QThread* answeredOn = nullptr;
    QString message;
    player.openInBackground(&window, [&](const Result& opened) {
        ++calls;
        answeredOn = QThread::currentThread();
        message = QString::fromStdString(opened.message);
    });
    // QTRY_COMPARE processes events while it waits, which delivers the answer queued to this
    // thread.
    QTRY_COMPARE(calls, 1);
    QCOMPARE(answeredOn, QThread::currentThread());
    QVERIFY2(message.contains(u"не найден"_s), qPrintable(message));

    QFile tune(folder.filePath(u"Музыка.mid"_s));
    QVERIFY(tune.open(QIODevice::WriteOnly));
    tune.write(QByteArray::fromStdString(defaultTune()));
    tune.close();
    player.FileName = tune.fileName();
    bool opened = false;
    player.openInBackground(&window, [&](const Result& outcome) { opened = outcome.ok; });
    // Loading the tune with its sound font may be slow, so up to 20 seconds are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(opened, 20000);
    player.close();

    auto* gone = new QObject;
    // gone is deleted before its answer can arrive, and the processEvents below would deliver any
    // queued answer, so calls must stay 1.
    player.openInBackground(gone, [&](const Result&) { ++calls; });
    delete gone;
    player.close();  // waits for the thread
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
}

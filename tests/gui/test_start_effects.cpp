// The start-up effects as a user meets them: the tune heard through SDL's disk driver and stopped by
// its button, one error box for music that cannot play, and the fade's end when the save fails.
#include "Fixture.h"

#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "store/Cp1251.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

using namespace std::chrono;

namespace {

const double Today = dateToSerial(year_month_day{year{2025}, month{3}, day{15}});

QByteArray defaultTune()
{
    const QByteArray bytes = fileBytes(QString::fromUtf8(KALVENA_ASSETS_DIR "/Музыка.mid"));
    if (bytes.isEmpty())
        qFatal("the default tune is missing from the assets");
    return bytes;
}

// Three seconds of a 440 Hz tone, 16-bit mono at 22050 Hz.
QByteArray toneWav()
{
    constexpr int rate = 22050;
    constexpr int samples = 3 * rate;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(static_cast<qint16>(12000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    QByteArray wav("RIFF");
    const auto put32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    put32(static_cast<quint32>(36 + data.size()));
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(static_cast<quint32>(data.size()));
    return wav + data;
}

// One person whose birthday is tomorrow, music for birthdays fewer than 5 days away and a 5-second
// fade, which the music must keep from starting.
std::string musicDatabase(const QString& musicFile)
{
    DataTypeV2 data = testData({{"Анна", dateToSerial(year_month_day{year{1990}, month{3}, day{16}})}});
    data.MusicDays = 5;
    data.FadeSeconds = 5;
    data.MusicFile = *utf8ToCp1251(musicFile.toStdString());
    return databaseBytes(data);
}

// SDL's audio driver for one test, and the file the disk driver writes its samples to.
struct AudioDriver {
    explicit AudioDriver(const char* driver)
        : previous_(qgetenv("SDL_AUDIODRIVER"))
    {
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output()));
    }
    ~AudioDriver()
    {
        qputenv("SDL_AUDIODRIVER", previous_);
        qunsetenv("SDL_DISKAUDIOFILE");
    }
    QString output() const { return folder_.filePath(u"audio.raw"_s); }

private:
    QTemporaryDir folder_;
    QByteArray previous_;
};

// The largest sample, as 16-bit stereo, from byte offset on.
int peak(const QByteArray& raw, qsizetype offset = 0)
{
    int largest = 0;
    for (qsizetype i = offset & ~qsizetype{1}; i + 1 < raw.size(); i += 2)
        largest = std::max(largest, std::abs(int{qFromLittleEndian<qint16>(raw.constData() + i)}));
    return largest;
}

}  // namespace

class TestStartEffects : public QObject {
    Q_OBJECT
private slots:
    void musicPlaysInsteadOfTheFadeAndItsButtonStopsIt_data();
    void musicPlaysInsteadOfTheFadeAndItsButtonStopsIt();
    void musicThatCannotPlayGivesOneErrorBox_data();
    void musicThatCannotPlayGivesOneErrorBox();
    void fadeEndingInAFailedSaveLeavesTheWindowOpenOnce();
};

void TestStartEffects::musicPlaysInsteadOfTheFadeAndItsButtonStopsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("the default tune") << u"Музыка.mid"_s << defaultTune();
    QTest::newRow("a WAV") << u"Тон.wav"_s << toneWav();
}

void TestStartEffects::musicPlaysInsteadOfTheFadeAndItsButtonStopsIt()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    AudioDriver audio("disk");
    ProgramRun run(musicDatabase(name), Today + 0.5, {{name, bytes}});

    QTRY_VERIFY(MainForm->Button1->isVisible());
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(u'\n')));
    QCOMPARE(MainForm->Button1->text(), u"Остановить воспроизведение"_s);
    QCOMPARE(MainForm->Button1->geometry(), QRect(456, 8, 177, 17));
    QVERIFY(!MainForm->Timer1->isActive());
    QVERIFY(MainForm->MediaPlayer1.playing());
    QTRY_VERIFY_WITH_TIMEOUT(peak(fileBytes(audio.output())) > 2000, 10000);

    // Enter on the focused button reaches the window's keys and opens the database window; the
    // music plays on.
    MainForm->Button1->setFocus();
    QTest::keyClick(MainForm->Button1, Qt::Key_Return);
    QVERIFY(BaseForm->isVisible());
    QVERIFY(MainForm->MediaPlayer1.playing());
    BaseForm->Esc1Click();
    QVERIFY(MainForm->isEnabled());

    QTest::mouseClick(MainForm->Button1, Qt::LeftButton);
    QVERIFY(!MainForm->Button1->isVisible());
    QVERIFY(!MainForm->MediaPlayer1.playing());
    // The device goes on taking silence; past the buffers already mixed, nothing more is heard.
    const qsizetype stoppedAt = fileBytes(audio.output()).size() + 4 * 8192;
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(audio.output()).size() > stoppedAt + 8192, 10000);
    QCOMPARE(peak(fileBytes(audio.output()), stoppedAt), 0);
    QVERIFY(run.errors.isEmpty());
}

void TestStartEffects::musicThatCannotPlayGivesOneErrorBox_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // empty: there is no such file
    QTest::addColumn<QString>("says");
    QTest::newRow("missing file") << QByteArray("dummy") << u"Музыка.mid"_s << QByteArray()
                                  << u"Файл музыки «Музыка.mid» не найден."_s;
    QTest::newRow("WMA") << QByteArray("dummy") << u"Песня.wma"_s << QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c")
                         << u"формат не поддерживается"_s;
    QTest::newRow("damaged MIDI") << QByteArray("dummy") << u"Музыка.mid"_s << defaultTune().left(600)
                                  << u"«Музыка.mid» повреждён"_s;
    QTest::newRow("not a sound") << QByteArray("dummy") << u"Звук.wav"_s << QByteArray("just some text")
                                 << u"«Звук.wav» повреждён"_s;
    QTest::newRow("unknown audio driver") << QByteArray("no-such-driver") << u"Музыка.mid"_s << defaultTune()
                                          << u"Нет доступного звукового устройства"_s;
}

void TestStartEffects::musicThatCannotPlayGivesOneErrorBox()
{
    QFETCH(QByteArray, driver);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    AudioDriver audio(driver.constData());
    std::map<QString, QByteArray> files;
    if (!bytes.isEmpty())
        files[name] = bytes;
    ProgramRun run(musicDatabase(name), Today + 0.5, files);

    QTRY_COMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(says), qPrintable(run.errors.first()));
    QVERIFY(run.errors.first().endsWith(u'.'));
    // The trigger is spent: neither a later paint nor the passing time brings the box, the music
    // or the fade back.
    MainForm->redrawList();
    QTest::qWait(300);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(!MainForm->Button1->isVisible());
    QVERIFY(!MainForm->Timer1->isActive());
    QVERIFY(!MainForm->MediaPlayer1.playing());
    QCOMPARE(MainForm->BirthArray.size(), size_t{2});  // the table is built as usual
    QCOMPARE(MainForm->windowTitle(), u"Kalvena"_s);
}

void TestStartEffects::fadeEndingInAFailedSaveLeavesTheWindowOpenOnce()
{
    DataTypeV2 data = testData({{"Анна", dateToSerial(year_month_day{year{1990}, month{6}, day{5}})}});
    data.FadeSeconds = 1;
    const double start = Today + 0.5;
    ProgramRun run(databaseBytes(data), start);
    QVERIFY(MainForm->Timer1->isActive());
    markForSaving();
    const QString dir = run.dir;
    QDir::setCurrent(QDir::tempPath());
    QVERIFY(QDir(dir).removeRecursively());  // the save at the fade's end fails

    setFixedNow(start + 1.2 / 86400);
    QTRY_COMPARE(run.errors.size(), 1);
    QTest::qWait(400);  // several more ticks
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(!MainForm->Timer1->isActive());
    QVERIFY(MainForm->isVisible());
    QCOMPARE(MainForm->windowOpacity(), 1.0);
    QCOMPARE(MainForm->windowTitle(), u"Kalvena"_s);
    QVERIFY(QDir().mkpath(dir));
}

QTEST_MAIN(TestStartEffects)
#include "test_start_effects.moc"

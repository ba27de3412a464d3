// The reminder window as a user meets it: start-up, side panels, scrolling, row clicks, hints, exit.
#include "Fixture.h"
#include "app/StartUp.h"
#include "app/Windows.h"
#include "engine/RowMetrics.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "tests/support/OldBaseFile.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/OKunit.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QBuffer>
#include <csignal>
#include <algorithm>
#include <functional>
#include <future>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

using namespace std::chrono;

namespace {

// The hint the tests expect while there is nothing to list: after a run with no file, and after an
// empty file. The missing-picture test shows it is not set when start-up reports an error.
const QString StartHint = u"Для начала работы кликните мышью или нажмите Enter"_s;
// The picture name withBackground stores in the run folder; the missing-picture tests look for it
// in the error text.
const QString BackgroundName = u"Фон.jpg"_s;

// Turns a civil date into the program's day serial through dateToSerial; callers add fractions of
// a day for the time, so 2.5 / 86400 is two and a half seconds.
double serial(int y, unsigned m, unsigned d)
{
    return dateToSerial(year_month_day{year{y}, month{m}, day{d}});
}

// Header values written by database(); the defaults equal what a run with no file reports (font
// 20, panel style 4, background mode 1), so tests change only the field they study.
struct Settings {
    int fontSize = 20;
    int panelStyle = 4;
    int lineStyle = 0;
    int backgroundMode = 1;
};

// One record line: the name with the date field appended directly, no separator added here, then "
// unknown" when the year is not known, ended by CRLF as the rewritten file expects.
std::string recordLine(const std::string& name, double date, bool yearKnown = true)
{
    return name + formatDateField(date) + (yearKnown ? "" : " unknown") + "\r\n";
}

// Builds a whole database text: a header line whose first number is records.size(), so the count
// always matches the lines appended, then a fixed line of five numbers, the default picture and
// music names, and the records verbatim.
std::string database(const std::vector<std::string>& records, Settings s = {})
{
    // The trailing " 0 0" is the pair the fade test swaps for " 5 0" (fade seconds, then music);
    // it is the first occurrence of " 0 0\r\n", since only the header ends that way.
    std::string text = std::to_string(records.size()) + ' ' + std::to_string(s.fontSize) + ' ' + std::to_string(s.panelStyle)
                       + ' ' + std::to_string(s.lineStyle) + ' ' + std::to_string(s.backgroundMode) + " 0 0\r\n"
                       + "65535 255 65280 16776960 -16777215\r\n" + DefaultBackgroundFile + "\r\n" + DefaultMusicFile + "\r\n";
    for (const std::string& r : records)
        text += r;
    return text;
}

// Ten people whose birthdays follow each other from 16 March on, so the table keeps their order.
std::vector<std::string> tenPeople()
{
    std::vector<std::string> records;
    // Person1 to Person10 get 16 to 25 March of 1980 to 1989; with today on 15 March 2025, Person1
    // comes first, tomorrow, and turns 45.
    for (int i = 0; i < 10; ++i)
        records.push_back(recordLine("Person" + std::to_string(i + 1), serial(1980 + i, 3, 16 + static_cast<unsigned>(i))));
    return records;
}

// A uniform-colour JPEG of the given size, encoded in memory so ProgramRun can write it as a file.
QByteArray jpegPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The usual picture set: one entry under BackgroundName; 300x100 is small enough to be centred
// uncropped.
std::map<QString, QByteArray> withBackground(int w = 300, int h = 100)
{
    return {{BackgroundName, jpegPicture(w, h)}};
}

// Notes, at the first paint of a window, whether a condition held then.
struct FirstPaintWatch : QObject {
    FirstPaintWatch(QWidget* window, std::function<bool()> condition) : condition_(std::move(condition))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            othersThen = condition_();
        }
        return false;
    }
    bool painted = false;
    bool othersThen = false;

private:
    // Evaluated once, at the first paint, and its result is kept in othersThen.
    std::function<bool()> condition_;
};

}  // namespace

// Each private slot is one test; a slot ending in _data supplies the rows its namesake fetches.
class TestReminder : public QObject {
    Q_OBJECT
private slots:
    void startsWithDefaultsWhenThereIsNoDatabase();
    void reportsAMissingPictureAndSkipsTheStartHint();
    void emptyDatabaseFileSetsTheStartHint();
    void otherWindowsFollowTheFirstPaintAndShowTheRecordsReadAtStart();
    void aKeyPressedBeforeTheOtherWindowsExistOpensTheDatabaseWindow();
    void theFirstPaintShowsTheTableHandedOverOnlyOnItsDay_data();
    void theFirstPaintShowsTheTableHandedOverOnlyOnItsDay();
    void panelStyleDecidesTheSidePanel_data();
    void panelStyleDecidesTheSidePanel();
    void backgroundPlacementFollowsTheMode_data();
    void backgroundPlacementFollowsTheMode();
    void theStartUpShowsAPictureReadAheadAsOneReadThen_data();
    void theStartUpShowsAPictureReadAheadAsOneReadThen();
    void scrollsByArrowsKeysAndWheel();
    void rowClickSelectsTheRecordOfThatRow();
    void rowClickBelowTheDrawnRowsSelectsTheNextEntry();
    void rowClickOnFirstAccessShowsThePromptInsteadOfTheDatabaseWindow();
    void hintFollowsTheRowUnderTheMouse();
    void drawsRowsInTheirColours();
    void zeroFontSizeDrawsAtTheSmallestSize();
    void aLongNameIsShownByItsBeginningAndKeptWhole();
    void exitWritesOnlyAfterTheDatabaseWindowWasOpened_data();
    void exitWritesOnlyAfterTheDatabaseWindowWasOpened();
    void failedSaveKeepsTheWindowOpenAndRetries();
    void saveBeyondTheFileSizeLimitIsReportedAndRetried();
    void importFromTheReminderWindowIsSavedAtExit();
    void fadeCountsDownAndAnyKeyCancelsIt();
};

// With no database file, ProgramRun time set 0.4 of a day into 15 March and the picture present,
// the header values come out as the Settings defaults. The window also keeps its 700-pixel design
// width, and the 300x100 picture sits centred at x = (700 - 300) / 2 = 200.
void TestReminder::startsWithDefaultsWhenThereIsNoDatabase()
{
    ProgramRun run(std::nullopt, serial(2025, 3, 15) + 0.4, withBackground());
    QVERIFY(run.errors.isEmpty());
    QCOMPARE(BaseData.PanelStyle, 4);
    QCOMPARE(BaseData.FontSize, 20);
    QCOMPARE(BaseData.Count, 0);
    QCOMPARE(BaseData.BackgroundMode, 1);
    QCOMPARE(MainForm->width(), 700);
    QVERIFY(FirstAccess);
    QCOMPARE(MainForm->Hint, StartHint);
    QCOMPARE(MainForm->Image3->pictureRect(), QRect(200, 96, 300, 100));
    QCOMPARE(MainForm->palette().color(QPalette::Window), QColor(58, 110, 165));
}

// No picture file is given, so start-up raises exactly one error, a sentence naming the file; the
// picture stays null and the start hint is not set even though this is a first access.
void TestReminder::reportsAMissingPictureAndSkipsTheStartHint()
{
    ProgramRun run(std::nullopt);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(BackgroundName), qPrintable(run.errors.first()));
    QVERIFY(run.errors.first().endsWith(u'.'));
    QVERIFY(MainForm->Hint.isEmpty());
    QVERIFY(MainForm->Image3->picture().isNull());
}

// A file with zero records counts as a visit already made (FirstAccess false), yet the list is
// empty, so the start hint still shows.
void TestReminder::emptyDatabaseFileSetsTheStartHint()
{
    ProgramRun run(database({}), serial(2025, 3, 15), withBackground());
    QVERIFY(!FirstAccess);
    QCOMPARE(MainForm->Hint, StartHint);
}

// Replays start-up in the test: the windows are destroyed, then the file is read ahead through
// startReading and the first window shown from that future.
void TestReminder::otherWindowsFollowTheFirstPaintAndShowTheRecordsReadAtStart()
{
    ProgramRun run(database(tenPeople()), serial(2025, 3, 15), withBackground());
    destroyWindows();

    // As main() starts: the file read and the first table made on another thread while the first
    // window is made.
    showFirstWindow(startReading(databaseFilePath()));
    QCOMPARE(BaseData.Count, 10);
    // None of the other windows exists when the first paint comes, whether it came inside
    // showFirstWindow or comes later from the event loop (then a busy machine may run the making of
    // the others in the same wait).
    const auto othersExist = [] {
        return BaseForm.made() || AddForm.made() || AboutForm.made() || SettingsForm.made() || OKform.made()
               || SearchForm.made() || ConfirmForm.made();
    };
    // Sampled before the watch exists, for when the first paint already happened inside
    // showFirstWindow.
    bool othersAtFirstPaint = othersExist();
    FirstPaintWatch watch(MainForm, othersExist);
    // An empty BirthArray means no paint has drawn yet, so the value the watch notes at that paint
    // decides instead.
    if (MainForm->BirthArray.empty()) {
        QTRY_VERIFY(watch.painted);
        othersAtFirstPaint = watch.othersThen;
    }
    QVERIFY(!othersAtFirstPaint);
    QTRY_VERIFY(!MainForm->BirthArray.empty());
    std::vector<BirthEntry> made;
    buildBirthArray(BaseData, todaySerial(), made);
    // The first paint drew the top page made on the other thread; the next builds the whole table.
    QCOMPARE(MainForm->BirthArray.size(), std::min<size_t>(MainForm->PageRows, 10) + 1);
    // Pass 0 checks the handed page against the prefix of a fresh build, pass 1 the whole table
    // that redrawList built after it.
    for (int paint = 0; paint < 2; ++paint) {
        for (size_t i = 0; i < MainForm->BirthArray.size(); ++i) {
            QCOMPARE(MainForm->BirthArray[i].Record, made[i].Record);
            QCOMPARE(MainForm->BirthArray[i].DaysLeft, made[i].DaysLeft);
        }
        MainForm->redrawList();
    }
    QCOMPARE(MainForm->BirthArray.size(), made.size());
    QTRY_VERIFY(ConfirmForm.made());
    QVERIFY(BaseForm.made() && AddForm.made() && AboutForm.made() && SettingsForm.made() && OKform.made()
            && SearchForm.made());
    // Ten records give eleven grid rows.
    QCOMPARE(BaseForm->rowCount(), 11);
    const QAbstractItemModel* grid = BaseForm->StringGrid1->model();
    QCOMPARE(grid->index(0, 0).data().toString(), u"Person1"_s);
    QCOMPARE(grid->index(9, 0).data().toString(), u"Person10"_s);
}

// Return on the first window creates the database window on demand when the others are not made
// yet, shows it and disables the reminder window.
void TestReminder::aKeyPressedBeforeTheOtherWindowsExistOpensTheDatabaseWindow()
{
    ProgramRun run(database(tenPeople()), serial(2025, 3, 15), withBackground());
    destroyWindows();

    showFirstWindow(startReading(databaseFilePath()));
    QVERIFY(!BaseForm.made());
    QTest::keyClick(MainForm, Qt::Key_Return);
    QVERIFY(BaseForm.made());
    QVERIFY(BaseForm->isVisible());
    QVERIFY(!MainForm->isEnabled());
    QCOMPARE(BaseForm->rowCount(), 11);
}

void TestReminder::theFirstPaintShowsTheTableHandedOverOnlyOnItsDay_data()
{
    // Added to the table's day stamp: 0 keeps today, -1 makes it a table built the day before.
    QTest::addColumn<double>("madeFor");  // days from today
    QTest::addColumn<bool>("shown");
    QTest::newRow("made for today") << 0.0 << true;
    QTest::newRow("made before midnight") << -1.0 << false;
}

void TestReminder::theFirstPaintShowsTheTableHandedOverOnlyOnItsDay()
{
    QFETCH(double, madeFor);
    QFETCH(bool, shown);
    ProgramRun run(database(tenPeople()), serial(2025, 3, 15), withBackground());
    destroyWindows();

    // Reads on this thread what the head start would hand over, so its table can be altered before
    // showFirstWindow takes it.
    StartData start = readStartData(databaseFilePath());
    QCOMPARE(start.tableDay, todaySerial());
    std::vector<BirthEntry> ownTable;
    buildBirthArray(start.data, todaySerial(), ownTable);
    // Only the top page is made ahead.
    QCOMPARE(start.table.size(), std::min<size_t>(computeRowMetrics(start.data.FontSize).PageRows, 10) + 1);
    QVERIFY(start.table.size() < ownTable.size());
    // Handed over in reverse order, so that the rows tell which table the first paint drew.
    std::reverse(start.table.begin() + 1, start.table.end());
    const std::vector<BirthEntry> handed = start.table;
    start.tableDay += madeFor;
    // A promise already fulfilled gives showFirstWindow a future that is ready at once.
    std::promise<StartData> ready;
    ready.set_value(std::move(start));
    showFirstWindow(ready.get_future());
    QTRY_VERIFY(!MainForm->BirthArray.empty());

    // A stale table (made for yesterday) is dropped and the window builds its own for today.
    const std::vector<BirthEntry>& expected = shown ? handed : ownTable;
    QCOMPARE(MainForm->BirthArray.size(), expected.size());
    for (size_t i = 1; i < expected.size(); ++i)
        QCOMPARE(MainForm->BirthArray[i].Record, expected[i].Record);
    // Taken once: the next paint builds the whole table afresh.
    MainForm->redrawList();
    QCOMPARE(MainForm->BirthArray.size(), ownTable.size());
    for (size_t i = 1; i < ownTable.size(); ++i)
        QCOMPARE(MainForm->BirthArray[i].Record, ownTable[i].Record);
}

// Styles 1 to 3 widen the window to 760 to make room for the side control; 0, 4 and 5 keep 700.
void TestReminder::panelStyleDecidesTheSidePanel_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");  // which side control shows, if any
    QTest::newRow("0 keeps the design") << 0 << 700 << QString();
    QTest::newRow("1 one tall button") << 1 << 760 << u"SpeedButton3"_s;
    QTest::newRow("2 database and exit") << 2 << 760 << u"SpeedButton1 SpeedButton2"_s;
    QTest::newRow("3 yellow panel") << 3 << 760 << u"Panel1"_s;
    QTest::newRow("4 no panel") << 4 << 700 << QString();
    QTest::newRow("5 keeps the design") << 5 << 700 << QString();
}

void TestReminder::panelStyleDecidesTheSidePanel()
{
    QFETCH(int, style);
    QFETCH(int, width);
    QFETCH(QString, shown);
    Settings s;
    s.panelStyle = style;
    ProgramRun run(database({}, s), serial(2025, 3, 15), withBackground());
    QCOMPARE(MainForm->width(), width);
    QCOMPARE(BaseData.PanelStyle, style);
    // Space-separated names, so style 2 expects both buttons and the others none.
    const QStringList expected = shown.split(u' ', Qt::SkipEmptyParts);
    for (const QString& name : QStringList{u"SpeedButton1"_s, u"SpeedButton2"_s, u"SpeedButton3"_s, u"Panel1"_s}) {
        auto* control = MainForm->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->isVisible(), expected.contains(name));
    }

    // Style 4 after 3 only narrows the window: the panel stays marked shown, outside the client area.
    MainForm->applyPanelStyle(3);
    MainForm->applyPanelStyle(4);
    QVERIFY(MainForm->Panel1->isVisible());
    QCOMPARE(MainForm->width(), 700);
}

// The picture area is 700x293. Centred: (700 - 800) / 2 = -50 and (293 - 400) / 2 = -53.5, giving
// -53. Fitted 300x100: 700 wide makes 233 high, y = (293 - 233) / 2 = 30. Fitted 400x200: 700 wide
// would be 350 high, too tall, so 293 high and 586 wide, x = 57. Fitted 100x200: 146 wide, x =
// 277.
void TestReminder::backgroundPlacementFollowsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("centred, larger picture cropped equally") << 1 << 800 << 400 << QRect(-50, -53, 800, 400);
    QTest::newRow("stretched") << 2 << 300 << 100 << QRect(0, 0, 700, 293);
    QTest::newRow("fitted, wide") << 3 << 300 << 100 << QRect(0, 30, 700, 233);
    QTest::newRow("fitted, wide but short area") << 3 << 400 << 200 << QRect(57, 0, 586, 293);
    QTest::newRow("fitted, tall") << 3 << 100 << 200 << QRect(277, 0, 146, 293);
    QTest::newRow("unknown mode loads but keeps centred") << 7 << 300 << 100 << QRect(200, 96, 300, 100);
}

void TestReminder::backgroundPlacementFollowsTheMode()
{
    QFETCH(int, mode);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QRect, placed);
    Settings s;
    s.backgroundMode = mode;
    ProgramRun run(database({}, s), serial(2025, 3, 15), withBackground(w, h));
    QVERIFY(run.errors.isEmpty());
    QCOMPARE(MainForm->Image3->pictureRect(), placed);
}

void TestReminder::theStartUpShowsAPictureReadAheadAsOneReadThen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readAhead");
    // The size the window should show; an empty size means an error box naming the file instead.
    QTest::addColumn<QSize>("shown");  // empty: an error box names the file
    // A BMP encoded in memory, the one picture here that start-up leaves to Qt's reader.
    QImage bmp(80, 40, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    QByteArray bmpBytes;
    QBuffer buffer(&bmpBytes);
    buffer.open(QIODevice::WriteOnly);
    bmp.save(&buffer, "BMP");
    QTest::newRow("JPEG, the usual picture") << BackgroundName << jpegPicture(300, 100) << 1 << true << QSize(300, 100);
    QTest::newRow("damaged JPEG") << BackgroundName << QByteArray("JFIF?") << 1 << true << QSize();
    QTest::newRow("missing JPEG") << BackgroundName << QByteArray() << 1 << true << QSize();
    QTest::newRow("BMP, read by Qt's reader once the application runs") << u"Фон.bmp"_s << bmpBytes << 2 << false << QSize(80, 40);
    QTest::newRow("no picture shown") << BackgroundName << jpegPicture(300, 100) << 0 << false << QSize();
}

void TestReminder::theStartUpShowsAPictureReadAheadAsOneReadThen()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(bool, readAhead);
    QFETCH(QSize, shown);
    Settings s;
    s.backgroundMode = mode;
    std::string text = database(tenPeople(), s);
    // The name is stored in the file in CP1251, as the program reads it, replacing the default
    // picture name.
    const std::string stored = *utf8ToCp1251(file.toStdString());
    text.replace(text.find(DefaultBackgroundFile), std::string(DefaultBackgroundFile).size(), stored);
    std::map<QString, QByteArray> files;
    // Empty bytes write no file, which makes the missing-JPEG row.
    if (!bytes.isEmpty())
        files[file] = bytes;
    ProgramRun run(text, serial(2025, 3, 15), files);

    // What the head start hands over, read again in the run's folder.
    const StartData start = readStartData(databaseFilePath());
    // Only the JPEG rows with a mode that shows a picture are read ahead; BMP in mode 2 and
    // anything in mode 0 are not.
    QCOMPARE(start.background.has_value(), readAhead);
    if (readAhead)
        QCOMPARE(start.background->image.isNull() ? QSize() : start.background->image.size(), shown);

    if (mode == 0) {
        QVERIFY(run.errors.isEmpty());
        QVERIFY(MainForm->Image3->picture().isNull());
    } else if (shown.isEmpty()) {
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().contains(file), qPrintable(run.errors.first()));
        QVERIFY(MainForm->Image3->picture().isNull());
        // The error shown starts with the read-ahead's own message, so the window reports that one
        // read rather than reading the file again.
        QVERIFY(run.errors.first().startsWith(QString::fromStdString(start.background->result.message)));
    } else {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(u'\n')));
        QCOMPARE(MainForm->Image3->picture().size(), shown);
    }
}

void TestReminder::scrollsByArrowsKeysAndWheel()
{
    ProgramRun run(database(tenPeople()), serial(2025, 3, 15), withBackground());
    // Ten rows with a page of seven at font 20: End from the top gives 10 - 7 + 1 = 4, while
    // PageDown jumps by a full page to 8.
    QCOMPARE(MainForm->TopRow, 1);
    const auto key = [](Qt::Key k) { QTest::keyClick(MainForm, k); };

    key(Qt::Key_PageDown);
    QCOMPARE(MainForm->TopRow, 8);  // rows 8 to 10 on the last page
    key(Qt::Key_End);
    QCOMPARE(MainForm->TopRow, 8);  // not clamped back to a full page
    key(Qt::Key_Up);
    QCOMPARE(MainForm->TopRow, 7);
    key(Qt::Key_Home);
    QCOMPARE(MainForm->TopRow, 1);
    key(Qt::Key_End);
    QCOMPARE(MainForm->TopRow, 4);
    key(Qt::Key_Down);
    QCOMPARE(MainForm->TopRow, 4);  // no further than the last full page
    key(Qt::Key_Up);
    key(Qt::Key_PageUp);
    // Up leaves 3; PageUp would reach 3 - 7 = -4, and is held at 1.
    QCOMPARE(MainForm->TopRow, 1);  // page up from 3 stops at the top
    key(Qt::Key_PageUp);
    QCOMPARE(MainForm->TopRow, 1);

    // Image5 scrolls like PageDown and Image6 back to the top.
    QTest::mouseClick(MainForm->Image5, Qt::LeftButton);
    QCOMPARE(MainForm->TopRow, 8);
    QTest::mouseClick(MainForm->Image6, Qt::LeftButton);
    QCOMPARE(MainForm->TopRow, 1);

    // A delta of -120 is one wheel notch down, which moves the list by one row.
    QWheelEvent down(QPointF(50, 50), MainForm->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(MainForm, &down);
    QCOMPARE(MainForm->TopRow, 2);
    QWheelEvent up(QPointF(50, 50), MainForm->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(MainForm, &up);
    QCOMPARE(MainForm->TopRow, 1);
}

void TestReminder::rowClickSelectsTheRecordOfThatRow()
{
    // Same birthday, different names: the click must find the second record, not the first date match.
    const double date = serial(1990, 3, 20);
    ProgramRun run(database({recordLine("Anna", date), recordLine("Boris", date), recordLine("Vera", serial(1991, 3, 17))}),
                   serial(2025, 3, 15), withBackground());
    // FontCount refreshes RowHeight before the click point is computed from it.
    MainForm->FontCount();
    // The point lies 3 pixels into the third row band.
    QTest::mouseClick(MainForm->PaintBox1, Qt::LeftButton, {}, QPoint(40, MainForm->RowHeight * 2 + 3));
    QVERIFY(BaseForm->isVisible());
    QVERIFY(!MainForm->isEnabled());
    QVERIFY(BaseOpened);
    QCOMPARE(BaseForm->currentRow(), 2);
}

void TestReminder::rowClickBelowTheDrawnRowsSelectsTheNextEntry()
{
    ProgramRun run(database(tenPeople()), serial(2025, 3, 15), withBackground());
    BaseForm->selectRow(5);
    MainForm->FontCount();
    // The band below the last drawn row belongs to the next entry: 8.
    QTest::mouseClick(MainForm->PaintBox1, Qt::LeftButton, {}, QPoint(40, MainForm->RowHeight * 7 + 2));
    QCOMPARE(BaseForm->currentRow(), 8);
}

void TestReminder::rowClickOnFirstAccessShowsThePromptInsteadOfTheDatabaseWindow()
{
    ProgramRun run(std::nullopt, serial(2025, 3, 15), withBackground());
    // Before any database exists, a row click opens the first-access prompt, which disables the
    // window and clears FirstAccess.
    QTest::mouseClick(MainForm->PaintBox1, Qt::LeftButton, {}, QPoint(40, 40));
    QVERIFY(!MainForm->isEnabled());  // the first-access prompt took the place of the database window
    QVERIFY(!BaseForm->isVisible());
    QVERIFY(!FirstAccess);
}

void TestReminder::hintFollowsTheRowUnderTheMouse()
{
    {
        ProgramRun run(database({recordLine("Ivan", serial(1985, 4, 20)), recordLine("Olga", serial(1990, 3, 16)),
                                 recordLine("Petr", serial(2010, 3, 20))}),
                       serial(2025, 3, 15), withBackground());
        QCOMPARE(MainForm->Hint, QString());  // records present: no start hint
        QTest::mouseMove(MainForm->PaintBox1, QPoint(30, 10));
        // From 15 March, Olga's 16 March birthday is tomorrow, born 1990, so 35.
        QCOMPARE(MainForm->Hint, u"завтра Olga исполнится 35 лет"_s);
        QTest::mouseMove(MainForm->PaintBox1, QPoint(30, 65));
        // 20 April is 1 month and 5 days away, 16 + 20 = 36 days in all; Ivan, born 1985, turns
        // 40.
        QCOMPARE(MainForm->Hint, u"спустя 1 месяц и 5 дней (36 дней) Ivan исполнится 40 лет"_s);
        QTest::mouseMove(MainForm->PaintBox1, QPoint(30, 95));
        // y = 95 falls in the fourth band, and only three entries exist.
        QCOMPARE(MainForm->Hint, QString());  // below the last entry
    }
    {
        ProgramRun run(database(tenPeople()), serial(2025, 3, 15), withBackground());
        // y = 215 is the eighth band: the hint describes Person8 although a page draws only seven
        // rows.
        QTest::mouseMove(MainForm->PaintBox1, QPoint(30, 215));
        QVERIFY2(MainForm->Hint.contains(u"Person8"), qPrintable(MainForm->Hint));  // not drawn, still described
    }
}

void TestReminder::drawsRowsInTheirColours()
{
    Settings s;
    // Line style 1 draws a separator under each row except the last.
    s.lineStyle = 1;
    ProgramRun run(database({recordLine("WWWWWWWW", serial(1990, 3, 16)), recordLine("WWWWWWWW", serial(1991, 3, 17))}, s),
                   serial(2025, 3, 15), withBackground());
    const QImage shot = MainForm->PaintBox1->grab().toImage();
    // Counts pixels whose summed red, green and blue distance from the colour is under 60, which
    // allows for antialiasing.
    const auto countNear = [&](QRect area, QColor colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 60;
            }
        return n;
    };
    QVERIFY(countNear(QRect(10, 5, 200, 28), Qt::yellow) > 20);    // name
    QVERIFY(countNear(QRect(270, 5, 140, 28), Qt::red) > 20);      // date
    QVERIFY(countNear(QRect(420, 5, 110, 28), Qt::green) > 20);    // age
    QVERIFY(countNear(QRect(540, 5, 150, 28), Qt::cyan) > 20);     // time left
    QVERIFY(countNear(QRect(0, 35, 700, 1), QColor(255, 251, 240)) > 650);  // the separator between the rows
    QCOMPARE(countNear(QRect(0, 65, 700, 1), QColor(255, 251, 240)), 0);    // none below the last row
}

void TestReminder::zeroFontSizeDrawsAtTheSmallestSize()
{
    Settings s;
    s.fontSize = 0;
    ProgramRun run(database(tenPeople(), s), serial(2025, 3, 15), withBackground());
    MainForm->redrawList();
    // Font size 0 is drawn at the smallest size, with 15-pixel rows and 15 rows a page, while the
    // header value stays 0.
    QCOMPARE(MainForm->RowHeight, 15);
    QCOMPARE(MainForm->PageRows, 15);
    QCOMPARE(BaseData.FontSize, 0);  // the stored value is kept
}

void TestReminder::aLongNameIsShownByItsBeginningAndKeptWhole()
{
    // Long enough that laying out all of it would show in what a page draws; the first thousand
    // characters end in a mark of their own.
    std::string name(200000, 'W');
    // Marks the 1000th character, so a prefix of exactly 1000 characters can be told apart from
    // any other length.
    name[999] = 'Z';
    ProgramRun run(database({recordLine(name, serial(1990, 3, 16)), recordLine("Olga", serial(1991, 3, 17))}),
                   serial(2025, 3, 15), withBackground());
    const QString shown = QString::fromStdString(name.substr(0, 1000));

    // The page as drawn: the recorded drawing holds the texts the painter was given.
    QPicture page;
    {
        QPainter painter(&page);
        MainForm->FontCount();
        MainForm->BirthArrayPrepare();
        MainForm->BackRefresh(painter);
    }
    QVERIFY2(page.size() < 20000, qPrintable(QString::number(page.size())));

    QTest::mouseMove(MainForm->PaintBox1, QPoint(30, 10));
    QCOMPARE(MainForm->Hint, u"завтра "_s + shown + u" исполнится 35 лет"_s);

    QTest::keyClick(MainForm, Qt::Key_Return);
    QCOMPARE(BaseForm->StringGrid1->model()->index(0, 0).data().toString(), shown);

    // A change that leaves the name field as it came keeps the whole name.
    BaseForm->selectRow(1);
    // Opens the edit window for the selected record; the name field shows only the first 1000
    // characters.
    BaseForm->N2Click();
    QCOMPARE(AddForm->Edit1->text(), shown);
    AddForm->CheckBox1->setChecked(true);
    QTest::mouseClick(AddForm->Button1, Qt::LeftButton);
    // The field was not touched, so the stored name stays the full 200000 characters; ticking
    // CheckBox1 left YearKnown at 0.
    QCOMPARE(BaseData.Names[1], name);
    QCOMPARE(BaseData.YearKnown[1], 0);

    BaseForm->Esc1Click();
    QVERIFY(MainForm->close());
    // At exit the whole name is written, followed by a space.
    QVERIFY(fileBytes(run.path(QString::fromLatin1(DatabaseFileName))).contains(QByteArray::fromStdString(name + ' ')));
}

void TestReminder::exitWritesOnlyAfterTheDatabaseWindowWasOpened_data()
{
    // A file in a form of its own (extra line, LF ends) shows whether it was rewritten.
    const QByteArray ownForm("1 20 4 0 1 0 0\n65535 255 65280 16776960 -16777215\n\n\nAnna 29099\nextra\n");
    QTest::addColumn<QByteArray>("file");            // the database file at start; empty: none
    QTest::addColumn<bool>("openDatabaseWindow");
    QTest::addColumn<QByteArray>("fileAtExit");      // empty: still none
    QTest::newRow("window never opened: the file stays as it was") << ownForm << false << ownForm;
    QTest::newRow("window opened: the file is written in the program's form")
        << ownForm << true << QByteArray("1 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\n\r\n\r\nAnna 2.90990000000000E+0004\r\n");
    QTest::newRow("no file and window never opened: none is made") << QByteArray() << false << QByteArray();
}

void TestReminder::exitWritesOnlyAfterTheDatabaseWindowWasOpened()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, openDatabaseWindow);
    QFETCH(QByteArray, fileAtExit);
    // An empty byte array in the row means no database file at start.
    ProgramRun run(file.isEmpty() ? std::nullopt : std::optional(file.toStdString()), serial(2025, 3, 15), withBackground());
    if (openDatabaseWindow) {
        QTest::keyClick(MainForm, Qt::Key_Return);
        QVERIFY(BaseForm->isVisible());
        BaseForm->Esc1Click();
        QVERIFY(MainForm->isEnabled());
        QDir::setCurrent(QDir::tempPath());  // a file dialog may have moved the current folder
    }
    QVERIFY(MainForm->close());
    const QString onDisk = run.path(QString::fromLatin1(DatabaseFileName));
    if (fileAtExit.isEmpty())
        QVERIFY(!QFile::exists(onDisk));  // no file is created unasked
    else
        QCOMPARE(fileBytes(onDisk), fileAtExit);
}

void TestReminder::failedSaveKeepsTheWindowOpenAndRetries()
{
    ProgramRun run(database({recordLine("Anna", serial(1979, 9, 1))}), serial(2025, 3, 15), withBackground());
    QTest::keyClick(MainForm, Qt::Key_Return);
    BaseForm->Esc1Click();
    const QString dir = run.dir;
    QDir::setCurrent(QDir::tempPath());
    QVERIFY(QDir(dir).removeRecursively());

    // The run folder is gone, so the write fails: close returns false, the window stays open, one
    // error names the file and the record stays in memory.
    QVERIFY(!MainForm->close());
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(u"Kalvena Database v2.dat"), qPrintable(run.errors.first()));
    QCOMPARE(BaseData.Count, 1);

    // With the folder back, a second close writes the file and succeeds.
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(MainForm->close());
    QVERIFY(fileBytes(dir + u"/Kalvena Database v2.dat"_s).contains("Anna 2.90990000000000E+0004\r\n"));
}

void TestReminder::saveBeyondTheFileSizeLimitIsReportedAndRetried()
{
    // By default the limit's signal ends the process: the program must meet it as a failed write.
    std::signal(SIGXFSZ, SIG_DFL);
    ProgramRun run(database(tenPeople()), serial(2025, 3, 15), withBackground());
    QTest::keyClick(MainForm, Qt::Key_Return);
    BaseForm->Esc1Click();
    const QString file = run.path(QString::fromLatin1(DatabaseFileName));
    const QByteArray before = fileBytes(file);
    // Listed beforehand so any file left beside the database after the failed write shows up.
    const QStringList folder = QDir(run.dir).entryList(QDir::Files | QDir::Hidden);

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // A 100-byte cap on files this process writes, well under the file's size.
    small.rlim_cur = 100;  // the file has some 400 bytes
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool closed = MainForm->close();
    // The cap is lifted right after close, before any check, because a failing check returns from
    // the test and would leave it in place.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

    QVERIFY(!closed);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(u"Kalvena Database v2.dat") && run.errors.first().contains(u"превышает допустимый размер"),
             qPrintable(run.errors.first()));
    QCOMPARE(BaseData.Count, 10);
    // The old file is untouched by the failed write.
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(QDir(run.dir).entryList(QDir::Files | QDir::Hidden), folder);  // the temporary file is gone

    QVERIFY(MainForm->close());
    // The data did not change, so the retried write gives the same bytes.
    QCOMPARE(fileBytes(file), before);
}

void TestReminder::importFromTheReminderWindowIsSavedAtExit()
{
    // A first-version file with one record, "Ivan" born 01.09.1979.
    const QByteArray old = QByteArray::fromStdString(oldBaseFile({{"Ivan", 29099}}));
    ProgramRun run(database({recordLine("Anna", serial(1980, 3, 5))}), serial(2025, 3, 15),
                   {{BackgroundName, jpegPicture(10, 10)}, {u"Kalvena.dat"_s, old}});
    // F3 starts an import from the reminder window without showing the database window.
    QTest::keyClick(MainForm, Qt::Key_F3);
    QVERIFY(!BaseForm->isVisible());
    // The file is handed straight to OpenDialog1CanClose, so no dialog runs.
    BaseForm->OpenDialog1CanClose(run.path(u"Kalvena.dat"_s));
    QCOMPARE(BaseData.Count, 2);
    QVERIFY(MainForm->close());
    // The imported record is appended after Anna and written at exit.
    QVERIFY(fileBytes(run.path(u"Kalvena Database v2.dat"_s)).endsWith("Ivan 2.90990000000000E+0004\r\n"));
}

// The alpha of one pixel of the reminder window as it is drawn, its children included.
static int windowAlpha(QPoint at)
{
    // A transparent canvas keeps alpha 0 wherever nothing is painted, so the pixel's alpha is the
    // window's own blending.
    QImage drawn(MainForm->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    MainForm->render(&drawn);
    return drawn.pixelColor(at).alpha();
}

void TestReminder::fadeCountsDownAndAnyKeyCancelsIt()
{
    std::string file = database({recordLine("Anna", serial(1980, 6, 5))});
    file.replace(file.find(" 0 0\r\n"), 6, " 5 0\r\n");  // FadeSeconds 5, no music
    const double start = serial(2025, 3, 15) + 0.5;
    ProgramRun run(file, start, withBackground());
    QVERIFY(MainForm->Timer1->isActive());

    // 2.5 seconds into a 5-second fade: the title shows 2 remaining and opacity is about half, 128
    // of 255.
    setFixedNow(start + 2.5 / 86400);
    QTRY_COMPARE(MainForm->windowTitle(), u"Kalvena (до закрытия осталось: 2)"_s);
    QVERIFY(std::abs(qRound(MainForm->Opacity->level() * 255) - 128) <= 1);  // halfway through
    // Without the window system's opacity (here, as on Wayland) the window blends itself away.
    QVERIFY(std::abs(windowAlpha(QPoint(20, 150)) - 128) <= 2);

    // Shift alone counts as a key: the timer stops, the title and full opacity come back, and the
    // window stays shown.
    QTest::keyClick(MainForm, Qt::Key_Shift);
    QVERIFY(!MainForm->Timer1->isActive());
    QCOMPARE(MainForm->windowTitle(), u"Kalvena"_s);
    QCOMPARE(MainForm->Opacity->level(), 1.0);
    QCOMPARE(windowAlpha(QPoint(20, 150)), 255);
    QVERIFY(MainForm->isVisible());
}

// Builds the QApplication and runs every slot of TestReminder.
QTEST_MAIN(TestReminder)
#include "test_reminder.moc"

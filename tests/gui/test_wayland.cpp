// The program natively on Wayland: a headless weston of its own (pixman renderer, no GPU) on a
// private socket and runtime folder, started by this test program and ended with it. The windows
// run in this process, driven by keys sent to them (the headless compositor has no seat); the
// whole program runs as a child for the fade. What the program sent the compositor is read back
// through weston's debug stream of the protocol, and the screen through its screenshooter. Every
// case is skipped when weston is not installed or does not start.
#include "store/Calendar.h"
#include "store/Clock.h"
#include "tests/gui/Fixture.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <functional>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// The colour weston paints behind every window.
const QColor Desktop(0x20, 0x80, 0x20);

// A headless weston with a plain green desktop and no panel, on a socket and runtime folder of its
// own; the debug protocol is on for the protocol stream and the screenshooter.
class Weston {
public:
    QString start()
    {
        for (const char* tool : {"weston", "weston-debug", "weston-screenshooter"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return u"%1 is not installed (weston)"_s.arg(QString::fromLatin1(tool));
        if (!runtime_.isValid())
            return u"no runtime folder"_s;
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config = runtime_.filePath(u"weston.ini"_s);
        writeFile(config, "[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff208020\n"
                          "background-image=/nonexistent\nbackground-type=tile\nlocking=false\n"
                          "animation=none\nclose-animation=none\nstartup-animation=none\n");
        socket_ = u"kalvena-test-%1"_s.arg(getpid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        // A protocol error ends this program at once, past every destructor: weston goes with it.
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(runtime_.filePath(u"weston.log"_s));
        process_.start(u"weston"_s, {u"--backend=headless-backend.so"_s, u"--use-pixman"_s, u"--width=1024"_s,
                                     u"--height=768"_s, u"--debug"_s, u"--socket="_s + socket_,
                                     u"--config="_s + config});
        if (!process_.waitForStarted(10000))
            return u"weston did not start"_s;
        const QString socketPath = runtime_.filePath(socket_);
        if (!QTest::qWaitFor([&] { return QFile::exists(socketPath) || process_.state() == QProcess::NotRunning; }, 20000)
            || !QFile::exists(socketPath))
            return u"weston did not open its socket: %1"_s.arg(QString::fromUtf8(fileBytes(runtime_.filePath(u"weston.log"_s)).right(400)));
        qputenv("WAYLAND_DISPLAY", socket_.toUtf8());
        qunsetenv("DISPLAY");
        return {};
    }

    ~Weston()
    {
        // Ended by its own process id, as it was started.
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(5000))
                process_.kill();
        }
    }

    QString folder() const { return runtime_.path(); }

private:
    QTemporaryDir runtime_;
    QString socket_;
    QProcess process_;
};

QString skipReason;

// weston's running dump of every client's requests and events, from now on.
class ProtocolLog {
public:
    ProtocolLog()
    {
        stream_.setStandardOutputFile(file_.filePath(u"protocol.txt"_s));
        stream_.start(u"weston-debug"_s, {u"proto"_s});
        stream_.waitForStarted();
        QTest::qWait(300);  // subscribed before the client connects
    }
    ~ProtocolLog() { stop(); }

    QStringList lines()
    {
        stop();
        return QString::fromUtf8(fileBytes(file_.filePath(u"protocol.txt"_s))).split(u'\n');
    }

private:
    void stop()
    {
        if (stream_.state() == QProcess::NotRunning)
            return;
        QTest::qWait(300);
        ::kill(static_cast<pid_t>(stream_.processId()), SIGTERM);
        stream_.waitForFinished(5000);
    }

    QTemporaryDir file_;
    QProcess stream_;
};

// The whole screen as weston composes it.
QImage screenshot()
{
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(u"weston-screenshooter"_s, {});
    shooter.waitForFinished(10000);
    const QStringList shots = QDir(dir.path()).entryList({u"*.png"_s});
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.first()));
}

// Where weston shows the windows of the program: the top left corners of its toplevel views, from
// weston's scene graph.
QList<QPoint> windowPlaces()
{
    QProcess dump;
    dump.start(u"weston-debug"_s, {u"scene-graph"_s});
    dump.waitForFinished(5000);
    if (dump.state() != QProcess::NotRunning)
        dump.kill();
    QList<QPoint> places;
    static const QRegularExpression view(u"role xdg_toplevel[^\\n]*\\n\\s*position: \\((-?\\d+), (-?\\d+)\\)"_s);
    for (auto m = view.globalMatch(QString::fromUtf8(dump.readAllStandardOutput())); m.hasNext();) {
        const auto found = m.next();
        places << QPoint(found.captured(1).toInt(), found.captured(2).toInt());
    }
    return places;
}

const std::vector<TestRecord> People = {{"Анна", 29285.0}, {"Борис", 30000.0}};

// What a warning of Qt's would look like on standard error, kept by the test's own handler.
QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << message;
}

// The windows the program shows.
qsizetype shownWindows()
{
    qsizetype shown = 0;
    for (const QWidget* window : QApplication::topLevelWidgets())
        shown += window->isVisible() && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
    return shown;
}

// A key of the window's menus. Shortcuts take keys only in the active window, and a compositor
// without a seat activates none: the key's action is triggered as the shortcut would.
void pressShortcut(QWidget* window, Qt::Key key)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->shortcut() == QKeySequence(key) && action->isEnabled()) {
            action->trigger();
            return;
        }
    QTest::keyClick(window, key);
}

// A window asked to change its state as the buttons of Qt's Wayland title bar ask.
struct TitleBarRequest {
    std::function<QWidget*()> open;
    Qt::WindowState state = Qt::WindowNoState;
};

}  // namespace

Q_DECLARE_METATYPE(TitleBarRequest)

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!skipReason.isEmpty())
            QSKIP(qPrintable(skipReason));
        warnings.clear();
    }

    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n'))); }

    void keysOpenTheEditorAndItsRecordIsSaved()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QCOMPARE(QGuiApplication::platformName(), u"wayland"_s);
        QTest::keyClick(MainForm, Qt::Key_Return);
        QTRY_VERIFY(BaseForm->isVisible());
        QVERIFY(!MainForm->isEnabled());
        // The database window stays above the reminder window it disables.
        QCOMPARE(BaseForm->windowHandle()->transientParent(), MainForm->windowHandle());
        pressShortcut(BaseForm, Qt::Key_Insert);
        QTRY_VERIFY(AddForm.made() && AddForm->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(AddForm));
        QCOMPARE(AddForm->windowHandle()->transientParent(), BaseForm->windowHandle());
        type(AddForm->Edit1, u"Вадим"_s);
        QTest::keyClick(AddForm->Edit1, Qt::Key_Return);
        QTRY_VERIFY(!AddForm.made() || !AddForm->isVisible());
        QCOMPARE(BaseData.Count, 3);
        pressShortcut(BaseForm, Qt::Key_Escape);
        QTRY_VERIFY(MainForm->isEnabled());
        QTest::keyClick(MainForm, Qt::Key_Escape);
        QVERIFY(run.databaseOnDisk().find("\xC2\xE0\xE4\xE8\xEC ") != std::string::npos);  // "Вадим" in Windows-1251
    }

    // Qt's own title bar offers minimise and maximise on every window; what the window's flags do
    // not offer leaves the window as it was, at its size, on screen, still connected.
    void titleBarButtonsTheFlagsDoNotOfferChangeNothing_data()
    {
        QTest::addColumn<TitleBarRequest>("request");
        const auto editor = [] {
            QTest::keyClick(MainForm, Qt::Key_Return);
            if (!QTest::qWaitFor([] { return BaseForm->isVisible(); }))
                return static_cast<QWidget*>(nullptr);
            pressShortcut(BaseForm, Qt::Key_Insert);
            return static_cast<QWidget*>(AddForm);
        };
        const auto confirmation = [] {
            QTest::keyClick(MainForm, Qt::Key_Return);
            if (!QTest::qWaitFor([] { return BaseForm->isVisible(); }))
                return static_cast<QWidget*>(nullptr);
            pressShortcut(BaseForm, Qt::Key_Delete);
            return static_cast<QWidget*>(ConfirmForm);
        };
        QTest::newRow("reminder window maximised") << TitleBarRequest{[] { return static_cast<QWidget*>(MainForm); }, Qt::WindowMaximized};
        QTest::newRow("record editor maximised") << TitleBarRequest{editor, Qt::WindowMaximized};
        QTest::newRow("record editor minimised") << TitleBarRequest{editor, Qt::WindowMinimized};
        QTest::newRow("delete confirmation minimised") << TitleBarRequest{confirmation, Qt::WindowMinimized};
    }

    void titleBarButtonsTheFlagsDoNotOfferChangeNothing()
    {
        QFETCH(TitleBarRequest, request);
        ProgramRun run(databaseBytes(testData(People)));
        QWidget* window = request.open();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize size = window->size();
        QTRY_COMPARE(windowPlaces().size(), shownWindows());

        // Exactly what the title bar's buttons do.
        QWindow* handle = window->windowHandle();
        handle->setWindowStates(handle->windowStates() | request.state);

        QTest::qWait(500);
        // A frame of the wrong size would end the connection, and this program with it.
        window->repaint();
        QTest::qWait(500);
        QTRY_COMPARE(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), Qt::WindowNoState);
        QTRY_COMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), size);
        QCOMPARE(window->maximumSize(), size);
        QVERIFY(window->isVisible());
        // Still on weston's screen, as every window the program shows.
        QTRY_COMPARE(windowPlaces().size(), shownWindows());
        // And still working: the reminder window scrolls, a dialog takes Esc.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, window == MainForm ? Qt::Key_Down : Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible() || window == MainForm);
    }

    // The whole program: the fade counts down in a title bar that shows every second, blends the
    // window into the desktop and ends the program on time, with nothing on standard error.
    void fadeShowsItsCountdownAndEndsTheProgramOnTime()
    {
        QTemporaryDir folder;
        DataTypeV2 data = testData(People);
        data.FadeSeconds = 4;
        writeFile(folder.filePath(QString::fromLatin1(DatabaseFileName)), QByteArray::fromStdString(databaseBytes(data)));
        ProtocolLog log;
        QProcess program;
        program.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
        environment.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
        program.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        program.start(QString::fromUtf8(KALVENA_PROGRAM), {});
        QVERIFY(program.waitForStarted());

        QTest::qWait(2000);
        const QImage screen = screenshot();
        const QList<QPoint> places = windowPlaces();
        QVERIFY(program.waitForFinished(10000));
        const qint64 took = clock.elapsed();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
        QVERIFY2(took >= 4000 && took < 7000, qPrintable(QString::number(took)));

        // Half way, a spot of the empty list lies between the window's colour and the desktop's.
        QVERIFY(!screen.isNull());
        QCOMPARE(places.size(), 1);
        const QColor spot = screen.pixelColor(places.first() + QPoint(20, 30 + 250));
        const QColor window(58, 110, 165);
        QVERIFY2(spot.blue() > Desktop.blue() + 20 && spot.blue() < window.blue() - 20,
                 qPrintable(spot.name()));

        // Each new title is followed by a new frame of the window, which draws it.
        const QStringList lines = log.lines();
        QStringList titles;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qsizetype quote = lines[i].indexOf(u".set_title(\"Kalvena ("_s);
            if (quote < 0)
                continue;
            titles << lines[i].mid(quote + 12).chopped(2);
            bool drawn = false;
            for (qsizetype j = i + 1; j < lines.size() && !lines[j].contains(u".set_title("_s) && !drawn; ++j)
                drawn = lines[j].contains(u"wl_surface@"_s) && lines[j].contains(u".commit()"_s);
            QVERIFY2(drawn, qPrintable(lines[i]));
        }
        QVERIFY2(titles.contains(u"Kalvena (до закрытия осталось: 3)"_s), qPrintable(titles.join(u'\n')));
        QVERIFY2(titles.contains(u"Kalvena (до закрытия осталось: 0)"_s), qPrintable(titles.join(u'\n')));
    }
};

int main(int argc, char** argv)
{
    Weston compositor;
    skipReason = compositor.start();
    if (skipReason.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        // Qt's Wayland input method needs a seat, which the headless compositor has none of: keys
        // typed by the test would end it. The keyboard's own composing does without.
        qputenv("QT_IM_MODULE", "compose");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (skipReason.isEmpty() && QGuiApplication::platformName() != u"wayland")
        skipReason = u"Qt's Wayland platform is not installed (qt6-wayland)"_s;
    qInstallMessageHandler(keepWarnings);
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_wayland.moc"

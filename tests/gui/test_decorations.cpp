// The title bars of the program's dialogs under a real window manager: the program runs on an X
// server of its own (Xvfb) with openbox, and what the windows ask for and what openbox allows
// them is read back with xprop, as any other X client sees it. Without Xvfb, openbox, xprop and
// xdotool installed every case is skipped.
#include "store/Clock.h"
#include "tests/gui/Fixture.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/OKunit.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <functional>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

// The Motif hint bits of the functions a window allows (the second number of _MOTIF_WM_HINTS;
// the first says which of the next two are given).
constexpr unsigned MotifFunctionsGiven = 1, MotifDecorationsGiven = 2;
constexpr unsigned MotifFunctionMinimize = 8, MotifFunctionMaximize = 16, MotifFunctionClose = 32;
constexpr unsigned MotifDecorationMenu = 16, MotifDecorationMinimize = 32, MotifDecorationMaximize = 64;

// An X server with openbox on it, started for this test program and ended with it.
class XSession {
public:
    // Starts both when the tools are installed; the reason when it cannot.
    QString start()
    {
        for (const char* tool : {"Xvfb", "openbox", "xprop", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return u"%1 is not installed"_s.arg(QString::fromLatin1(tool));
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return u"no pipe for the display number"_s;
        const std::string fd = std::to_string(pipeEnds[1]);
        xvfb_ = spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        close(pipeEnds[1]);
        std::string number;
        pollfd wait{pipeEnds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (xvfb_ < 0 || number.empty())
            return u"Xvfb did not start"_s;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        openbox_ = spawn({"openbox", "--sm-disable"});
        return openbox_ < 0 ? u"openbox did not start"_s : QString();
    }

    // A compositing manager over the screen (picom, drawing with XRender: no GPU needed); the
    // reason when it cannot run.
    QString startCompositor()
    {
        if (QStandardPaths::findExecutable(u"picom"_s).isEmpty())
            return u"picom is not installed"_s;
        if (picom_ < 0)
            picom_ = spawn({"picom", "--backend", "xrender"});
        return picom_ < 0 ? u"picom did not start"_s : QString();
    }

    ~XSession()
    {
        for (const pid_t pid : {picom_, openbox_, xvfb_}) {
            if (pid <= 0)
                continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    static pid_t spawn(std::initializer_list<const char*> arguments)
    {
        std::vector<char*> argv;
        for (const char* a : arguments)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&quiet);
        return pid;
    }

    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
    pid_t picom_ = -1;
    std::string display_;
};

QString skipReason;
XSession* session = nullptr;

QString tool(const QString& program, const QStringList& arguments)
{
    QProcess run;
    run.start(program, arguments);
    run.waitForFinished(10000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// One property of a window as xprop prints it, without its name and type.
QString property(const QWidget* window, const char* name)
{
    const QString line =
        tool(u"xprop"_s, {u"-id"_s, QString::number(window->winId()), QString::fromLatin1(name)}).trimmed();
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? line : line.mid(equals + 1).trimmed();
}

// What openbox lets the user do with the window, once it manages it.
QStringList allowedActions(const QWidget* window)
{
    QString actions;
    if (!QTest::qWaitFor([&] {
            actions = property(window, "_NET_WM_ALLOWED_ACTIONS");
            return actions.contains(u"_NET_WM_ACTION"_s);
        }))
        return {};
    return actions.split(u", "_s, Qt::SkipEmptyParts);
}

struct MotifHints {
    unsigned given = 0, functions = 0, decorations = 0;
};

MotifHints motifHints(const QWidget* window)
{
    const QStringList numbers = property(window, "_MOTIF_WM_HINTS").split(u", "_s);
    MotifHints hints;
    if (numbers.size() >= 3) {
        hints.given = numbers[0].toUInt(nullptr, 0);
        hints.functions = numbers[1].toUInt(nullptr, 0);
        hints.decorations = numbers[2].toUInt(nullptr, 0);
    }
    return hints;
}

bool iconic(const QWidget* window)
{
    return tool(u"xprop"_s, {u"-id"_s, QString::number(window->winId()), u"WM_STATE"_s}).contains(u"Iconic"_s);
}

// The user's minimise, as the title bar's button or the window menu asks openbox for it.
void minimiseThroughTheWindowManager(const QWidget* window)
{
    tool(u"xdotool"_s, {u"windowminimize"_s, QString::number(window->winId())});
}

// A dialog opened as the user opens it, and what its title bar and border were designed with.
struct Opening {
    std::function<QWidget*()> open;
    bool closeBox = false;
    bool sizeable = false;
};

}  // namespace

Q_DECLARE_METATYPE(Opening)

class DecorationsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!skipReason.isEmpty())
            QSKIP(qPrintable(skipReason));
    }

    // Each dialog asks for the title bar it was designed with: no minimise and no maximise, a
    // close box only where it has one. Openbox draws a minimise button on every window whatever
    // it is asked; a minimise through it is undone, so the dialog stays on screen.
    void dialogsKeepToTheirTitleBars_data()
    {
        QTest::addColumn<Opening>("opening");
        const auto fromDatabaseWindow = [](Qt::Key key, std::function<QWidget*()> window) {
            return [key, window] {
                if (!openDatabaseWindow())
                    return static_cast<QWidget*>(nullptr);
                press(key);
                return window();
            };
        };
        QTest::newRow("database window") << Opening{[] { return openDatabaseWindow() ? static_cast<QWidget*>(BaseForm) : nullptr; }, true};
        QTest::newRow("record editor") << Opening{fromDatabaseWindow(Qt::Key_Insert, [] { return AddForm.get(); })};
        QTest::newRow("delete confirmation") << Opening{fromDatabaseWindow(Qt::Key_Delete, [] { return ConfirmForm.get(); })};
        QTest::newRow("search dialog") << Opening{fromDatabaseWindow(Qt::Key_F2, [] { return SearchForm.get(); })};
        QTest::newRow("settings dialog") << Opening{fromDatabaseWindow(Qt::Key_F1, [] { return SettingsForm.get(); })};
        QTest::newRow("About box") << Opening{[] {
            if (!openDatabaseWindow())
                return static_cast<QWidget*>(nullptr);
            BaseForm->N5Click();
            return static_cast<QWidget*>(AboutForm);
        }};
        QTest::newRow("first-access prompt") << Opening{[] {
            MainForm->SpeedButton1Click();
            return static_cast<QWidget*>(OKform);
        }, true, true};
    }

    void dialogsKeepToTheirTitleBars()
    {
        QFETCH(Opening, opening);
        const bool prompt = QByteArray(QTest::currentDataTag()) == "first-access prompt";
        ProgramRun run(prompt ? std::nullopt : std::optional(databaseBytes(testData({{"Иван", 29285.9}}))));
        QWidget* dialog = opening.open();
        QVERIFY(dialog);
        QVERIFY(waitActive(dialog));

        const MotifHints hints = motifHints(dialog);
        QVERIFY(hints.given & MotifFunctionsGiven);
        QCOMPARE(hints.functions & (MotifFunctionMinimize | MotifFunctionMaximize), 0u);
        QCOMPARE(bool(hints.functions & MotifFunctionClose), opening.closeBox);
        if (hints.given & MotifDecorationsGiven) {
            QCOMPARE(hints.decorations & (MotifDecorationMinimize | MotifDecorationMaximize), 0u);
            // The window menu is where Motif keeps the close command.
            QCOMPARE(bool(hints.decorations & MotifDecorationMenu), opening.closeBox);
        }

        const QStringList actions = allowedActions(dialog);
        QVERIFY2(actions.contains(u"_NET_WM_ACTION_MOVE"_s), qPrintable(actions.join(u' ')));
        // Openbox keeps maximise for any window the user can resize, whatever the window asks.
        if (!opening.sizeable) {
            QVERIFY2(!actions.contains(u"_NET_WM_ACTION_RESIZE"_s), qPrintable(actions.join(u' ')));
            QVERIFY2(!actions.contains(u"_NET_WM_ACTION_MAXIMIZE_VERT"_s), qPrintable(actions.join(u' ')));
        }

        minimiseThroughTheWindowManager(dialog);
        QTest::qWait(300);
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isMinimized() && !iconic(dialog); }, 3000));
        QVERIFY(dialog->isVisible());
        QVERIFY(waitActive(dialog));
        // Openbox minimises the windows a dialog stays above along with it; they are back too.
        QVERIFY(QTest::qWaitFor([] { return !MainForm->isMinimized() && !iconic(MainForm); }, 3000));
    }

    // The reminder window's title bar has a minimise button, and the same request minimises it:
    // what the dialogs undo does reach them.
    void theReminderWindowMinimises()
    {
        ProgramRun run(databaseBytes(testData({})));
        QVERIFY(waitActive(MainForm));
        QVERIFY(allowedActions(MainForm).contains(u"_NET_WM_ACTION_MINIMIZE"_s));
        minimiseThroughTheWindowManager(MainForm);
        QVERIFY(QTest::qWaitFor([] { return MainForm->isMinimized() && iconic(MainForm); }, 3000));
        QTest::qWait(300);
        QVERIFY(MainForm->isMinimized());
    }

    // Under a compositing manager the fade is seen: half way, the empty list lets the desktop
    // show through by half.
    void theFadeIsSeenUnderACompositingManager()
    {
        if (const QString reason = session->startCompositor(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        DataTypeV2 data = testData({{"Иван", 29285.9}});
        data.FadeSeconds = 4;
        const double start = TestNow;
        ProgramRun run(databaseBytes(data), start);
        QVERIFY(waitActive(MainForm));
        const QPoint spot = MainForm->mapToGlobal(QPoint(20, 250));
        setFixedNow(start + 2.0 / 86400);
        QTRY_COMPARE(MainForm->windowTitle(), u"Kalvena (до закрытия осталось: 2)"_s);
        QTest::qWait(500);  // the compositor's next frame
        QProcess camera;
        camera.start(u"import"_s, {u"-window"_s, u"root"_s, u"png:-"_s});
        QVERIFY2(camera.waitForFinished(10000), "import (imagemagick) did not take the screen");
        const QImage screen = QImage::fromData(camera.readAllStandardOutput(), "PNG");
        QVERIFY(!screen.isNull());
        const QColor desktop = screen.pixelColor(2, 2), window(58, 110, 165), seen = screen.pixelColor(spot);
        const int halfway = (desktop.red() + window.red()) / 2;
        QVERIFY2(std::abs(seen.red() - halfway) <= 12,
                 qPrintable(u"desktop %1, window %2, seen %3"_s.arg(desktop.name(), window.name(), seen.name())));
        QTest::keyClick(MainForm, Qt::Key_Shift);
    }
};

int main(int argc, char** argv)
{
    XSession x;
    session = &x;
    skipReason = x.start();
    if (skipReason.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Openbox takes a moment to start; a window that it manages shows it is ready.
    if (skipReason.isEmpty()) {
        QWidget probe;
        probe.show();
        if (!QTest::qWaitFor([&probe] { return property(&probe, "_NET_WM_ALLOWED_ACTIONS").contains(u"_NET_WM_ACTION"_s); },
                             30000))
            skipReason = u"openbox did not take over the screen"_s;
    }
    DecorationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_decorations.moc"

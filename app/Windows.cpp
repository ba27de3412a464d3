#include "app/Windows.h"

#include "app/StartUp.h"

#include "engine/RowMetrics.h"
#include "platform/Artwork.h"
#include "platform/Desktop.h"
#include "platform/HelpViewer.h"
#include "store/BaseData.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/AddressBook.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/OKunit.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <system_error>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The window a window was opened from, which it must stay above: the desktop keeps a transient
// window over its owner, so a click on the disabled owner cannot bury it. The record editor and the
// delete confirmation belong to the database window they disable; every other window is opened,
// directly or through the database window, while the reminder window is disabled.
QWidget* ownerOf(const QObject* window)
{
    if (window == AddForm.made() || window == ConfirmForm.made())
        return BaseForm.made();
    if (window == BaseForm.made() || window == AboutForm.made() || window == SettingsForm.made() || window == OKform.made()
        || window == SearchForm.made())
        return MainForm;
    return nullptr;
}

// The shown window that a disabled window waits for: the one it owns, or the one that one waits for.
QWidget* waitedFor(const QWidget* owner)
{
    for (QWidget* window : {static_cast<QWidget*>(AddForm.made()), static_cast<QWidget*>(ConfirmForm.made()),
                            static_cast<QWidget*>(BaseForm.made()), static_cast<QWidget*>(AboutForm.made()),
                            static_cast<QWidget*>(SettingsForm.made()), static_cast<QWidget*>(OKform.made()),
                            static_cast<QWidget*>(SearchForm.made())}) {
        if (window && window->isVisible() && ownerOf(window) == owner)
            return window->isEnabled() ? window : waitedFor(window);
    }
    return nullptr;
}

// Gives each window its owner as it is shown, whoever shows it and however often it is made anew.
// The show event comes before the desktop is asked to map the window, so the desktop learns of
// the owner in time. A click on a disabled owner passes the keyboard on to the window it waits
// for, which takes every key the owner would ignore.
class OwnerKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            const auto* window = qobject_cast<QWidget*>(watched);
            if (window && window->isWindow() && !window->isEnabled())
                if (QPointer<QWidget> waiting = waitedFor(window))
                    QMetaObject::invokeMethod(
                        this,
                        [waiting] {
                            if (waiting && waiting->isVisible()) {
                                waiting->raise();
                                waiting->activateWindow();
                            }
                        },
                        Qt::QueuedConnection);
            return false;
        }
        if (event->type() != QEvent::Show)
            return false;
        QWidget* owner = ownerOf(watched);
        if (!owner)
            return false;
        QWindow* handle = static_cast<QWidget*>(watched)->windowHandle();
        if (handle && owner->winId())
            handle->setTransientParent(owner->windowHandle());
        return false;
    }
};

QPointer<OwnerKeeper> ownerKeeper;

// What the first paint needs from the fonts and pictures, made ready on the other core while the
// first window is made: families is ready once the font database is read (fontconfig's start, the
// largest share of a first paint with text), done once, after it, the list's font has been looked
// up (its family and fallbacks are kept for every thread) and the arrows' pictures drawn.
struct FontsAhead {
    std::future<void> families;
    std::future<void> done;
};

FontsAhead startReadingFonts()
{
    // The screen's resolution is asked here, on the window's thread.
    const qreal ratio = qGuiApp->devicePixelRatio();
    const auto readFamilies = [] {
        loadFontConfiguration();
        QFontDatabase::families();
    };
    auto families = std::make_shared<std::promise<void>>();
    FontsAhead ahead;
    ahead.families = families->get_future();
    const auto read = [readFamilies, families, ratio] {
        readFamilies();
        families->set_value();
        // The family and its fallbacks are the same at every size.
        QFontMetrics(listFont(MinFontSize)).horizontalAdvance(u"Сегодня 31.12.2000 ост. 5 дней"_s);
        drawArtworkAhead({u"Image1"_s, u"Image2"_s, u"Image4"_s, u"Image5"_s, u"Image6"_s, u"Image7"_s}, ratio);
    };
    try {
        ahead.done = std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        // Without a thread to be had, the fonts are read when they are waited for.
        ahead.families = std::async(std::launch::deferred, readFamilies);
    }
    return ahead;
}

// The fonts and pictures made ready for the first paint, waited for when the windows go.
std::future<void> fontsAheadDone;

// Makes the other windows once the reminder window's list has first been painted, queued so that
// the making waits until the painted window is on the screen.
class AfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The painted window reaches the screen first: the making would hold its
                    // pixels back.
                    waitForDisplay();
                    giveWindowsTheProgramIcon();
                    createOtherWindows();
                    // The address book's sync at start, when asked for, never before the window is
                    // on the screen.
                    syncAddressBookAtStart();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

QPointer<AfterFirstPaint> afterFirstPaint;

}

void createFirstWindow(std::future<StartData> ahead)
{
    BaseData = {};
    FirstAccess = false;
    BaseOpened = false;
    StartDir.clear();
    FromReminder = 0;

    new TMainForm;
    runStartUp(ahead.get());

    if (!ownerKeeper) {
        ownerKeeper = new OwnerKeeper(qApp);
        qApp->installEventFilter(ownerKeeper);
    }
}

void createFirstWindow()
{
    createFirstWindow(std::async(std::launch::deferred, readStartData, databaseFilePath()));
}

void createOtherWindows()
{
    BaseForm.get();
    AddForm.get();
    AboutForm.get();
    SettingsForm.get();
    OKform.get();
    SearchForm.get();
    ConfirmForm.get();
}

void createWindows()
{
    createFirstWindow();
    createOtherWindows();
}

void showFirstWindow(std::future<StartData> ahead)
{
    FontsAhead fonts = startReadingFonts();
    createFirstWindow(std::move(ahead));
    // The first paint needs them.
    fonts.families.get();
    fontsAheadDone = std::move(fonts.done);
    centreOnScreen(MainForm);
    afterFirstPaint = new AfterFirstPaint(qApp);
    MainForm->PaintBox1->installEventFilter(afterFirstPaint);
    MainForm->show();
}

void destroyWindows()
{
    if (fontsAheadDone.valid())
        fontsAheadDone.wait();
    ConfirmForm.destroy();
    SearchForm.destroy();
    OKform.destroy();
    SettingsForm.destroy();
    AboutForm.destroy();
    AddForm.destroy();
    BaseForm.destroy();
    delete MainForm;
    MainForm = nullptr;
    destroyHelpViewer();
    delete afterFirstPaint;
    delete ownerKeeper;
}

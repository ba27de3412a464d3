#include "app/Windows.h"

#include "app/StartUp.h"
#include "platform/Desktop.h"
#include "platform/HelpViewer.h"
#include "store/BaseData.h"
#include "store/DatabaseLoad.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/OKunit.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <thread>

namespace {

// The window a window was opened from, which it must stay above: the desktop keeps a transient
// window over its owner, so a click on the disabled owner cannot bury it. The record editor and the
// delete confirmation belong to the database window they disable; every other window is opened,
// directly or through the database window, while the reminder window is disabled.
QWidget* ownerOf(const QObject* window)
{
    if (window == AddForm || window == ConfirmForm)
        return BaseForm;
    if (window == BaseForm || window == AboutForm || window == SettingsForm || window == OKform || window == SearchForm)
        return MainForm;
    return nullptr;
}

// The shown window that a disabled window waits for: the one it owns, or the one that one waits for.
QWidget* waitedFor(const QWidget* owner)
{
    for (QWidget* window : {static_cast<QWidget*>(AddForm), static_cast<QWidget*>(ConfirmForm),
                            static_cast<QWidget*>(BaseForm), static_cast<QWidget*>(AboutForm),
                            static_cast<QWidget*>(SettingsForm), static_cast<QWidget*>(OKform),
                            static_cast<QWidget*>(SearchForm)}) {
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

// Reads the font database on the other core while the first window is made: fontconfig's start is
// the largest share of a first paint with text. The database may be used from any thread. While
// the database file is still being read on the other core, the start-up reads the fonts itself as
// it waits for the file; a third thread would only slow the reader.
std::thread fontReader;

void startReadingFonts()
{
    if (!fontReader.joinable() && !databaseBeingRead())
        fontReader = std::thread([] { QFontDatabase::families(); });
}

void finishReadingFonts()
{
    if (fontReader.joinable())
        fontReader.join();
}

// Makes the other windows once the first window has been painted, so that the user sees the
// reminder window without waiting for windows he has not asked for yet. A key or a click that
// comes before then makes them at once, before it reaches any window: the reminder window's
// commands open the others.
class OtherWindowsMaker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (const auto* widget = qobject_cast<QWidget*>(watched); !queued_ && widget && widget->window() == MainForm) {
                // Queued, the making waits until the painted window is on the screen.
                queued_ = true;
                QMetaObject::invokeMethod(this, [this] { makeThem(); }, Qt::QueuedConnection);
            }
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            makeThem();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void makeThem()
    {
        if (made_)
            return;
        made_ = true;
        qApp->removeEventFilter(this);
        finishReadingFonts();
        createOtherWindows();
        deleteLater();
    }

    bool queued_ = false;
    bool made_ = false;
};

QPointer<OtherWindowsMaker> otherWindowsMaker;

}

void createFirstWindow()
{
    BaseData = {};
    FirstAccess = false;
    BaseOpened = false;
    StartDir.clear();
    FromReminder = 0;

    new TMainForm;
    runStartUp();

    if (!ownerKeeper) {
        ownerKeeper = new OwnerKeeper(qApp);
        qApp->installEventFilter(ownerKeeper);
    }
}

void createOtherWindows()
{
    new TBaseForm;
    new TAddForm;
    new TAboutForm;
    new TSettingsForm;
    new TOKform;
    new TSearchForm;
    new TConfirmForm;
}

void createWindows()
{
    createFirstWindow();
    createOtherWindows();
}

void showFirstWindow()
{
    startReadingFonts();
    createFirstWindow();
    centreOnScreen(MainForm);
    otherWindowsMaker = new OtherWindowsMaker(qApp);
    qApp->installEventFilter(otherWindowsMaker);
    MainForm->show();
}

template <typename Window>
static void destroy(Window*& window)
{
    delete window;
    window = nullptr;
}

void destroyWindows()
{
    destroy(ConfirmForm);
    destroy(SearchForm);
    destroy(OKform);
    destroy(SettingsForm);
    destroy(AboutForm);
    destroy(AddForm);
    destroy(BaseForm);
    destroy(MainForm);
    destroyHelpViewer();
    delete otherWindowsMaker;
    finishReadingFonts();
    delete ownerKeeper;
}

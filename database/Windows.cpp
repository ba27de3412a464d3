/*
 * Creates and destroys the program's windows as one set. createWindows resets the run-wide state
 * and then makes each window. destroyWindows deletes the windows and sets each global pointer back
 * to null. centreOnScreen places a window at the middle of the primary screen's available area.
 */
#include "database/Windows.h"

#include "database/AboutUnit.h"
#include "database/Add.h"
#include "database/ConfirmUnit.h"
#include "database/OKunit.h"
#include "database/SearchUnit.h"
#include "database/Setup.h"
#include "reminder/MainUnit.h"
#include "settings/SettingsUnit.h"
#include "store/BaseData.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void createWindows()
{
    BaseData = {};
    FirstAccess = false;
    BaseOpened = false;
    StartDir.clear();
    FromReminder = 0;

    // The pointers are not kept here; destroyWindows reaches the windows through their globals.
    new TMainForm;
    new TBaseForm;
    new TAddForm;
    new TAboutForm;
    new TSettingsForm;
    new TOKform;
    new TSearchForm;
    new TConfirmForm;
}

template <typename Window>
static void destroy(Window*& window)
{
    delete window;
    window = nullptr;
}

void destroyWindows()
{
    // Reverse of the order in which createWindows makes them.
    destroy(ConfirmForm);
    destroy(SearchForm);
    destroy(OKform);
    destroy(SettingsForm);
    destroy(AboutForm);
    destroy(AddForm);
    destroy(BaseForm);
    destroy(MainForm);
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window stays where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For an area of 1920x1040 at the origin and a window of 473x216, the centres are (959,519)
    // and (236,107), so the window moves to (723,412).
    window->move(area.center() - window->rect().center());
}

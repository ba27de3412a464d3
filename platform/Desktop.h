#pragma once

#include <QColor>
#include <QFont>
#include <QByteArray>
#include <QString>
#include <cstdint>

class QWidget;

// The desktop details the windows were designed for, mapped onto this desktop.

// "Times New Roman" and "MS Sans Serif" resolve to Liberation Serif and a sans with Cyrillic.
void installFontSubstitutions();

// Reads the desktop's font configuration (fontconfig's files and caches of the fonts), the largest
// part of the first text a program draws, once per run: the first call reads it, a call made
// meanwhile on another thread waits for it, later calls return at once. Any thread, also before
// the application object exists.
void loadFontConfiguration();

// A font by its designed family and pixel height.
QFont designFont(const QString& family, int pixelSize, bool bold = false, bool italic = false);

// A colour value 0x00BBGGRR, or 0xFF0000nn for system colour nn; the desktop colour is RGB 58, 110, 165.
QColor colorFromValue(int32_t value);
int32_t valueFromColor(const QColor& color);

// Places a window so that its client area stands in the middle of the primary screen's free area,
// as every window of the program first appears.
void centreOnScreen(QWidget* window);

// Sets the window's title so that the title bar shows it at once, also where the program draws
// the title bar itself (Wayland).
void showTitle(QWidget* window, const QString& title);

inline constexpr int HintDisplayMs = 5000;

// A dialog with a fixed single border and a title bar without buttons: the look of every dialog.
inline constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

// The platform Qt is to use, chosen before the application is made: the windows are laid out to
// exact pixel places, centred, stacked over their owners and faded by the window manager, which an
// X server (XWayland in a Wayland session) allows and native Wayland does not. So when the user
// named none and an X display is set, X is taken, with Wayland behind it should X not answer. The
// user's own QT_QPA_PLATFORM always wins. Returns what QT_QPA_PLATFORM then holds (empty: Qt's
// own choice).
QByteArray choosePlatform();

// Undoes a minimise or maximise of the window when its flags give its title bar no such button.
// A window manager may draw those buttons all the same (openbox lets no hint remove them, Qt's own
// title bar on Wayland has them on every window); a dialog minimised while its opener is hidden or
// disabled would leave nothing on screen to click, and a fixed-size window maximised on Wayland
// would lose its connection to the compositor.
void keepToTitleBarButtons(QWidget* window);

// Waits until the X server has carried out every request sent to it so far: a window just painted
// is then on the screen. Qt leaves the pixels of a paint in its send buffer until something else
// needs the server, and work started right after a paint would keep them from the user meanwhile.
// Nothing to do on other platforms.
void waitForDisplay();

// Application name, Qt's texts in Russian and the font substitutes; every window assumes them. A
// save past the file-size limit then fails with a message instead of ending the program.
void setupApplication();

// Gives every window, made or to be made, the program's icon; once, later calls do nothing. Called
// once the first window is on the screen, and before any message box: on X the icon's pixels for
// each size a desktop asks of a window, some 100 KB, are converted and sent with every window as it
// is made, and the first window's appearance must not wait for them. The desktop meanwhile shows
// the menu entry's icon, by the desktop file name setupApplication gives.
void giveWindowsTheProgramIcon();

#include "platform/Desktop.h"

#include "platform/Translations.h"
#include "store/FileIo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// The sizes of the windows' icon, drawn while building from the program's SVG icon.
constexpr int WindowIconSizes[] = {16, 24, 32, 48, 64, 128};

// The windows' icon from its pixels as drawn while building: nothing is decoded at start.
QIcon windowIcon()
{
    QIcon icon;
    for (const int size : WindowIconSizes) {
        const QResource resource(u":/window-icon/%1.argb"_s.arg(size));
        const QByteArray pixels = resource.uncompressedData();
        if (pixels.size() != qsizetype{size} * size * 4)
            continue;
        QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, QImage::Format_ARGB32_Premultiplied);
        // Uncompressed, as built, the pixels lie in the program for as long as it runs; others
        // would go with pixels.
        if (resource.compressionAlgorithm() != QResource::NoCompression)
            image = image.copy();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

// Watches a window's state for what its title bar does not offer.
//
// On Wayland Qt draws the title bar itself, with minimise and maximise on every window whatever its
// flags, and their requests reach the compositor before anything of ours runs. A minimised window
// cannot be asked back there, so it is shown afresh. A maximised window must take the size the
// compositor gives it, or the compositor ends the connection at its next frame: a fixed-size
// window is let grow for as long as the compositor keeps it maximised, asked back to its normal
// state at once, and fixed again when it is back at its own size.
class TitleBarButtons : public QObject {
public:
    explicit TitleBarButtons(QWidget* window)
        : QObject(window)
        , window_(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show && onWayland())
            watchWaylandRequests();
        if (event->type() == QEvent::Resize && grown_ && !(window_->windowState() & Qt::WindowMaximized)
            && window_->size() == fixedSize_) {
            grown_ = false;
            window_->setFixedSize(fixedSize_);
        }
        if (event->type() != QEvent::WindowStateChange)
            return false;
        const Qt::WindowStates refused = window_->windowState() & ~offered() & (Qt::WindowMinimized | Qt::WindowMaximized);
        if (refused == Qt::WindowNoState)
            return false;
        // Once the window manager has finished the change: undone inside it, the change would
        // still be carried out afterwards.
        QTimer::singleShot(0, window_, [window = window_, refused] {
            window->setWindowState(window->windowState() & ~refused);
            // A window manager that minimises a window minimises the windows it stays above as
            // well (openbox does); they come back with it.
            const QWindow* handle = window->windowHandle();
            for (QWindow* owner = handle ? handle->transientParent() : nullptr; owner; owner = owner->transientParent())
                if (owner->windowStates() & Qt::WindowMinimized)
                    owner->setWindowStates(owner->windowStates() & ~Qt::WindowMinimized);
            if (window->isVisible()) {
                window->raise();
                window->activateWindow();
            }
        });
        return false;
    }

private:
    Qt::WindowStates offered() const
    {
        Qt::WindowStates states = Qt::WindowNoState;
        if (window_->windowFlags() & Qt::WindowMinimizeButtonHint)
            states |= Qt::WindowMinimized;
        if (window_->windowFlags() & Qt::WindowMaximizeButtonHint)
            states |= Qt::WindowMaximized;
        return states;
    }

    void watchWaylandRequests()
    {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == watched_)
            return;
        watched_ = handle;
        connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (offered() & state)
                return;
            if (state == Qt::WindowMinimized) {
                // The compositor has hidden the window and tells nobody; a new window is shown at once.
                QTimer::singleShot(0, window_, [window = window_] {
                    if (!window->isVisible())
                        return;
                    window->hide();
                    window->show();
                    window->activateWindow();
                });
            } else if (state == Qt::WindowMaximized && !grown_ && window_->minimumSize() == window_->maximumSize()) {
                grown_ = true;
                fixedSize_ = window_->minimumSize();
                window_->setMinimumSize(0, 0);
                window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            }
        });
    }

    QWidget* window_;
    QPointer<QWindow> watched_;
    bool grown_ = false;
    QSize fixedSize_;
};

}  // namespace

void keepToTitleBarButtons(QWidget* window)
{
    window->installEventFilter(new TitleBarButtons(window));
}

void showTitle(QWidget* window, const QString& title)
{
    window->setWindowTitle(title);
    // On Wayland the title bar is drawn into the window's own frames: a new title shows only with
    // the next frame.
    if (onWayland())
        window->update();
}

void loadFontConfiguration()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] { FcInit(); });
}

void installFontSubstitutions()
{
    QFont::insertSubstitution(u"Times New Roman"_s, u"Liberation Serif"_s);
    QFont::insertSubstitutions(u"MS Sans Serif"_s, {u"DejaVu Sans"_s, u"Liberation Sans"_s});
}

QFont designFont(const QString& family, int pixelSize, bool bold, bool italic)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QColor colorFromValue(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    if ((v >> 24) == 0xFF)
        return QColor(58, 110, 165);  // the only system colour the program uses: the desktop
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int32_t valueFromColor(const QColor& color)
{
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8)
                                | (static_cast<uint32_t>(color.blue()) << 16));
}

void centreOnScreen(QWidget* window)
{
    // A Wayland client has no say in where its windows go: the compositor places them.
    if (onWayland())
        return;
    const QScreen* screen = QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - window->rect().center());
}

void setupApplication()
{
    // No display name: the desktop would add it to every title bar after the window's own caption.
    QApplication::setApplicationName(u"Kalvena"_s);
    installRussianTexts();
    // The desktop matches the windows to the menu entry kalvena.desktop and shows its icon.
    QGuiApplication::setDesktopFileName(u"kalvena"_s);
    installFontSubstitutions();
    ignoreFileSizeSignal();
}

void giveWindowsTheProgramIcon()
{
    static bool given = false;
    if (given)
        return;
    given = true;
    QApplication::setWindowIcon(windowIcon());
}

void waitForDisplay()
{
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // A request with a reply: the buffer goes out, and the reply comes once the server has done
    // all that came before it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

QByteArray choosePlatform()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return qgetenv("QT_QPA_PLATFORM");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    const QByteArray chosen = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArray("xcb") : QByteArray("xcb;wayland");
    qputenv("QT_QPA_PLATFORM", chosen);
    return chosen;
}

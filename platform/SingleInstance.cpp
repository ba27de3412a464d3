#include "platform/SingleInstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How long a later start keeps trying to reach the first copy, which may be between taking the
// lock and listening.
constexpr int HandOverMs = 3000;

// The address of the local socket at path; none when the path is too long for one.
std::optional<sockaddr_un> socketAddress(const QByteArray& path)
{
    sockaddr_un address {};
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return address;
}

}  // namespace

QString SingleInstance::lockFilePath(const QString& folder)
{
    return QDir(folder).filePath(u".Kalvena.lock"_s);
}

QString SingleInstance::serverName(const QString& folder)
{
    const QDir dir(folder);
    QString path = dir.canonicalPath();
    if (path.isEmpty())
        path = dir.absolutePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    // The user's runtime folder is private to the user: nobody else can take the name first.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(u"kalvena-"_s + QString::fromLatin1(hash));
}

SingleInstance::SingleInstance(const QString& folder) : lock_(lockFilePath(folder))
{
    // The lock is held for the whole run: only a dead holder makes it stale, never its age.
    lock_.setStaleLockTime(0);
    const QString name = serverName(folder);
    if (lock_.tryLock(0)) {
        listen(name);
        return;
    }
    if (lock_.error() != QLockFile::LockFailedError)
        return;
    first_ = false;
    if (!handOver(name))
        qWarning("Kalvena уже запущена в папке %s, но не отвечает", qPrintable(QDir::toNativeSeparators(folder)));
}

SingleInstance::~SingleInstance()
{
    if (listener_ < 0)
        return;
    ::close(listener_);
    ::unlink(socketPath_.constData());
}

void SingleInstance::listen(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    const std::optional<sockaddr_un> address = socketAddress(path);
    if (!address) {
        qWarning("Kalvena: слишком длинное имя сокета %s", path.constData());
        return;
    }
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        qWarning("Kalvena: %s", std::strerror(errno));
        return;
    }
    // We hold the lock, so a socket of that name can only be left from a copy that crashed.
    ::unlink(path.constData());
    // Only the user may connect; the runtime folder it lies in is the user's alone as well.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0
        || ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener, SOMAXCONN) != 0) {
        qWarning("Kalvena: %s: %s", path.constData(), std::strerror(errno));
        ::close(listener);
        return;
    }
    listener_ = listener;
    socketPath_ = path;
    // Each connection is a later start asking this copy to the front; it says nothing more.
    auto* notifier = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        int peer;
        while ((peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
            ::close(peer);
            if (onSecondStart)
                onSecondStart();
        }
    });
}

bool SingleInstance::handOver(const QString& name)
{
    const std::optional<sockaddr_un> address = socketAddress(QFile::encodeName(name));
    if (!address)
        return false;
    const QDeadlineTimer deadline(HandOverMs);
    while (!deadline.hasExpired()) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0)
            return false;
        const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
        ::close(socket);
        if (connected)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void bringToFront(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
    mainWindow->raise();
    mainWindow->activateWindow();
    // A disabled window lies under the one that disabled it: raise the disabled ones first.
    QWidget* active = nullptr;
    for (bool enabled : {false, true}) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == mainWindow || !window->isVisible() || window->isEnabled() != enabled
                || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
                continue;
            window->raise();
            if (enabled)
                active = window;
        }
    }
    if (active)
        active->activateWindow();
}

#include "platform/SingleInstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// How long a later start keeps trying to reach the first copy, which may be between taking the
// lock and listening.
constexpr int HandOverMs = 3000;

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

SingleInstance::~SingleInstance() = default;

void SingleInstance::listen(const QString& name)
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of that name can only be left from a copy that crashed.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        qWarning("Kalvena: %s", qPrintable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            if (onSecondStart)
                onSecondStart();
        }
    });
}

bool SingleInstance::handOver(const QString& name)
{
    const QDeadlineTimer deadline(HandOverMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.disconnectFromServer();
            return true;
        }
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

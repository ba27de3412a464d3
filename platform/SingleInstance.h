#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// One running copy of the program per data folder: two copies would each save their own records
// at exit, the last one overwriting the other's changes. The first copy holds a lock file in the
// folder and listens on a local socket named after the folder; a later start in the same folder
// finds the lock, asks the first copy through the socket to come to the front, and ends. A lock
// left by a copy that crashed is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& folder);
    ~SingleInstance() override;

    // False when another copy runs in the folder and has been asked to come to the front: this
    // one is to end. True also when the folder allows no lock file (a read-only folder), where
    // nothing can be saved anyway.
    bool isFirst() const { return first_; }

    // Runs in the first copy at each later start in its folder.
    std::function<void()> onSecondStart;

    // The lock file in the folder, and the socket's name (unique to the folder, private to the user).
    static QString lockFilePath(const QString& folder);
    static QString serverName(const QString& folder);

private:
    void listen(const QString& name);
    bool handOver(const QString& name);

    QLockFile lock_;
    int listener_ = -1;
    QByteArray socketPath_;
    bool first_ = true;
};

// Brings the program's windows to the front: the main window, and over it whatever window of the
// program is open (the main window is disabled while one is).
void bringToFront(QWidget* mainWindow);

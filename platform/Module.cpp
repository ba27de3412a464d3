#include "platform/Module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

QString moduleFolder()
{
    // bin/../lib/kalvena, as bin/../share holds the shared files.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../lib/kalvena"_s);
}

void* moduleFunction(const QString& file, const char* function, QString& why)
{
    static std::mutex lock;
    static std::map<QString, void*> loaded;  // never unloaded: their functions stay in use
    const std::lock_guard hold(lock);

    void*& handle = loaded[file];
    if (!handle) {
        const QString path = moduleFolder() + u'/' + file;
        if (!QFileInfo::exists(path)) {
            why = u"нет файла «%1»"_s.arg(QDir::toNativeSeparators(path));
            return nullptr;
        }
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = QString::fromLocal8Bit(dlerror());
            return nullptr;
        }
    }
    void* address = dlsym(handle, function);
    if (!address)
        why = u"в «%1» нет функции %2"_s.arg(file, QString::fromLatin1(function));
    return address;
}

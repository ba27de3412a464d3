#include "platform/Module.h"

#include "platform/NameText.h"
#include "store/FileRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string_view>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every library and program of this system begins so.
constexpr std::string_view ElfMagic = "\x7F" "ELF";

// Why the file at path cannot be taken, or an empty text when it can.
QString moduleFileFault(const QString& path)
{
    std::string start;
    const FileRead read = readFileStart(QFile::encodeName(path).toStdString(), ElfMagic.size(), start);
    if (!read.read())
        return withShownFileName(read.result.message, path);
    if (start != ElfMagic)
        return u"Файл «%1» не является частью этой программы: это не библиотека и не программа"_s.arg(shownFileName(path));
    return {};
}

QString notForThisProgram(const QString& path)
{
    return u"Не удалось загрузить библиотеку «%1»: она повреждена или собрана не для этой программы"_s.arg(shownFileName(path));
}

// Whether the loaded module carries this program's build id.
bool sameBuild(void* handle)
{
    const auto* id = static_cast<const char*>(dlsym(handle, ModuleBuildIdSymbol));
    return id && std::string_view(id) == KALVENA_BUILD_ID;
}

}  // namespace

QString moduleFolder()
{
    // bin/../lib/kalvena, as bin/../share holds the shared files.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../lib/kalvena"_s);
}

QString moduleProgram(const QString& file, QString& why)
{
    const QString path = moduleFolder() + u'/' + file;
    if (QString fault = moduleFileFault(path); !fault.isEmpty()) {
        why = std::move(fault);
        return {};
    }
    if (::access(QFile::encodeName(path).constData(), X_OK) != 0) {
        why = u"Файл «%1» не запускается: у него нет права на выполнение"_s.arg(shownFileName(path));
        return {};
    }
    return path;
}

void* moduleFunction(const QString& file, const char* function, QString& why)
{
    static std::mutex lock;
    static std::map<QString, void*> loaded;  // never unloaded: their functions stay in use
    const std::lock_guard hold(lock);

    void*& handle = loaded[file];
    if (!handle) {
        const QString path = moduleFolder() + u'/' + file;
        if (QString fault = moduleFileFault(path); !fault.isEmpty()) {
            why = std::move(fault);
            return nullptr;
        }
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // The loader's reason is English and technical: it is for whoever reads standard error.
            qWarning("%s", dlerror());
            why = notForThisProgram(path);
            return nullptr;
        }
        // A module of another build may declare the same functions with other types: calling one
        // would be calling into the unknown.
        if (!sameBuild(handle)) {
            qWarning("%s: not of this build of the program", QFile::encodeName(path).constData());
            dlclose(handle);
            handle = nullptr;
            why = notForThisProgram(path);
            return nullptr;
        }
    }
    void* address = dlsym(handle, function);
    if (!address)
        why = u"В библиотеке «%1» нет функции %2"_s.arg(shownFileName(file), QString::fromLatin1(function));
    return address;
}

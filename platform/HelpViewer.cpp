#include "platform/HelpViewer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString helpFileName = QStringLiteral("kalvena.html");

QStringList helpCandidates(const QString& programDir)
{
    const QDir dir(programDir);
    return {
        dir.filePath(QStringLiteral("help/") + helpFileName),
        dir.filePath(QStringLiteral("../share/kalvena/help/") + helpFileName),
    };
}

}

QString findHelpDocument(const QString& programDir)
{
    for (const QString& candidate : helpCandidates(programDir)) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return info.canonicalFilePath();
    }
    return {};
}

bool openHelpDocument(const QString& programDir, QString* error)
{
    const QString document = findHelpDocument(programDir);
    if (document.isEmpty()) {
        if (error)
            *error = QStringLiteral("Не удалось открыть справку: файл «%1» не найден ни в «%2», ни в «%3»")
                         .arg(helpFileName, QDir::toNativeSeparators(QDir::cleanPath(programDir + QStringLiteral("/help"))),
                              QDir::toNativeSeparators(QDir::cleanPath(programDir + QStringLiteral("/../share/kalvena/help"))));
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(document))) {
        if (error)
            *error = QStringLiteral("Не удалось открыть справку: на этом рабочем столе нет программы для просмотра «%1»")
                         .arg(QDir::toNativeSeparators(document));
        return false;
    }
    return true;
}

bool openHelp(QString* error)
{
    return openHelpDocument(QCoreApplication::applicationDirPath(), error);
}

/*
 * Sets the Russian default locale and installs Qt's Russian translation at most once per process,
 * keeping whether the translation loaded so that later calls return that result.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installRussianTexts()
{
    static bool installed = false;
    static bool loaded = false;
    // Set even when loading fails, so a missing translation is not searched for again.
    if (installed)
        return loaded;
    installed = true;

    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Owned by the application, which keeps its translators until it ends.
    auto* translator = new QTranslator(QCoreApplication::instance());
    loaded = translator->load(u"qtbase_ru"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}

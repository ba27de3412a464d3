#pragma once

#include "store/Cp1251.h"
#include "store/RecordName.h"
#include "store/Result.h"

#include <QDir>
#include <QString>
#include <string>
#include <string_view>

// The text a window shows for a stored name: its first ShownNameLength characters. Laying out a
// name of megabytes at every paint would freeze the window; the stored name keeps every byte.
inline QString shownNameText(std::string_view stored)
{
    return QString::fromStdString(cp1251ToUtf8(shownName(stored)));
}

// A stored text (a file name of the settings, say) as the windows show and use it.
inline QString fromCp1251(std::string_view stored)
{
    return QString::fromStdString(cp1251ToUtf8(stored));
}

// Texts from outside (file names, a typed name) are shown in messages up to this many characters
// and then "…": a name of megabytes, which a damaged settings file can hold, takes the error box
// seconds to lay out or never shows. Paths of an ordinary folder tree fit whole. The store cuts the
// names it quotes at the same length (store/Result.h).
inline constexpr qsizetype ShownFileNameLength = static_cast<qsizetype>(QuotedTextLength);

// A text as messages show it: at most ShownFileNameLength characters and an ellipsis when cut. A
// character of two UTF-16 units is never split.
inline QString shownText(const QString& text)
{
    if (text.size() <= ShownFileNameLength)
        return text;
    qsizetype cut = ShownFileNameLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + u'\u2026';
}

// A file name as messages show it: shownText with native separators.
inline QString shownFileName(const QString& path)
{
    return QDir::toNativeSeparators(shownText(path));
}

// A message of the store that names the file at path, with the name shown as above.
inline QString withShownFileName(const std::string& message, const QString& path)
{
    return QString::fromStdString(message).replace(path, shownFileName(path));
}

#pragma once

#include "store/Cp1251.h"
#include "store/RecordName.h"
#include "store/Result.h"

#include <QString>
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

// A file name or a typed text as a message shows it, cut like every quoted text (store/Result.h): a
// name of megabytes must not freeze the window that lays it out.
inline QString shownText(const QString& path)
{
    if (path.size() <= static_cast<qsizetype>(QuotedTextLength))
        return path;
    qsizetype cut = static_cast<qsizetype>(QuotedTextLength);
    if (path.at(cut).isLowSurrogate())
        --cut;
    return path.left(cut) + QChar(0x2026);
}

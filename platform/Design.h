#pragma once

#include "platform/Desktop.h"

#include <QColor>
#include <QFont>
#include <QStringView>

// What several windows share of their design. Each window folder keeps its own sizes and places in
// a design header beside the window; what more than one window shows stands here, once.
namespace Design {

// The title of the reminder window and of the delete confirmation.
inline constexpr QStringView Caption = u"Kalvena";

// The cream of the lines between the reminder rows, the database grid and the first-access memo.
inline constexpr QColor Cream(255, 251, 240);

// Every dialog and window was designed in this font; its bigger bold size marks headings and the
// buttons that must stand out.
inline constexpr QStringView DialogFontFamily = u"MS Sans Serif";
inline constexpr int DialogFontSize = 11;
inline constexpr int DialogHeadingSize = 13;

inline QFont dialogFont(bool bold = false)
{
    return designFont(DialogFontFamily.toString(), DialogFontSize, bold);
}

inline QFont dialogHeadingFont()
{
    return designFont(DialogFontFamily.toString(), DialogHeadingSize, true);
}

}  // namespace Design

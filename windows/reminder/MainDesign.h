#pragma once

#include <QRect>
#include <QStringView>
#include <Qt>

// The reminder window as it was designed: sizes and places in pixels of its client area.
namespace MainDesign {

inline constexpr int ClientWidth = 700;
inline constexpr int ClientHeight = 293;
inline constexpr QRect ClientRect(0, 0, ClientWidth, ClientHeight);

// Panel styles 1..3 add a side panel at the right edge, and the window widens by it.
inline constexpr int PanelWidth = 60;
inline constexpr int PanelClientWidth = ClientWidth + PanelWidth;
inline constexpr QRect PanelRect(ClientWidth, 0, PanelWidth, ClientHeight);

// The list of people, between the two rows of arrows.
inline constexpr QRect ListRect(0, 32, ClientWidth, 230);
inline constexpr QStringView ListFontFamily = u"Times New Roman";

// Style 2 splits the panel into the database button over the exit button; style 1 is one database
// button the whole height of the panel.
inline constexpr int DatabaseButtonHeight = 187;
inline constexpr QRect DatabaseButtonRect(ClientWidth, 0, PanelWidth, DatabaseButtonHeight);
inline constexpr QRect ExitButtonRect(ClientWidth, DatabaseButtonHeight, PanelWidth, ClientHeight - DatabaseButtonHeight);

// Style 3 is a yellow panel with a round database button, a round exit button and their captions,
// placed in the panel's own coordinates.
inline constexpr Qt::GlobalColor PanelColor = Qt::yellow;
inline constexpr QRect Shape1Rect(8, 8, 44, 215);
inline constexpr QRect Shape2Rect(8, 230, 44, 62);
inline constexpr QRect Label1Rect(11, 110, 38, 16);
inline constexpr QRect Label2Rect(13, 254, 32, 13);

// A round button and its caption: blue with yellow text at rest, red with white under the mouse.
struct PanelButtonColors {
    Qt::GlobalColor shape;
    Qt::GlobalColor caption;
};
inline constexpr PanelButtonColors RestingColors{Qt::blue, Qt::yellow};
inline constexpr PanelButtonColors LitColors{Qt::red, Qt::white};

// The button that stops the start-up music, over the list's top edge.
inline constexpr QRect StopMusicRect(456, 8, 177, 17);

// The dashed line between rows: a dash of DashLength pixels every DashPeriod pixels.
inline constexpr int DashLength = 10;
inline constexpr int DashPeriod = 20;

// The start-up fade steps the opacity on every tick, from 256 steps down to none over its seconds.
inline constexpr int FadeTickMs = 100;
inline constexpr double FadeSteps = 256.0;
inline constexpr double OpaqueLevel = 255.0;

}  // namespace MainDesign

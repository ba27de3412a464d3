#pragma once

#include <QSize>

// The database window and its dialogs as they were designed, in pixels of their client areas. A
// dialog whose text runs wider in the substitute font grows from its designed size; the places of
// the controls stand in each dialog's own building code, where they are made.
namespace DatabaseDesign {

// The grid of names and dates that fills the database window below its menu.
inline constexpr int GridWidth = 305;
inline constexpr int GridHeight = 337;
inline constexpr int GridRowHeight = 20;
inline constexpr int NameColumnWidth = 190;
inline constexpr int DateColumnWidth = 185;

inline constexpr QSize AboutSize(357, 226);
inline constexpr QSize EditorSize(423, 81);
inline constexpr QSize ConfirmSize(298, 78);
inline constexpr QSize FirstAccessSize(316, 216);
inline constexpr QSize SearchSize(473, 216);

}  // namespace DatabaseDesign

#pragma once

#include <QSize>

// The settings dialog as it was designed, in pixels of its client area; the places of its controls
// stand in the tables that build each page.
namespace SettingsDesign {

inline constexpr QSize ClientSize(363, 273);

}  // namespace SettingsDesign

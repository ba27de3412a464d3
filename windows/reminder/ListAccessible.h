#pragma once

class QWidget;

// What screen readers learn of the program's windows: the reminder list as a table of the rows
// drawn, the picture buttons and arrows as buttons, every window as a dialog (the main one as a
// window, the delete question as an alert). Installed once, before the first window is made.
void installAccessibility();

// Tells screen readers that the list shows another page: its rows anew, and the current row (the
// top one, which Up and Down move) with its hint sentence.
void listPageChanged(QWidget* list);

class QAccessibleEvent;
// Where the events go: Qt's accessibility, which passes them to the screen reader's bus. A
// platform without one (the offscreen one of the tests) drops them before any handler sees them,
// so tests put a recorder here.
extern void (*sendAccessibilityEvent)(QAccessibleEvent* event);

// The texts screen readers get for the list.
inline constexpr char16_t ListName[] = u"Ближайшие дни рождения";
inline constexpr const char16_t* ListColumnNames[] = {u"Имя", u"Дата", u"Возраст", u"Осталось"};

#pragma once

class QEvent;
class QObject;
class QPushButton;
class QWidget;

// The keys of a dialog whose controls hand their key presses to it: Esc closes the dialog wherever
// the focus is; Enter presses the focused button, or the default button when no button has the
// focus. True when the key was taken.
bool handleDialogKey(QWidget* dialog, QPushButton* defaultButton, QObject* watched, QEvent* event);

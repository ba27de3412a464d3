#pragma once

#include <functional>

class QObject;

// The desktop ending the program without asking its windows: a logout or shutdown (SIGTERM, SIGHUP,
// SIGINT from a terminal), the session manager asking for the data to be committed, or the
// connection to the display going away (after which the platform layer ends the process with
// exit()). save runs on the UI thread for the signals and the session manager, and from exit() for
// a lost display, before the process goes; for a signal the event loop is then left. save must
// only write the data, never show a window.
void saveAtSessionEnd(QObject* context, std::function<void()> save);

// Says that the program is leaving by its own close: exit() no longer saves.
void sessionEndedNormally();

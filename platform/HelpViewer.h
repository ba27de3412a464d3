#pragma once

#include <QString>

// The help document of a program kept in programDir: "help/kalvena.html" beside it (the build
// folder), else "../share/kalvena/help/kalvena.html" (an installed program). Empty when neither exists.
QString findHelpDocument(const QString& programDir);

// Opens the help document of the program in programDir in the desktop's viewer. False, with a
// Russian message in *error, when the document is missing or the desktop cannot show it.
bool openHelpDocument(const QString& programDir, QString* error);

// The same for the running program.
bool openHelp(QString* error);

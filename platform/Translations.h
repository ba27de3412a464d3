#pragma once

// Qt's own texts (file dialog, colour chooser, message-box buttons, the context menu of text fields)
// in Russian, and the Russian locale for month names and numbers, whatever the machine is set to.
// Installed once per process; later calls do nothing. False when Qt's Russian translation is not
// installed (the texts then stay English).
bool installRussianTexts();

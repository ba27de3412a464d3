/*
 * The settings window, fixed in size and registered globally; each of the four style handlers
 * passes its number, 1 to 4, to the reminder window.
 */
#include "settings/SettingsUnit.h"

#include "platform/Desktop.h"
#include "reminder/MainUnit.h"

TSettingsForm* SettingsForm = nullptr;

TSettingsForm::TSettingsForm(QWidget* parent) : QWidget(parent, FixedDialogFlags)
{
    // Each construction overwrites the global, so it names the latest dialog.
    SettingsForm = this;
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(363, 273);
}

void TSettingsForm::RadioButton1Click() { MainForm->applyPanelStyle(1); }
void TSettingsForm::RadioButton2Click() { MainForm->applyPanelStyle(2); }
void TSettingsForm::RadioButton3Click() { MainForm->applyPanelStyle(3); }
void TSettingsForm::RadioButton4Click() { MainForm->applyPanelStyle(4); }

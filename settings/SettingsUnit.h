#pragma once

#include <QWidget>

// The settings dialog. The four panel-style actions also serve the start-up, before the dialog
// exists: they touch only BaseData and the reminder window.
class TSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget* parent = nullptr);

    static void RadioButton1Click();
    static void RadioButton2Click();
    static void RadioButton3Click();
    static void RadioButton4Click();
};

extern TSettingsForm* SettingsForm;

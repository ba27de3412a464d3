#pragma once

#include "windows/MadeOnUse.h"

#include <QWidget>
#include <cstdint>
#include <string>

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TUpDown;

// The settings dialog: the reminder window's font size, lines, side panel, background picture and
// colours, and the start-up fade and music. Every change goes into BaseData at once and shows in
// the reminder window at once; a chosen colour waits for "Применить", another colour button or the
// close. Made once at start-up and afterwards only shown and hidden, so its controls keep their
// state from one opening to the next.
//
// The four panel-style actions also serve the start-up, before the dialog exists: they touch only
// BaseData and the reminder window.
class TSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget* parent = nullptr);

    static void RadioButton1Click();
    static void RadioButton2Click();
    static void RadioButton3Click();
    static void RadioButton4Click();

    // The opening from the menu command "Настройки" or from F1 in the reminder window: hides or
    // disables the window it came from (FromReminder), sets the controls from BaseData and shows.
    void openFromMenu();

    // The colour button chosen last, 1..5 (name, date, age, time left, background); 0 for none.
    int ColorSlot = 0;
    // Whether Edit1's change notifications are applied; the first one of the run is the dialog's own.
    bool FontEditArmed = false;
    // The colour chooser's current colour, a colour value: the colour being chosen.
    int32_t ColorDialog1Color = 0;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* Button2 = nullptr;

    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TUpDown* UpDown1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QRadioButton* RadioButton8 = nullptr;
    QRadioButton* RadioButton9 = nullptr;
    QLineEdit* Edit2 = nullptr;
    TUpDown* UpDown2 = nullptr;
    QLabel* Label3 = nullptr;

    QGroupBox* GroupBox4 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* RadioButton12 = nullptr;
    QPushButton* Button1 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QLabel* Label4 = nullptr;
    QRadioButton* RadioButton10 = nullptr;
    QPushButton* Button9 = nullptr;
    QRadioButton* RadioButton11 = nullptr;
    QLineEdit* Edit3 = nullptr;
    TUpDown* UpDown3 = nullptr;
    QLabel* Label5 = nullptr;

    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button10 = nullptr;

    // Made at their first use; they keep their folder and last name from one use to the next.
    QFileDialog* OpenPictureDialog1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;

    // A file confirmed in the picture or the music dialog.
    void OpenPictureDialog1CanClose(const QString& fileName);
    void OpenDialog1CanClose(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildAppearancePage();
    void buildFilesPage();
    void buildColorsPage();
    // Runs an action of the dialog; a stored setting that it changed marks the data for saving.
    template <typename Action>
    void storing(Action&& action);
    template <typename Action>
    void connectRadio(QRadioButton* button, Action action);
    // A radio button of a group, grown to its caption, whose action runs when it becomes selected.
    template <typename Action>
    QRadioButton* radio(QGroupBox* group, const char16_t* name, QRect geometry, const QString& text, Action action,
                        bool selected = false);
    void connectButton(QPushButton* button, void (TSettingsForm::*action)());

    void Edit1Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void Edit2Change();
    void RadioButton12Click();
    void RadioButton5Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void Button1Click();
    void RadioButton10Click();
    void RadioButton11Click();
    void Edit3Change();
    void Button9Click();
    void colorButtonClick(int slot);
    void Button3Click() { colorButtonClick(1); }
    void Button4Click() { colorButtonClick(2); }
    void Button5Click() { colorButtonClick(3); }
    void Button6Click() { colorButtonClick(4); }
    void Button7Click() { colorButtonClick(5); }
    void Button8Click();
    void Button10Click();

    // Makes a file dialog at its first use and opens it; a confirmed file goes to `confirmed`.
    void openFileDialog(QFileDialog*& dialog, const char16_t* name, QFileDialog* (*make)(QWidget*),
                        void (TSettingsForm::*confirmed)(const QString&));
    // Shows and stores a chosen file name; one the database file cannot keep is refused with a message.
    bool takeFileName(const QString& fileName, QLabel* label, std::string& stored);
    void backgroundModeClick(int mode);
    void setMusicControlsEnabled(bool enabled);
    void redrawReminder();

    // While the opening sets the controls, their actions only re-apply what is stored; the
    // opening then compares the settings as a whole.
    bool filling_ = false;
};

extern MadeOnUse<TSettingsForm> SettingsForm;

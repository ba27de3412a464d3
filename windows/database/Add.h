#pragma once

#include "windows/MadeOnUse.h"

#include "store/Calendar.h"
#include "windows/database/PickerDate.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;


// The caption that puts the editor in add mode; any other caption means change.
inline constexpr char16_t AddCaption[] = u"Добавить";
inline constexpr char16_t ChangeCaption[] = u"Изменить";

// The record editor: name, birth date and whether the year is known. A new one is made for every
// add or change, so each opening starts from the designed state.
class TAddForm : public QWidget {
    Q_OBJECT
public:
    explicit TAddForm(QWidget* parent = nullptr);

    // Replaces the editor of the last add or change with a new one in its designed state.
    static TAddForm* makeNew();

    // The picker's value: the chosen day with the editor's own time of day.
    double pickerValue() const;
    // Sets the picker to the day of a serial; the editor's time of day stays.
    void setPickerDate(double serial);

    // OK: stores the record (appended in add mode) and closes the editor.
    void Button1Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    PickerDate* DateTimePicker1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern MadeOnUse<TAddForm> AddForm;

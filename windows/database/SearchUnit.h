#pragma once

#include "windows/MadeOnUse.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class PickerDate;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The pickers' designed value, 16.04.2003 22:17:41.906: its time of day stays whatever day is
// picked.
inline constexpr double SearchDesignedDate = 37727.9289572454;

// The search dialog: finds records by a part of the name and a range of dates and moves the
// database grid to a chosen match. Made once and reused: criteria, dates and results stay as the
// user left them. Opened from the reminder window (FromReminder) it lists matches but cannot jump.
class TSearchForm : public QWidget {
    Q_OBJECT
public:
    explicit TSearchForm(QWidget* parent = nullptr);

    void CheckBox1Click();  // the name field is enabled exactly when "Имя содержит" is ticked
    void CheckBox2Click();  // the pickers and "Учитывать год" follow "Дата между"
    void CheckBox1Enter();  // a criterion control took the focus: "Искать" is the default button
    void ListBox1Enter();   // the list took the focus: "Перейти" is the default button
    void Button1Click();    // OK: close
    void Button2Click();    // search
    void Button3Click();    // jump to the selected match

    // The record index of each list row, row k at entry k. They name records only while the
    // records stay as they were at the search: see showsCurrentRecords.
    std::vector<int> FoundRows;

    QFrame* Panel1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QFrame* Panel2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    PickerDate* DateTimePicker1 = nullptr;
    QLabel* Label1 = nullptr;
    PickerDate* DateTimePicker2 = nullptr;
    QPushButton* Button2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isCriterion(const QObject* control) const;
    // Whether the records are still those the result list was found in.
    bool showsCurrentRecords() const;
    void emptyResults();

    // BaseData.RecordChanges when the list was filled.
    uint64_t searchedChanges_ = 0;
};

extern MadeOnUse<TSearchForm> SearchForm;

#pragma once

#include "windows/MadeOnUse.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The delete confirmation: asks before the current record of the database window is removed.
// Made once and shown and hidden.
class TConfirmForm : public QWidget {
    Q_OBJECT
public:
    explicit TConfirmForm(QWidget* parent = nullptr);

    // "Да": deletes the record in the grid's current row and closes.
    void Button1Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern MadeOnUse<TConfirmForm> ConfirmForm;

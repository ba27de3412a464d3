#pragma once

#include "windows/MadeOnUse.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The About box, opened from the database window, which it brings back when it closes.
class TAboutForm : public QWidget {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern MadeOnUse<TAboutForm> AboutForm;

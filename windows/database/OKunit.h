#pragma once

#include "windows/MadeOnUse.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

// The first-access prompt: offered once, at the first opening of the database window in a run
// that found no database file, it proposes importing the first version's database.
class TOKform : public QWidget {
    Q_OBJECT
public:
    explicit TOKform(QWidget* parent = nullptr);

    void Button1Click();  // "Да": show the database window and the import's file dialog over it
    void Button2Click();  // "Нет"

    QTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    // However the prompt closes, the database window opens.
    void closeEvent(QCloseEvent* event) override;
};

extern MadeOnUse<TOKform> OKform;

#pragma once

#include <QWidget>

// The first-access prompt: offered once, at the first opening of the database window in a run
// that found no database file, it proposes importing the first version's database.
class TOKform : public QWidget {
    Q_OBJECT
public:
    explicit TOKform(QWidget* parent = nullptr);
};

extern TOKform* OKform;

#pragma once

#include <QWidget>

// The search dialog: finds records by a part of the name and a range of dates. Made once and
// reused.
class TSearchForm : public QWidget {
    Q_OBJECT
public:
    explicit TSearchForm(QWidget* parent = nullptr);
};

extern TSearchForm* SearchForm;

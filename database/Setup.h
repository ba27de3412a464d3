#pragma once

#include <QMainWindow>

class QTableWidget;
class QMenu;
class QAction;
class QFileDialog;

// The database window: the grid of all records and the commands over them. Its creation runs the
// start-up sequence that fills BaseData from the database file.
class TBaseForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr);

    QTableWidget* StringGrid1 = nullptr;

    // Rewrites the grid text of rows 1..Count from the records; the row count is the caller's.
    void CellsWrite();
    // Makes grid row r (record r) the current row.
    void selectRow(int r);
    int currentRow() const;

    void N1Click();   // add
    void N2Click();   // change
    void N3Click();   // delete
    void N5Click();   // About
    void N6Click();   // order by name
    void N7Click();   // order by date
    void N8Click();   // settings
    void N9Click();   // import of the old database
    void N12Click();  // search
    void N17Click();  // help contents
    void Esc1Click(); // close
};

extern TBaseForm* BaseForm;

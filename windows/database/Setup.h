#pragma once

#include "windows/MadeOnUse.h"

#include <QMainWindow>

class QTableView;
class RecordTableModel;
class QMenu;
class QAction;
class QFileDialog;

// The database window: the grid of all records and the commands over them. Its creation runs the
// start-up sequence that fills BaseData from the database file.
class TBaseForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr);

    QTableView* StringGrid1 = nullptr;
    // What the grid shows: the records, read when a cell is drawn.
    RecordTableModel* GridModel = nullptr;

    // The grid shows rows 1..Count afresh from the records; the row count is the caller's.
    void CellsWrite();
    // Makes grid row r (record r) the current row.
    void selectRow(int r);
    int currentRow() const;

    // The grid's row count with its header row: Count + 1, and never less than 2.
    int rowCount() const;
    void setRowCount(int rows);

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

    // Appends the records of the chosen first-version file and shows them.
    void OpenDialog1CanClose(const QString& fileName);
    // After an import appended records: they are kept for saving (also when the import ran from
    // the reminder window) and shown in the grid and the reminder rows.
    void showAppendedRecords();

    // Menu items under the names of their handlers; the context menu shares N1, N3 and N2.
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QAction* N12 = nullptr;
    QAction* N17 = nullptr;
    QAction* Esc1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // Made at the first import; it keeps its folder from one import to the next.
    QFileDialog* OpenDialog1 = nullptr;

    // 1 while the last mouse press on the grid was on its header row: a double click that starts
    // there must not open the editor.
    int HeaderPressed = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildGrid();
    void StringGrid1MouseDown(Qt::MouseButton button, int row, bool onHeader);
    void StringGrid1DblClick(bool onHeader);
    void showContextMenu(const QPoint& globalPos);
};

extern MadeOnUse<TBaseForm> BaseForm;

#pragma once

#include <QAbstractTableModel>

// The database grid's contents, read from BaseData when the view asks for a cell: only the rows
// on screen are ever converted. View row r - 1 shows record r; the header row is the view's
// header. The row count is the grid's own, set by the commands that add and delete records;
// rows past Count show nothing.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The number of record rows the view shows, the header row not counted.
    void setRecordRows(int rows);
    // The records changed: every visible cell is read again.
    void recordsChanged();

private:
    int rows_ = 1;
};

/*
 * Serves the database grid's two columns from BaseData and tracks the grid's row count on its own.
 * setRecordRows grows or shrinks that count, and recordsChanged makes the view read every cell
 * again.
 */
#include "windows/database/RecordTableModel.h"

#include "platform/NameText.h"
#include "store/BaseData.h"
#include "store/Calendar.h"

using namespace Qt::StringLiterals;

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Record 0 is never shown, so view row 0 reads record 1.
    const auto r = static_cast<size_t>(index.row()) + 1;
    // A row past Count or past the names shows an empty text. For example, the initial single row
    // with Count 0 shows nothing.
    if (index.row() >= BaseData.Count || r >= BaseData.Names.size())
        return QString();
    if (index.column() == 0)
        return shownNameText(BaseData.Names[r]);
    return QString::fromStdString(formatDateText(BaseData.Dates[r], BaseData.YearKnown[r] != 0));
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return section == 0 ? u"Имя"_s : u"Дата"_s;
}

void RecordTableModel::setRecordRows(int rows)
{
    // The count changes only between the begin and end notices, so the view learns of the added or
    // removed rows. An equal count does nothing.
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

void RecordTableModel::recordsChanged()
{
    // With no rows there is no cell range to name, so nothing is emitted.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, 1), {Qt::DisplayRole});
}

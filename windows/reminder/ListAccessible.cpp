/*
 * Exposes the painted reminder list and the picture controls to screen readers through a Qt
 * accessibility factory that picks an interface by a widget's class name. The list becomes a
 * read-only table. Its cells are made when first asked for, cached by position and registered with
 * Qt, and they read their texts from the main form's drawnRows on every call, so they describe
 * whatever page is now drawn. listPageChanged sends a model reset, which Qt hands to the table's
 * modelChange so the cached cells are dropped, then a description change and a focus move to the
 * first cell. Every event passes through the replaceable sendAccessibilityEvent pointer.
 */
#include "windows/reminder/ListAccessible.h"

#include "engine/RowMetrics.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainUnit.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The four column names give four columns, and every child index below is row * ColumnCount +
// column.
constexpr int ColumnCount = static_cast<int>(std::size(ListColumnNames));

// The list's top-level window is cast to the main form; a null list or any other window gives
// null.
TMainForm* formOf(const QWidget* list)
{
    return list ? qobject_cast<TMainForm*>(list->window()) : nullptr;
}

// Without a form the list counts as empty, so every cell is invalid and the table has no children.
std::vector<TMainForm::DrawnRow> rowsOf(const QWidget* list)
{
    const TMainForm* form = formOf(list);
    return form ? form->drawnRows() : std::vector<TMainForm::DrawnRow>{};
}

// Columns 0 to 3 give the name, date, age and time left; any other column falls through to the
// time-left text.
QString cellText(const TMainForm::DrawnRow& row, int column)
{
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.date;
    case 2:
        return row.age;
    default:
        return row.left;
    }
}

// One text of a drawn row. The cell holds only its place: its text is read from the page as it
// now stands, so a cell never speaks a row that has scrolled away.
class ListCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // row and column are positions on the page, counted from the top row shown, not entry numbers.
    ListCell(QWidget* list, int row, int column) : list_(list), row_(row), column_(column) {}

    bool isValid() const override
    {
        // A cell stays valid only while the page still has at least row + 1 rows; list_ is a
        // QPointer, so it turns null once the widget is deleted.
        return list_ && row_ < static_cast<int>(rowsOf(list_).size());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text t) const override
    {
        const std::vector<TMainForm::DrawnRow> rows = rowsOf(list_);
        if (row_ >= static_cast<int>(rows.size()))
            return {};
        const TMainForm::DrawnRow& row = rows[static_cast<size_t>(row_)];
        if (t == QAccessible::Name)
            return cellText(row, column_);
        // The first cell of a row says the whole sentence the mouse shows over it.
        if (t == QAccessible::Description && column_ == 0)
            return formOf(list_)->entryHint(row.entry);
        return {};
    }

    QRect rect() const override
    {
        const TMainForm* form = formOf(list_);
        if (!form)
            return {};
        // Column edges from left to right, with the widget's width closing the last column, so
        // column c spans columnX[c] to columnX[c + 1].
        const int columnX[] = {NameX, form->DateX, form->AgeX, form->LeftX, list_->width()};
        // Example: with RowHeight 20, row 2 of column 1 starts at y 40 and runs from DateX to
        // AgeX, in list coordinates that are then mapped to the screen.
        const QRect local(columnX[column_], row_ * form->RowHeight, columnX[column_ + 1] - columnX[column_], form->RowHeight);
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        // The top row is the current one: the window's scrolling keys move it.
        s.selected = row_ == 0;
        // Only name cells take focus, and only the top row's name cell holds it, and only while
        // its window is active; listPageChanged moves focus to that cell.
        s.focusable = column_ == 0;
        s.focused = row_ == 0 && column_ == 0 && list_ && list_->window()->isActiveWindow();
        s.readOnly = true;
        if (!list_ || !list_->isVisible())
            s.invisible = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the table-cell interface is offered; every other type gets null.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return row_ == 0; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<QWidget> list_;
    int row_;
    int column_;
};

// The painted list as a table of the rows on the page: name, date, age and time left, the texts
// drawn. The current row is the top one.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListAccessible(QWidget* list) : QAccessibleWidget(list, QAccessible::Table) {}
    // The cells are registered with Qt apart from this object, so they are deleted here, together
    // with it.
    ~ListAccessible() override { dropCells(); }

    // Counted afresh on each call from the rows now drawn.
    int rowCount() const override { return static_cast<int>(rowsOf(widget()).size()); }
    int columnCount() const override { return ColumnCount; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromUtf16(ListName);
        if (t == QAccessible::Description) {
            // The current row's sentence; with nothing listed, the window's own hint (the start hint).
            if (QAccessibleInterface* first = cellAt(0, 0))
                return first->text(QAccessible::Description);
            const TMainForm* form = formOf(widget());
            return form ? form->Hint : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    int childCount() const override { return rowCount() * ColumnCount; }
    // Example: with four columns, index 9 is row 2, column 1; an index past the last row gets null
    // from cellAt.
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 ? cellAt(index / ColumnCount, index % ColumnCount) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The role and parent are checked before the cast, so only this table's own cells are
        // given an index.
        if (!child || child->role() != QAccessible::Cell || child->parent() != this)
            return -1;
        auto* cell = static_cast<const ListCell*>(child);
        return cell->rowIndex() * ColumnCount + cell->columnIndex();
    }
    // Each cell is tested in turn, which creates and caches every cell of the page; x and y are
    // screen coordinates, as rect() returns.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface* cell = child(i); cell && cell->rect().contains(x, y))
                return cell;
        }
        return nullptr;
    }
    // The top row's name cell, or null when the page is empty.
    QAccessibleInterface* focusChild() const override { return cellAt(0, 0); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Rows past the current page are refused, so no cell is made for a row that is not drawn.
        if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount())
            return nullptr;
        // The same numbering as child(), so a cell's key is its child index.
        const int key = row * ColumnCount + column;
        // A cached id is turned back into its interface, so a given row and column give the same
        // object until dropCells runs.
        if (const auto found = cells_.constFind(key); found != cells_.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* cell = new ListCell(widget(), row, column);
        // Qt keeps the registered cell and the hash keeps only its id, which dropCells uses to
        // delete it.
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // The top row counts as selected, so all four of its cells are selected cells.
    int selectedCellCount() const override { return rowCount() > 0 ? ColumnCount : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int c = 0; rowCount() > 0 && c < ColumnCount; ++c)
            cells << cellAt(0, c);
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return column >= 0 && column < ColumnCount ? QString::fromUtf16(ListColumnNames[column]) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return rowCount() > 0 ? 1 : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return rowCount() > 0 ? QList<int>{0} : QList<int>{}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row == 0 && rowCount() > 0; }
    // The current row follows the page: it is chosen by scrolling, not by selecting.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Every cached cell is deleted, and new cells are made on demand from the new page's rows.
    void modelChange(QAccessibleTableModelChangeEvent*) override { dropCells(); }

private:
    void dropCells() const
    {
        // Called from the const cellAt path's owner and from the destructor, so it clears the
        // mutable hash.
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Child index to the id of the registered cell made for it.
    mutable QHash<int, QAccessible::Id> cells_;
};

// A picture that acts on a press (an arrow, a round button of the side panel): a button whose
// press action does what a mouse press does.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(TControl* control) : QAccessibleWidget(control, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    // Only the press action runs, and only on an enabled control that has a press handler; the
    // handler gets a null point because no mouse position exists.
    void doAction(const QString& name) override
    {
        auto* control = static_cast<TControl*>(widget());
        if (name == pressAction() && control->isEnabled() && control->onPress)
            control->onPress(QPoint());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// key is the class name Qt asks about; non-widgets and unlisted classes are left to Qt's own
// interfaces.
QAccessibleInterface* accessibleFactory(const QString& key, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (key == "TPaintBox"_L1)
        return new ListAccessible(widget);
    if (key == "TPictureBox"_L1)
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (key == "TImage"_L1 || key == "TShape"_L1)
        return new PictureButtonAccessible(static_cast<TControl*>(widget));
    // A plain widget window is a mere client area to Qt: the program's dialogs are dialogs, the
    // delete question an alert, and the reminder window a window. Only the program's own windows made straight from QWidget: Qt's dialogs and message boxes
    // keep the interfaces Qt gives them.
    if (widget->isWindow() && key == QLatin1StringView(widget->metaObject()->className())
        && widget->metaObject()->superClass() == &QWidget::staticMetaObject) {
        // Tested before the window type, so the confirm form is an alert whatever its window
        // flags.
        if (qobject_cast<TConfirmForm*>(widget))
            return new QAccessibleWidget(widget, QAccessible::AlertMessage);
        if (widget->windowType() == Qt::Dialog)
            return new QAccessibleWidget(widget, QAccessible::Dialog);
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

// Defaults to Qt's own delivery; replacing the pointer redirects every event sent below.
void (*sendAccessibilityEvent)(QAccessibleEvent* event) = QAccessible::updateAccessibility;

void installAccessibility()
{
    // The flag makes repeated calls install the factory only once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(accessibleFactory);
}

void listPageChanged(QWidget* list)
{
    // The reset comes first so readers drop the old cells before they hear the new description and
    // focus.
    QAccessibleTableModelChangeEvent reset(list, QAccessibleTableModelChangeEvent::ModelReset);
    sendAccessibilityEvent(&reset);
    QAccessibleEvent description(list, QAccessible::DescriptionChanged);
    sendAccessibilityEvent(&description);
    // With no rows there is no cell to focus, so only the reset and description are sent.
    if (rowsOf(list).empty())
        return;
    // The current row's first cell takes the focus, so its name and sentence are read out.
    QAccessibleEvent focus(list, QAccessible::Focus);
    // Child 0 is the top row's name cell, row 0 and column 0.
    focus.setChild(0);
    sendAccessibilityEvent(&focus);
}

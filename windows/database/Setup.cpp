/*
 * Builds the database window: a grid over a model that reads the shared records, a menu bar whose
 * actions carry the commands, and a context menu that shares the edit actions. The commands count
 * grid rows with the header as row 0, so record r sits at model row r - 1, and rowCount,
 * setRowCount, selectRow and currentRow convert between the two. Add, change and delete disable
 * this window while their dialog is open, and closeEvent refuses to close it meanwhile. Closing
 * hands control back to the reminder window, which rebuilds its list. Mouse presses on the grid
 * and its header pass through eventFilter to the press and double-click handlers, which share the
 * HeaderPressed flag.
 */
#include "windows/database/Setup.h"

#include "platform/Design.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "platform/HelpViewer.h"
#include "platform/OpenDialog.h"
#include "store/BaseData.h"
#include "store/RecordStore.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/Add.h"
#include "windows/database/AddressBook.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/ContactsExchange.h"
#include "windows/database/DatabaseDesign.h"
#include "windows/database/RecordTableModel.h"
#include "windows/database/SearchUnit.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DatabaseDesign;

MadeOnUse<TBaseForm> BaseForm;

namespace {

// Whole rows are selected, so moving along a row must not scroll the name column out of view:
// the grid only ever scrolls up and down.
class RecordGrid : public QTableView {
public:
    using QTableView::QTableView;

    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        // Only the row of the index is used. Scrolling to column 0 of that row keeps the view at
        // its left edge, whatever column was asked for.
        QTableView::scrollTo(model()->index(index.row(), 0), hint);
    }

    // No search by typed letters: a letter must not move the row that Del and Enter act on.
    void keyboardSearch(const QString&) override {}
};
}

TBaseForm::TBaseForm(QWidget* parent)
    : QMainWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                              | Qt::MSWindowsFixedSizeDialogHint)
{
    BaseForm = this;
    setObjectName(u"BaseForm"_s);
    keepToTitleBarButtons(this);
    setWindowTitle(u"База данных"_s);
    setFont(Design::dialogFont());

    buildGrid();
    buildMenus();
    // The fixed size is taken after adjustSize, so it is the size that the fixed-size grid and the
    // menu bar need.
    adjustSize();
    setFixedSize(size());
    centreOnScreen(this);

    // The records were read at start, before this window was made; the grid shows them all.
    setRowCount(BaseData.Count + 1);
}

void TBaseForm::buildGrid()
{
    StringGrid1 = new RecordGrid(this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    // The model is parented to the grid, so it is deleted with it.
    GridModel = new RecordTableModel(StringGrid1);
    StringGrid1->setModel(GridModel);
    StringGrid1->setFixedSize(GridWidth, GridHeight);
    StringGrid1->setFont(Design::dialogFont(true));
    // Read-only, with one whole row selected at a time.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->setWordWrap(false);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setCornerButtonEnabled(false);

    QPalette colours = StringGrid1->palette();
    colours.setColor(QPalette::Base, Design::Cream);
    // The selected row keeps its highlight while a dialog of this window has the focus.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    StringGrid1->setPalette(colours);

    // The row header is hidden and every row has the same fixed height.
    QHeaderView* rows = StringGrid1->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(GridRowHeight);
    rows->setDefaultSectionSize(GridRowHeight);

    QHeaderView* header = StringGrid1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(GridRowHeight + 1);
    header->setFont(StringGrid1->font());
    StringGrid1->setColumnWidth(0, NameColumnWidth);
    StringGrid1->setColumnWidth(1, DateColumnWidth);

    // The grid widget itself is filtered as well as the two viewports, so a context menu event
    // sent to it also opens the popup.
    StringGrid1->viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
    StringGrid1->installEventFilter(this);

    setCentralWidget(StringGrid1);
    // Record 1 starts current and focused, so the keyboard commands act on it at once.
    StringGrid1->setCurrentIndex(GridModel->index(0, 0));
    StringGrid1->setFocus();
}

void TBaseForm::buildMenus()
{
    // Adds one action to a menu, stores it in the given member, names it after that member and
    // connects it to its handler. The action keeps every shortcut passed, and the first one is the
    // shortcut the menu shows.
    const auto item = [this](QMenu* menu, QAction*& action, const char* name, const QString& text,
                             QList<QKeySequence> keys, void (TBaseForm::*handler)()) {
        action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, handler);
    };

    QMenu* file = menuBar()->addMenu(u"Файл"_s);
    file->setObjectName(u"MenuFile"_s);
    item(file, N8, "N8", u"Настройки"_s, {Qt::Key_F1}, &TBaseForm::N8Click);
    item(file, N12, "N12", u"Поиск"_s, {Qt::Key_F2}, &TBaseForm::N12Click);
    item(file, N9, "N9", u"Конвертировать старую базу данных"_s, {Qt::Key_F3}, &TBaseForm::N9Click);
    // The contacts and calendar items stand with the other file commands; "Закрыть" stays last.
    new ContactsExchange(this, file);
    addAddressBookItems(this, file);
    file->addSeparator();
    item(file, Esc1, "Esc1", u"Закрыть"_s, {Qt::Key_Escape}, &TBaseForm::Esc1Click);

    QMenu* edit = menuBar()->addMenu(u"Правка"_s);
    edit->setObjectName(u"MenuEdit"_s);
    item(edit, N1, "N1", u"Добавить"_s, {Qt::Key_Insert}, &TBaseForm::N1Click);
    item(edit, N3, "N3", u"Удалить"_s, {Qt::Key_Delete}, &TBaseForm::N3Click);
    // The keypad's Enter is shown; the main Return key does the same.
    item(edit, N2, "N2", u"Изменить"_s, {Qt::Key_Enter, Qt::Key_Return}, &TBaseForm::N2Click);

    QMenu* order = menuBar()->addMenu(u"Упорядочить"_s);
    order->setObjectName(u"MenuOrder"_s);
    item(order, N6, "N6", u"По имени"_s, {Qt::Key_F5}, &TBaseForm::N6Click);
    item(order, N7, "N7", u"По дате"_s, {Qt::Key_F6}, &TBaseForm::N7Click);

    QMenu* help = menuBar()->addMenu(u"Справка"_s);
    help->setObjectName(u"MenuHelp"_s);
    item(help, N17, "N17", u"Содержание"_s, {}, &TBaseForm::N17Click);
    item(help, N5, "N5", u"О программе"_s, {}, &TBaseForm::N5Click);

    // The grid's context menu holds the very actions of "Правка", so a shortcut runs its
    // command once whichever menu shows it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->addAction(N1);
    PopupMenu1->addAction(N3);
    PopupMenu1->addAction(N2);
}

void TBaseForm::CellsWrite()
{
    // The model reads the records when cells are drawn, so telling it the records changed is all
    // that is needed to redraw them.
    GridModel->recordsChanged();
}

int TBaseForm::rowCount() const
{
    // The model holds no header row, so one is added back: a model of 5 rows gives 5 + 1 = 6.
    return GridModel->rowCount() + 1;
}

void TBaseForm::setRowCount(int rows)
{
    // Takes the count with the header row and keeps at least one record row. Rows 0, 1 or 2 give
    // max(rows, 2) - 1 = 1 model row, and rows 6 give 5.
    GridModel->setRecordRows(std::max(rows, 2) - 1);
}

void TBaseForm::selectRow(int r)
{
    // r is clamped to 1 through the number of model rows, then shifted to the model's zero-based
    // row. With 5 model rows, r = 9 selects model row 4 (record 5), and r = 0 selects model row 0
    // (record 1).
    const QModelIndex cell = GridModel->index(std::clamp(r, 1, GridModel->rowCount()) - 1, 0);
    StringGrid1->setCurrentIndex(cell);
    StringGrid1->scrollTo(cell);
}

int TBaseForm::currentRow() const
{
    const int row = StringGrid1->currentIndex().row();
    // With no current index the row is -1, and record 1 is reported. Otherwise model row 3 is
    // record 4.
    return row < 0 ? 1 : row + 1;
}

void TBaseForm::N1Click()
{
    // The editor opens empty for a new record, with the box that N2 ticks for records whose
    // YearKnown is 0 left unticked.
    TAddForm* editor = TAddForm::makeNew();
    editor->Edit1->clear();
    setEnabled(false);
    editor->CheckBox1->setChecked(false);
    editor->show();
    editor->setWindowTitle(QString::fromUtf16(AddCaption));
}

void TBaseForm::N2Click()
{
    // An empty database has nothing to change or delete.
    if (BaseData.Count == 0)
        return;
    TAddForm* editor = TAddForm::makeNew();
    const int r = currentRow();
    // The name comes from the grid cell of record r, at model row r - 1, while YearKnown and Dates
    // are indexed by r itself.
    editor->Edit1->setText(GridModel->index(r - 1, 0).data().toString());
    editor->CheckBox1->setChecked(BaseData.YearKnown[r] == 0);
    editor->setPickerDate(BaseData.Dates[r]);
    setEnabled(false);
    editor->show();
    editor->setWindowTitle(QString::fromUtf16(ChangeCaption));
}

void TBaseForm::N3Click()
{
    if (BaseData.Count == 0)
        return;
    // Disabled while the confirmation dialog is open, just as while the editor is open.
    setEnabled(false);
    ConfirmForm->show();
    ConfirmForm->activateWindow();
}

void TBaseForm::N5Click()
{
    AboutForm->show();
    AboutForm->activateWindow();
    hide();
}

void TBaseForm::N6Click()
{
    // Sorting reorders the records in place. The row count stays the same, so the grid only has to
    // redraw.
    sortByName(BaseData);
    CellsWrite();
}

void TBaseForm::N7Click()
{
    sortByDate(BaseData);
    CellsWrite();
}

void TBaseForm::N8Click()
{
    SettingsForm->openFromMenu();
}

void TBaseForm::N12Click()
{
    // From the reminder window, the reminder window is disabled while the search dialog is open.
    // Otherwise this window is hidden.
    if (FromReminder)
        MainForm->setEnabled(false);
    else
        hide();
    SearchForm->show();
    SearchForm->activateWindow();
}

void TBaseForm::N9Click()
{
    // Made and connected only once. Connecting again on each open would run the import once more
    // for every chosen file.
    if (!OpenDialog1) {
        OpenDialog1 = new OpenDialog(this, u"Открыть старую базу данных для конвертации в новую"_s, QDir::currentPath(),
                                      u"База данных Kalvena v1 (Kalvena.dat)"_s);
        OpenDialog1->setObjectName(u"OpenDialog1"_s);
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        // The name typed need not exist: the import itself says when it cannot be read.
        OpenDialog1->setFileMode(QFileDialog::AnyFile);
        // No other window takes input while it is open.
        OpenDialog1->setWindowModality(Qt::ApplicationModal);
        connect(OpenDialog1, &QFileDialog::fileSelected, this, &TBaseForm::OpenDialog1CanClose);
    }
    OpenDialog1->show();
    OpenDialog1->activateWindow();
}

void TBaseForm::OpenDialog1CanClose(const QString& fileName)
{
    // The import appends to BaseData. If it fails, only its message is shown and nothing is
    // redrawn.
    const Result imported = OldBaseImport(fileName.toStdString(), BaseData);
    if (!imported) {
        showErrorBox(QString::fromStdString(imported.message));
        return;
    }
    showAppendedRecords();
}

void TBaseForm::showAppendedRecords()
{
    // Records imported with F3 from the reminder window are kept even if the database window never opens.
    markForSaving();
    // The reminder window is updated from the enlarged records before the grid.
    MainForm->FontCount();
    MainForm->BirthArrayPrepare();
    MainForm->redrawList();
    // With 12 records the grid gets setRowCount(13), which is 12 model rows. With no records the
    // row count is left as it was.
    if (BaseData.Count > 0)
        setRowCount(BaseData.Count + 1);
    CellsWrite();
}

void TBaseForm::N17Click()
{
    showHelp();
}

void TBaseForm::Esc1Click()
{
    close();
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
    // A disabled window takes no input, its close box included: one of its dialogs is open.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // Closing only hides this window. The reminder window is re-enabled, its TopRow is reset to 1
    // and its list is rebuilt, since records may have been added, changed, deleted or sorted here.
    event->accept();
    hide();
    MainForm->setEnabled(true);
    MainForm->TopRow = 1;
    MainForm->BirthArrayPrepare();
    MainForm->redrawList();
}

void TBaseForm::StringGrid1MouseDown(Qt::MouseButton button, int row, bool onHeader)
{
    // An empty grid ignores presses. A press on the header sets HeaderPressed and a press anywhere
    // else clears it.
    if (BaseData.Count == 0)
        return;
    HeaderPressed = onHeader ? 1 : 0;
    if (button != Qt::RightButton)
        return;
    // The right button first selects a row: record 1 for the header, the row under the mouse, or
    // the last record below the last row, where row is 0. Then it clears the flag.
    selectRow(onHeader ? 1 : row > 0 ? row : BaseData.Count);
    HeaderPressed = 0;
}

void TBaseForm::StringGrid1DblClick(bool onHeader)
{
    // A double click whose first press was on the header only clears the flag. Any other double
    // click opens the editor for the current row.
    if (HeaderPressed == 1)
        HeaderPressed = 0;
    else
        N2Click();
    // The second press of the pair arrives as this double click: it leaves the flag as a
    // press at the same place would.
    StringGrid1MouseDown(Qt::LeftButton, 0, onHeader);
}

void TBaseForm::showContextMenu(const QPoint& globalPos)
{
    PopupMenu1->popup(globalPos);
}

bool TBaseForm::eventFilter(QObject* watched, QEvent* event)
{
    // A context menu from the grid, its viewport or the header's viewport opens the shared popup
    // at the screen position of the event, and the event is consumed.
    if (event->type() == QEvent::ContextMenu
        && (watched == StringGrid1 || watched == StringGrid1->viewport()
            || watched == StringGrid1->horizontalHeader()->viewport())) {
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    const bool onHeader = watched == StringGrid1->horizontalHeader()->viewport();
    if (watched != StringGrid1->viewport() && !onHeader)
        return QMainWindow::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        // rowAt takes a viewport y and gives a model row, or -1 below the last row. Adding 1 makes
        // it a record number, so 0 means the header or the empty space below the rows.
        const int row = onHeader ? 0 : StringGrid1->rowAt(press->position().toPoint().y()) + 1;
        StringGrid1MouseDown(press->button(), row, onHeader);
        // The grid selects under the left button only; the right button's row is chosen above.
        return press->button() != Qt::LeftButton;
    }
    case QEvent::MouseButtonDblClick:
        // Only a left double click is handled here; any other goes on to the grid.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        StringGrid1DblClick(onHeader);
        return true;
    default:
        return false;
    }
}

#include "windows/database/SearchUnit.h"

#include "platform/Design.h"
#include "platform/Desktop.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/RecordSearch.h"
#include "windows/database/DatabaseDesign.h"
#include "windows/database/PickerDate.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

using namespace Qt::StringLiterals;

MadeOnUse<TSearchForm> SearchForm;

namespace {
constexpr int ListLineHeight = 13;

class FixedLineHeight : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ListLineHeight};
    }
};

// A list that, entered with no match chosen, has no current row either: the first Down or Up
// then chooses the first match instead of stepping over it.
class ResultList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QListWidget::focusInEvent(event);
        if (selectedItems().isEmpty())
            selectionModel()->clearCurrentIndex();
    }
};

// Names a control after its designed name and puts it at its designed place.
template <typename Control>
Control* placed(Control* control, const char* name, QRect place)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

// A bevelled panel: the lowered outer and raised inner edge of a groove.
QFrame* makePanel(QWidget* parent, const char* name, QRect place)
{
    auto* panel = placed(new QFrame(parent), name, place);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    return panel;
}

// A check box at its designed place, widened within its panel when the substitute font needs it.
QCheckBox* makeCheckBox(QWidget* panel, const char* name, const QString& text, QRect place)
{
    auto* box = new QCheckBox(text, panel);
    const int room = panel->width() - place.x() - 2;
    place.setWidth(std::clamp(box->sizeHint().width(), place.width(), std::max(room, place.width())));
    return placed(box, name, place);
}

PickerDate* makePicker(QWidget* panel, const char* name, QRect place)
{
    auto* picker = placed(new PickerDate(SearchDesignedDate, panel), name, place);
    picker->setEnabled(false);
    return picker;
}
}

TSearchForm::TSearchForm(QWidget* parent)
    : QWidget(parent, FixedDialogFlags)
{
    SearchForm = this;
    setObjectName(u"SearchForm"_s);
    keepToTitleBarButtons(this);
    setWindowTitle(u"Поиск"_s);
    setFont(Design::dialogFont());
    setFixedSize(DatabaseDesign::SearchSize);

    Panel1 = makePanel(this, "Panel1", {8, 8, 153, 68});
    CheckBox1 = makeCheckBox(Panel1, "CheckBox1", u"Имя содержит"_s, {8, 8, 97, 17});
    CheckBox1->setChecked(true);
    Edit1 = placed(new QLineEdit(Panel1), "Edit1", {8, 36, 135, 21});

    Panel2 = makePanel(this, "Panel2", {168, 8, 217, 68});
    CheckBox2 = makeCheckBox(Panel2, "CheckBox2", u"Дата между"_s, {8, 8, 89, 17});
    CheckBox3 = makeCheckBox(Panel2, "CheckBox3", u"Учитывать год"_s, {109, 8, 97, 17});
    CheckBox3->setEnabled(false);
    DateTimePicker1 = makePicker(Panel2, "DateTimePicker1", {8, 36, 89, 21});
    Label1 = placed(new QLabel(u"и"_s, Panel2), "Label1", {104, 40, 8, 13});
    DateTimePicker2 = makePicker(Panel2, "DateTimePicker2", {120, 36, 89, 21});

    Button2 = placed(new QPushButton(u"Искать"_s, this), "Button2", {392, 50, 75, 25});
    Button2->setDefault(true);

    ListBox1 = placed(new ResultList(this), "ListBox1", {8, 82, 377, 127});
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setItemDelegate(new FixedLineHeight(ListBox1));

    Button3 = placed(new QPushButton(u"Перейти"_s, this), "Button3", {392, 82, 75, 25});
    Button1 = placed(new QPushButton(u"OK"_s, this), "Button1", {392, 184, 75, 25});

    // The fields have no labels of their own: screen readers name them by the check boxes that
    // switch them on.
    Edit1->setAccessibleName(CheckBox1->text());
    DateTimePicker1->setAccessibleName(u"%1 (первая дата)"_s.arg(CheckBox2->text()));
    DateTimePicker2->setAccessibleName(u"%1 (вторая дата)"_s.arg(CheckBox2->text()));
    ListBox1->setAccessibleName(u"Найденные записи"_s);

    setTabOrder(Edit1, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    setTabOrder(CheckBox3, DateTimePicker1);
    setTabOrder(DateTimePicker1, DateTimePicker2);
    setTabOrder(DateTimePicker2, Button2);
    setTabOrder(Button2, ListBox1);
    setTabOrder(ListBox1, Button3);
    setTabOrder(Button3, Button1);
    Edit1->setFocus();

    connect(CheckBox1, &QCheckBox::toggled, this, &TSearchForm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TSearchForm::CheckBox2Click);
    connect(Button1, &QPushButton::clicked, this, &TSearchForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSearchForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSearchForm::Button3Click);

    for (QWidget* control : std::initializer_list<QWidget*>{Edit1, CheckBox1, CheckBox2, CheckBox3, DateTimePicker1,
                                                            DateTimePicker2, Button1, Button2, Button3, ListBox1,
                                                            ListBox1->viewport()})
        control->installEventFilter(this);

    centreOnScreen(this);
}

void TSearchForm::CheckBox1Click()
{
    Edit1->setEnabled(CheckBox1->isChecked());
}

void TSearchForm::CheckBox2Click()
{
    const bool on = CheckBox2->isChecked();
    DateTimePicker1->setEnabled(on);
    DateTimePicker2->setEnabled(on);
    CheckBox3->setEnabled(on);
}

void TSearchForm::CheckBox1Enter()
{
    Button3->setDefault(false);
    Button2->setDefault(true);
}

void TSearchForm::ListBox1Enter()
{
    Button2->setDefault(false);
    Button3->setDefault(true);
}

void TSearchForm::Button1Click()
{
    close();
}

void TSearchForm::emptyResults()
{
    ListBox1->clear();
    FoundRows.clear();
}

bool TSearchForm::showsCurrentRecords() const
{
    return searchedChanges_ == BaseData.RecordChanges;
}

void TSearchForm::Button2Click()
{
    emptyResults();
    searchedChanges_ = BaseData.RecordChanges;
    const SearchCriteria criteria{
        .byName = CheckBox1->isChecked(),
        .namePart = Edit1->text().toStdString(),
        .byDate = CheckBox2->isChecked(),
        .yearCounts = CheckBox3->isChecked(),
        .from = DateTimePicker1->value(),
        .to = DateTimePicker2->value(),
    };
    QStringList lines;
    for (const int i : findRecords(BaseData, criteria)) {
        const bool yearKnown = BaseData.YearKnown[i] != 0;
        lines << QString::fromStdString(cp1251ToUtf8(BaseData.Names[i]) + ' '
                                        + formatDateText(BaseData.Dates[i], yearKnown));
        FoundRows.push_back(i);
    }
    ListBox1->addItems(lines);
    // Laid out now rather than one turn of the event loop later, so that the list never shows
    // without its scroll bar; and a new list starts at its first match, whatever the old one
    // was scrolled to.
    ListBox1->doItemsLayout();
    ListBox1->scrollToTop();
}

void TSearchForm::Button3Click()
{
    if (FromReminder)
        return;
    // No match chosen (an empty list, or none picked yet): the dialog stays open for a choice.
    const QListWidgetItem* chosen = ListBox1->currentItem();
    const int k = ListBox1->currentRow();
    if (!chosen || !chosen->isSelected() || k < 0 || static_cast<size_t>(k) >= FoundRows.size())
        return;
    // Records changed since the search: the line may name someone else's row now.
    if (!showsCurrentRecords()) {
        emptyResults();
        return;
    }
    BaseForm->selectRow(FoundRows[static_cast<size_t>(k)]);
    close();
}

void TSearchForm::showEvent(QShowEvent* event)
{
    // The list is kept for the next opening only while its rows still name the records it lists;
    // after the records were added to, changed, deleted or ordered it comes back empty, with the
    // criteria kept for a new search.
    if (!showsCurrentRecords())
        emptyResults();
    QWidget::showEvent(event);
}

void TSearchForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!FromReminder) {
        BaseForm->show();
        BaseForm->activateWindow();
        return;
    }
    FromReminder = 0;
    MainForm->setEnabled(true);
    Button3->setEnabled(true);
    MainForm->activateWindow();
}

bool TSearchForm::isCriterion(const QObject* control) const
{
    return control == CheckBox1 || control == Edit1 || control == CheckBox2 || control == CheckBox3
           || control == DateTimePicker1 || control == DateTimePicker2;
}

bool TSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (isCriterion(watched))
            CheckBox1Enter();
        else if (watched == ListBox1)
            ListBox1Enter();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            Button1Click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A focused button answers Enter itself; anywhere else the default button does.
            auto* button = qobject_cast<QPushButton*>(watched);
            if (!button)
                button = Button3->isDefault() ? Button3 : Button2;
            if (button->isEnabled())
                button->click();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == ListBox1->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Button3Click();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

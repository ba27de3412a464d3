#include "windows/database/Add.h"

#include "platform/Design.h"
#include "platform/Desktop.h"
#include "platform/DialogKeys.h"
#include "platform/ErrorBox.h"
#include "platform/NameText.h"
#include "platform/SingleLine.h"
#include "store/BaseData.h"
#include "store/Cp1251.h"
#include "store/RecordName.h"
#include "store/RecordStore.h"
#include "windows/database/DatabaseDesign.h"
#include "windows/database/PickerDate.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;

MadeOnUse<TAddForm> AddForm;

TAddForm::TAddForm(QWidget* parent)
    : QWidget(parent, FixedDialogFlags)
{
    AddForm = this;
    setObjectName(u"AddForm"_s);
    keepToTitleBarButtons(this);
    setFont(Design::dialogFont());
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));

    Label1 = new QLabel(u"Имя"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setFont(Design::dialogHeadingFont());
    Label1->setGeometry(8, 7, 120, 16);

    Label2 = new QLabel(u"Дата"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setFont(Design::dialogHeadingFont());
    Label2->setGeometry(136, 7, 120, 16);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setGeometry(8, 23, 121, 21);
    takeOneLine(Edit1);

    DateTimePicker1 = new PickerDate(EditorDesignedDate, this);
    DateTimePicker1->setObjectName(u"DateTimePicker1"_s);
    DateTimePicker1->setGeometry(136, 23, 121, 21);

    CheckBox1 = new QCheckBox(u"Год рождения неизвестен"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    // The designed width suits the designed font; a wider substitute font widens the editor
    // rather than cutting the caption short.
    const int checkWidth = std::max(156, CheckBox1->sizeHint().width());
    CheckBox1->setGeometry(264, 24, checkWidth, 17);
    setFixedSize(std::max(DatabaseDesign::EditorSize.width(), 264 + checkWidth + 3), DatabaseDesign::EditorSize.height());

    Button1 = new QPushButton(u"OK"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setFont(Design::dialogFont(true));
    Button1->setGeometry(8, 50, 121, 20);
    Button1->setAutoDefault(true);
    Button1->setDefault(true);

    Button2 = new QPushButton(u"Отмена Esc"_s, this);
    Button2->setObjectName(u"Button2"_s);
    Button2->setGeometry(136, 50, 121, 20);
    Button2->setAutoDefault(true);

    // Screen readers name each field by the caption above it.
    Label1->setBuddy(Edit1);
    Label2->setBuddy(DateTimePicker1);

    setTabOrder(Edit1, DateTimePicker1);
    setTabOrder(DateTimePicker1, CheckBox1);
    setTabOrder(CheckBox1, Button1);
    setTabOrder(Button1, Button2);
    Edit1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TAddForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);

    // One key handler for every control, the picker's inner text field included: Esc cancels
    // from anywhere, Enter confirms unless a button has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    centreOnScreen(this);
}

TAddForm* TAddForm::makeNew()
{
    AddForm.destroy();
    return AddForm.get();
}

double TAddForm::pickerValue() const
{
    return DateTimePicker1->value();
}

void TAddForm::setPickerDate(double serial)
{
    DateTimePicker1->setDay(serial);
}

void TAddForm::Button1Click()
{
    const QString name = Edit1->text();
    if (name.isEmpty()) {
        standardBeep();
        return;
    }
    const bool adding = windowTitle() == QStringView(AddCaption);
    // The change command puts in the name as the grid shows it, which is only the beginning of a
    // very long name: a field left as it came keeps the whole stored name.
    const int row = BaseForm->currentRow();
    std::optional<std::string> storedName;
    if (!adding && row <= BaseData.Count && name == shownNameText(BaseData.Names[row]))
        storedName = BaseData.Names[row];
    else
        storedName = utf8ToCp1251(name.toStdString());
    if (!storedName) {
        showErrorBox(u"Имя «%1» содержит символы, которые нельзя сохранить в базе данных (кодировка Windows-1251)"_s
                         .arg(shownText(name)));
        return;
    }
    // The field holds one line; a pasted control byte 26 would still end the file early.
    blankOutLineBreaks(*storedName);

    const bool yearKnown = !CheckBox1->isChecked();
    if (adding) {
        const int added = appendRecord(BaseData, *storedName, pickerValue(), yearKnown);
        BaseForm->setRowCount(added + 1);
        BaseForm->selectRow(added);
    } else {
        replaceRecord(BaseData, row, *storedName, pickerValue(), yearKnown);
    }
    BaseForm->CellsWrite();
    close();
}

void TAddForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    BaseForm->setEnabled(true);
    BaseForm->activateWindow();
    MainForm->FontCount();
    MainForm->redrawList();
}

bool TAddForm::eventFilter(QObject* watched, QEvent* event)
{
    return handleDialogKey(this, Button1, watched, event) || QWidget::eventFilter(watched, event);
}

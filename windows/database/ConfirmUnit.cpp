/*
 * Builds the delete confirmation once and stores it in ConfirmForm, widening the window when the
 * question needs more room and shifting both buttons by half the extra width so they stay centred.
 * "Да" removes the record at the grid's current row and redraws the grid. Every way of closing the
 * window enables the database window again and activates it.
 */
#include "windows/database/ConfirmUnit.h"

#include "platform/Design.h"
#include "platform/Desktop.h"
#include "store/BaseData.h"
#include "store/RecordStore.h"
#include "windows/database/DatabaseDesign.h"
#include "windows/database/Setup.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;

MadeOnUse<TConfirmForm> ConfirmForm;

TConfirmForm::TConfirmForm(QWidget* parent)
    : QWidget(parent, FixedDialogFlags)
{
    ConfirmForm = this;
    setObjectName(u"ConfirmForm"_s);
    keepToTitleBarButtons(this);
    setWindowTitle(Design::Caption.toString());
    setFont(Design::dialogFont());

    Label1 = new QLabel(u"Вы действительно хотите удалить эту запись?"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->move(50, 16);
    Label1->adjustSize();
    // Read out with the alert as soon as it opens.
    setAccessibleDescription(Label1->text());
    // The question stays on one line whatever the width of the substitute font.
    const int width = std::max(DatabaseDesign::ConfirmSize.width(), Label1->geometry().right() + 12);
    setFixedSize(width, DatabaseDesign::ConfirmSize.height());
    // The buttons move by half the added width. For example, a label ending at x=300 with a design
    // width of 250 gives width 312 and shift 31.
    const int shift = (width - DatabaseDesign::ConfirmSize.width()) / 2;

    Label2 = new QLabel(u"?"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setFont(designFont(u"Times New Roman"_s, 64, true, true));
    Label2->setGeometry(3, 0, 40, 72);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label2->setPalette(blue);

    Button1 = new QPushButton(u"Да"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setGeometry(68 + shift, 42, 75, 25);
    Button1->setAutoDefault(true);
    Button1->setDefault(true);

    Button2 = new QPushButton(u"Нет"_s, this);
    Button2->setObjectName(u"Button2"_s);
    Button2->setGeometry(156 + shift, 42, 75, 25);
    Button2->setAutoDefault(true);

    setTabOrder(Button1, Button2);
    Button1->setFocus();
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);

    connect(Button1, &QPushButton::clicked, this, &TConfirmForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);

    centreOnScreen(this);
}

void TConfirmForm::Button1Click()
{
    // The row is read before the removal, because the grid is resized afterwards.
    const int r = BaseForm->currentRow();
    removeRecord(BaseData, r);
    // With no record left the grid keeps its one empty row, which shows nothing.
    if (BaseData.Count > 0) {
        // The grid keeps one row more than there are records. The selection keeps the same row
        // index, capped at Count.
        BaseForm->setRowCount(BaseData.Count + 1);
        BaseForm->selectRow(std::min(r, BaseData.Count));
    }
    BaseForm->CellsWrite();
    close();
}

void TConfirmForm::closeEvent(QCloseEvent* event)
{
    // Reached from "Нет", Esc, the title bar and after "Да", so each path hands control back to
    // the database window.
    event->accept();
    BaseForm->setEnabled(true);
    BaseForm->activateWindow();
}

bool TConfirmForm::eventFilter(QObject* watched, QEvent* event)
{
    // Esc on either button works like "Нет". Returning true stops the button from handling the key
    // as well.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

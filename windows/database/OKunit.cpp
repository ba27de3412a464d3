/*
 * Builds the first-access prompt and answers its two buttons. The constructor measures the
 * question label first and derives the window width from it; the memo and the buttons then take
 * their places from that width. Either button closes the prompt, and closeEvent then shows and
 * activates the database window. "Да" also calls N9Click on that window once the prompt is closed.
 */
#include "windows/database/OKunit.h"

#include "platform/Design.h"
#include "platform/Desktop.h"
#include "windows/database/DatabaseDesign.h"
#include "windows/database/Setup.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>

using namespace Qt::StringLiterals;

MadeOnUse<TOKform> OKform;

namespace {
const QString MemoLines[] = {
    u"Добро пожаловать в базу данных программы \"Kalvena\". Если вы пользовались первой версией "_s,
    u"программы, то, вероятно, у вас осталась база данных "_s,
    u"дней рождений. Чтобы эти данные были доступны во "_s,
    u"второй версии программы, нужно выполнить "_s,
    u"конвертацию старой базы данных. Если вы захотите "_s,
    u"совершить преобразование позже, в процессе "_s,
    u"конвертации элементы из файла добавятся к "_s,
    u"существующим элементам."_s,
};
}

TOKform::TOKform(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    OKform = this;
    setObjectName(u"OKform"_s);
    keepToTitleBarButtons(this);
    setWindowTitle(u"Первый доступ к базе данных"_s);
    setFont(Design::dialogFont());

    Label1 = new QLabel(u"Конвертировать старую базу данных сейчас?"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setFont(Design::dialogFont(true));
    // Sized to its text here, because the window width below is worked out from the label's width.
    Label1->adjustSize();
    // Designed for a narrower font: the prompt grows just enough to keep its question on one line,
    // and everything stays centred as designed.
    const int width = std::max(DatabaseDesign::FirstAccessSize.width(), Label1->width() + 2 * 21);
    resize(width, DatabaseDesign::FirstAccessSize.height());
    Label1->move((width - Label1->width()) / 2, 152);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    // The memo spans the width less 19, so it widens along with the window.
    Memo1->setGeometry(8, 8, width - 19, 129);
    Memo1->setAcceptRichText(false);
    Memo1->setTabChangesFocus(true);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette cream = Memo1->palette();
    cream.setColor(QPalette::Base, Design::Cream);
    Memo1->setPalette(cream);
    // The lines were broken for the designed font; each ends in a blank, so joined they make the
    // one paragraph that the memo wraps at its own width.
    Memo1->setPlainText(QStringList(std::begin(MemoLines), std::end(MemoLines)).join(QString()));
    QTextCursor everything(Memo1->document());
    everything.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    everything.mergeBlockFormat(centred);

    const QFont buttonFont = Design::dialogHeadingFont();
    // Two 75-pixel buttons with a 5-pixel gap take 155 pixels, and this centres the pair. At width
    // 316 the first button stands at 80 and the second at 160.
    const int buttonsLeft = (width - 155) / 2;
    Button1 = new QPushButton(u"Да"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setFont(buttonFont);
    Button1->setGeometry(buttonsLeft, 177, 75, 25);
    Button1->setAutoDefault(true);
    Button1->setDefault(true);

    Button2 = new QPushButton(u"Нет"_s, this);
    Button2->setObjectName(u"Button2"_s);
    Button2->setFont(buttonFont);
    Button2->setGeometry(buttonsLeft + 80, 177, 75, 25);
    Button2->setAutoDefault(true);

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Memo1);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TOKform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TOKform::Button2Click);

    centreOnScreen(this);
}

void TOKform::Button1Click()
{
    // Closing first runs closeEvent, so the database window is already shown and active when
    // N9Click works on it.
    close();
    BaseForm->N9Click();
}

void TOKform::Button2Click()
{
    close();
}

void TOKform::closeEvent(QCloseEvent* event)
{
    // Accepted whichever way the prompt closes, the title bar's close button included, so the
    // database window always follows.
    event->accept();
    BaseForm->show();
    BaseForm->activateWindow();
}

/*
 * Shows the About window: a fixed-size dialog with a white background, text lines at set heights,
 * a picture and an OK button. The window is held in `AboutForm`, which makes it on first use.
 * Closing it by the button, by a key or by the title bar goes through `closeEvent`, which brings
 * the database window forward.
 */
#include "windows/database/AboutUnit.h"

#include "platform/Artwork.h"
#include "platform/Design.h"
#include "platform/Desktop.h"
#include "windows/database/DatabaseDesign.h"
#include "windows/database/Setup.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Using `AboutForm` creates the window the first time it is reached for.
MadeOnUse<TAboutForm> AboutForm;

namespace {
// One line of text and its vertical offset in pixels.
struct Line {
    const char16_t* text;
    int y;
};

constexpr Line AboutLines[] = {
    {u"Kalvena, version 2.0     ", 16},
    {u"Напоминание о днях", 40},
    {u"рождения близких", 58},
    {u"Программа и рисунки:", 82},
    {u"команда Kalvena", 100},
    {u"Особая благодарность:", 130},
    {u"всем, кто проверял программу", 148},
    {u"и присылал свои замечания", 166},
};
}

TAboutForm::TAboutForm(QWidget* parent)
    : QWidget(parent, FixedDialogFlags)
{
    // The window takes its place in `AboutForm` before anything else, so code reached during
    // construction finds this window instead of making a second one.
    AboutForm = this;
    setObjectName(u"AboutForm"_s);
    keepToTitleBarButtons(this);
    setWindowTitle(u"О программе"_s);
    setFont(Design::dialogFont());
    setFixedSize(DatabaseDesign::AboutSize);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const QFont lineFont = Design::dialogHeadingFont();
    int number = 1;
    // Labels are named Label1 to Label8 in array order, each one at x 16, 265 wide and 17 high.
    for (const Line& line : AboutLines) {
        auto* label = new QLabel(QString::fromUtf16(line.text), this);
        label->setObjectName(u"Label%1"_s.arg(number++));
        label->setFont(lineFont);
        label->setGeometry(16, line.y, 265, 17);
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(283, 34, 64, 64);
    Image1->setPixmap(artwork(u"About"_s));

    Button1 = new QPushButton(u"OK"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setGeometry(272, 192, 75, 25);
    Button1->setAutoDefault(true);
    Button1->setDefault(true);
    Button1->setFocus();
    // Clicking OK closes the window, which runs `closeEvent`.
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);

    centreOnScreen(this);
}

// Always accepts the close, then shows and activates the database window; `BaseForm` makes it
// first if it does not exist yet.
void TAboutForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    BaseForm->show();
    BaseForm->activateWindow();
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    // Escape, Return and Enter close the window, and every other key goes to `QWidget`.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

#include "windows/database/PickerDate.h"

#include "store/Calendar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>

using namespace std::chrono;
using namespace Qt::StringLiterals;

namespace {

// Where the day, month and year stand in the text dd.MM.yyyy, and how many digits each takes.
constexpr int FieldStart[3] = {0, 3, 6};
constexpr int FieldWidth[3] = {2, 2, 4};
constexpr QChar FieldSeparator = u'.';

// The number that the digits typed into a field stand for, or 0 when they stand for none yet.
// A year of one or two digits is taken between 1930 and 2029, as the desktop reads short years.
int typedNumber(int field, const QString& digits)
{
    const int n = digits.toInt();
    switch (field) {
    case 0:
        return n >= 1 && n <= 31 ? n : 0;
    case 1:
        return n >= 1 && n <= 12 ? n : 0;
    default:
        if (digits.size() <= 2)
            return n < 30 ? 2000 + n : 1900 + n;
        return n >= 1 ? n : 0;
    }
}

// Whether no further digit can follow the typed ones in that field.
bool fieldFull(int field, const QString& digits)
{
    if (digits.size() >= FieldWidth[field])
        return true;
    // No day of the month begins with 4 or more, no month with 2 or more.
    const int highestFirst = field == 0 ? 3 : field == 1 ? 1 : 9;
    return digits.size() == 1 && digits[0].digitValue() > highestFirst;
}

}  // namespace

QDate dateOfSerial(double serial)
{
    const year_month_day d = serialToDate(serial);
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

double serialOfPickedDay(QDate day, double timeOfDay)
{
    return serialAtTimeOfDay(year_month_day{year{day.year()}, month{static_cast<unsigned>(day.month())},
                                            std::chrono::day{static_cast<unsigned>(day.day())}},
                             timeOfDay);
}

QDate firstPickerDate()
{
    return dateOfSerial(MinDateSerial);
}

QDate lastPickerDate()
{
    return dateOfSerial(MaxDateSerial);
}

PickerDate::PickerDate(double designedValue, QWidget* parent)
    : QDateEdit(parent)
    , timeOfDay_(std::abs(designedValue - std::trunc(designedValue)))
{
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setDisplayFormat(u"dd.MM.yyyy"_s);
    setCalendarPopup(true);
    setDateRange(firstPickerDate(), lastPickerDate());
    setDay(designedValue);
    // A press in the text ends the typing before the caret moves.
    lineEdit()->installEventFilter(this);
    // A day set from outside, or picked in the calendar, ends the typing too.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!applyingTyping_)
            typing_ = {};
    });
}

double PickerDate::value() const
{
    return serialOfPickedDay(date(), timeOfDay_);
}

void PickerDate::setDay(double serial)
{
    setDate(dateOfSerial(serial));
}

bool PickerDate::focusNextPrevChild(bool next)
{
    // The date edit would spend Tab on its day, month and year first; the picker is one stop.
    return QWidget::focusNextPrevChild(next);
}

void PickerDate::openCalendar()
{
    // The date edit opens its calendar only for a press on its arrow, so the press is made there.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPointF arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent press(type, arrow, mapToGlobal(arrow), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &press);
    }
}

int PickerDate::caretField() const
{
    const QLineEdit* text = lineEdit();
    const int at = text->hasSelectedText() ? text->selectionStart() : text->cursorPosition();
    // A caret just after a field's last digit still stands in that field.
    return at <= FieldStart[1] - 1 ? 0 : at <= FieldStart[2] - 1 ? 1 : 2;
}

void PickerDate::typeDigit(QChar digit)
{
    if (typing_.field < 0) {
        const QDate shown = date();
        typing_ = {caretField(), {}, {shown.day(), shown.month(), shown.year()}};
    }
    Typing& t = typing_;
    t.digits += digit;
    // A digit that cannot go on the ones before it begins the field anew.
    if (t.digits.size() > 1 && typedNumber(t.field, t.digits) == 0 && t.field != 2)
        t.digits = digit;
    if (const int n = typedNumber(t.field, t.digits); n != 0)
        t.numbers[t.field] = n;
    if (fieldFull(t.field, t.digits))
        nextField();
    applyTyping();
}

void PickerDate::typeSeparator()
{
    if (!typing_.digits.isEmpty())
        nextField();
    applyTyping();
}

void PickerDate::nextField()
{
    typing_.field = std::min(typing_.field + 1, 2);
    typing_.digits.clear();
}

void PickerDate::applyTyping()
{
    const Typing& t = typing_;
    const QDate month(t.numbers[2], t.numbers[1], 1);
    const QDate value = month.isValid() ? month.addDays(std::clamp(t.numbers[0], 1, month.daysInMonth()) - 1) : QDate();
    if (value.isValid()) {
        applyingTyping_ = true;
        setDate(value);
        applyingTyping_ = false;
    }

    // The text shows the numbers as typed, the field being typed into with its digits so far.
    QString text;
    for (int field = 0; field < 3; ++field) {
        if (field > 0)
            text += FieldSeparator;
        const QString digits = field == t.field && !t.digits.isEmpty() ? t.digits : QString::number(t.numbers[field]);
        text += digits.rightJustified(FieldWidth[field], u'0', true);
    }
    // Past the date edit: its checks of the text, and its reading of the text back, would put
    // the day into its month at once.
    QLineEdit* edit = lineEdit();
    const QSignalBlocker quiet(edit);
    const QValidator* check = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(check);
    edit->setSelection(FieldStart[t.field], FieldWidth[t.field]);
}

void PickerDate::endTyping()
{
    if (typing_.field < 0)
        return;
    const int field = typing_.field;
    typing_ = {};
    // The value stands; setting it again makes the text from it.
    setDate(date());
    const Section sections[3] = {DaySection, MonthSection, YearSection};
    setCurrentSection(sections[field]);
    setSelectedSection(sections[field]);
}

bool PickerDate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        endTyping();
    return QDateEdit::eventFilter(watched, event);
}

void PickerDate::focusOutEvent(QFocusEvent* event)
{
    endTyping();
    QDateEdit::focusOutEvent(event);
}

void PickerDate::mousePressEvent(QMouseEvent* event)
{
    endTyping();
    QDateEdit::mousePressEvent(event);
}

void PickerDate::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') {
        typeDigit(text[0]);
        event->accept();
        return;
    }
    if (plain && text == QString(FieldSeparator) && typing_.field >= 0) {
        typeSeparator();
        event->accept();
        return;
    }
    // Any other key works on the value as it stands.
    endTyping();
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        openCalendar();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        const int next = currentSectionIndex() + (key == Qt::Key_Right ? 1 : -1);
        if (next >= 0 && next < sectionCount()) {
            setCurrentSectionIndex(next);
            setSelectedSection(currentSection());
        }
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

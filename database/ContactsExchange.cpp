/*
 * Adds three actions to the end of the given file menu: import contacts, export contacts and
 * export the calendar. Each action shows a file dialog that is made at its first use and then
 * kept, and the dialog's fileSelected signal calls the matching member with the chosen path.
 * Import reads a vCard file into BaseData and shows a report that does not block the window. The
 * two exports write BaseData either as vCards or as iCalendar text, which comes from a function
 * loaded at run time. Any failure is shown in an error box.
 */
#include "database/ContactsExchange.h"

#include "database/Setup.h"
#include "platform/ErrorBox.h"
#include "platform/Module.h"
#include "store/BaseData.h"
#include "store/Clock.h"
#include "store/FileIo.h"
#include "store/ICalendar.h"
#include "store/VCard.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {
const QString ImportTitle = u"Импорт контактов (vCard)"_s;
const QString ExportTitle = u"Экспорт контактов (vCard)"_s;
const QString CalendarTitle = u"Экспорт в календарь (iCalendar)"_s;
const QString ContactsFilter = u"Контакты vCard (*.vcf *.vcard);;Все файлы (*)"_s;
const QString CalendarFilter = u"Календарь iCalendar (*.ics);;Все файлы (*)"_s;
}

// The object is parented to the form, so Qt deletes it together with the window.
ContactsExchange::ContactsExchange(TBaseForm* form, QMenu* fileMenu)
    : QObject(form)
    , form_(form)
{
    setObjectName(u"ContactsExchange"_s);
    fileMenu->addSeparator();
    // kept refers to one of the three member pointers and is captured by reference, so the dialog
    // made at the first trigger is stored in the member and found again at the next trigger. The
    // other arguments are captured by copy.
    const auto item = [&](const char* name, const QString& title, QFileDialog*& kept, const char* dialogName,
                          const QString& filter, const QString& suffix, void (ContactsExchange::*chosen)(const QString&)) {
        QAction* action = fileMenu->addAction(title + u'…');
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [=, this, &kept] {
            QFileDialog* shown = dialog(kept, dialogName, title, filter, suffix, chosen);
            shown->show();
            shown->activateWindow();
        });
    };
    // The empty suffix makes this one an open dialog that accepts only existing files.
    item("ImportVCard", ImportTitle, importDialog_, "ImportVCardDialog", ContactsFilter, {}, &ContactsExchange::importContacts);
    item("ExportVCard", ExportTitle, exportDialog_, "ExportVCardDialog", ContactsFilter, u"vcf"_s,
         &ContactsExchange::exportContacts);
    item("ExportICalendar", CalendarTitle, calendarDialog_, "ExportICalendarDialog", CalendarFilter, u"ics"_s,
         &ContactsExchange::exportCalendar);
}

// Made at its first use; it keeps its folder from one use to the next. An empty suffix makes an
// open dialog, any other a save dialog that adds the suffix to a name typed without one.
QFileDialog* ContactsExchange::dialog(QFileDialog*& kept, const char* name, const QString& title, const QString& filter,
                                      const QString& suffix, void (ContactsExchange::*chosen)(const QString&))
{
    if (kept)
        return kept;
    kept = new QFileDialog(form_, title, QDir::currentPath(), filter);
    kept->setObjectName(QString::fromLatin1(name));
    kept->setWindowModality(Qt::ApplicationModal);
    if (suffix.isEmpty()) {
        kept->setAcceptMode(QFileDialog::AcceptOpen);
        kept->setFileMode(QFileDialog::ExistingFile);
    } else {
        kept->setAcceptMode(QFileDialog::AcceptSave);
        kept->setFileMode(QFileDialog::AnyFile);
        kept->setDefaultSuffix(suffix);
        kept->selectFile(u"Дни рождения."_s + suffix);
    }
    // Connected once, when the dialog is made, so each selection calls the member once, however
    // often the dialog is shown again.
    connect(kept, &QFileDialog::fileSelected, this, chosen);
    return kept;
}

void ContactsExchange::importContacts(const QString& fileName)
{
    ImportTally tally;
    // BaseData is changed in place, and the form is then told to show the records that were
    // appended.
    const Result imported = importVCardFile(fileName.toStdString(), BaseData, tally);
    if (!imported) {
        showErrorBox(QString::fromStdString(imported.message));
        return;
    }
    form_->showAppendedRecords();
    // Not modal to the program: the window stays usable behind it and tests read it as it stands.
    auto* report = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(),
                                   QString::fromStdString(importReport(tally)).trimmed(), QMessageBox::Ok, form_);
    report->setObjectName(u"ImportReport"_s);
    // The report deletes itself when closed, so nothing has to keep track of it after it is
    // opened.
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->open();
}

void ContactsExchange::exportContacts(const QString& fileName)
{
    // A failed Result tests false and carries the message shown to the user; on success nothing is
    // shown.
    if (const Result written = replaceFile(fileName.toStdString(), formatVCards(BaseData)); !written)
        showErrorBox(QString::fromStdString(written.message));
}

void ContactsExchange::exportCalendar(const QString& fileName)
{
    QString why;
    // The formatter is looked up by name in a module file loaded at run time; if that fails, why
    // holds the reason and no file is written.
    const auto format = moduleFunction<decltype(kalvenaFormatICalendar)>(CalendarModuleFile, "kalvenaFormatICalendar", why);
    if (!format) {
        showErrorBox(u"Календарь не записан: не загружается часть программы, которая его составляет (%1)"_s.arg(why));
        return;
    }
    std::string text;
    CalendarTally tally;
    // No progress object is passed, and the text is built fully in memory before the file is
    // replaced.
    format(BaseData, nowUtc(), nullptr, text, tally);
    if (const Result written = replaceFile(fileName.toStdString(), text); !written)
        showErrorBox(QString::fromStdString(written.message));
}

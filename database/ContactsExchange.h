#pragma once

#include <QObject>
#include <QString>

class QAction;
class QFileDialog;
class QMenu;
class TBaseForm;

// The database window's contacts and calendar commands: the three items it adds at the end of the
// "Файл" menu, each with its file dialog.
class ContactsExchange : public QObject {
    Q_OBJECT
public:
    ContactsExchange(TBaseForm* form, QMenu* fileMenu);

    // What the dialogs do with the file chosen: add the birthdays of a contacts file and say how
    // many were added and skipped; write every record as contacts; write the birthdays as a calendar.
    void importContacts(const QString& fileName);
    void exportContacts(const QString& fileName);
    void exportCalendar(const QString& fileName);

private:
    QFileDialog* dialog(QFileDialog*& kept, const char* name, const QString& title, const QString& filter,
                        const QString& suffix, void (ContactsExchange::*chosen)(const QString&));

    TBaseForm* form_;
    QFileDialog* importDialog_ = nullptr;
    QFileDialog* exportDialog_ = nullptr;
    QFileDialog* calendarDialog_ = nullptr;
};

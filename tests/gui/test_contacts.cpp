// The database window's contacts and calendar items: their place in the "Файл" menu, the file
// dialogs, the import's report and what the exports write.
#include "database/ContactsExchange.h"
#include "database/Setup.h"
#include "reminder/MainUnit.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/VCard.h"
#include "tests/gui/Fixture.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

const std::vector<TestRecord> OneRecord = {{"Анна Петрова", serialAtTimeOfDay(year{1980} / March / 15, EditorDayFraction), true}};

const QByteArray Contacts = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна Петрова\r\nBDAY:1980-03-15\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=D0=9E=D0=BB=D1=8C=D0=B3=D0=B0;;;\r\n"
                            "BDAY:--0229\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Пётр\r\nTEL:+7 900 000-00-00\r\nEND:VCARD\r\n";

QAction* action(const char* name)
{
    return BaseForm->findChild<QAction*>(QString::fromLatin1(name));
}

// Triggers the item, checks its dialog, and chooses the file in it as a user would.
void choose(const char* item, const char* dialogName, const QString& title, const QString& file)
{
    action(item)->trigger();
    auto* dialog = BaseForm->findChild<QFileDialog*>(QString::fromLatin1(dialogName));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), title);
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
}

QString cell(int row, int column)
{
    return BaseForm->StringGrid1->model()->index(row - 1, column).data().toString();
}

}  // namespace

class ContactsTest : public QObject {
    Q_OBJECT
private slots:
    void fileMenuEndsWithTheThreeItems()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)));
        const auto* file = BaseForm->findChild<QMenu*>(u"MenuFile"_s);
        QVERIFY(file);
        QStringList texts;
        QList<QKeySequence> keys;
        for (const QAction* a : file->actions()) {
            if (a->isSeparator())
                continue;
            texts << a->text();
            keys << a->shortcut();
        }
        QCOMPARE(texts, QStringList({u"Настройки"_s, u"Поиск"_s, u"Конвертировать старую базу данных"_s, u"Закрыть"_s,
                                     u"Импорт контактов (vCard)…"_s, u"Экспорт контактов (vCard)…"_s,
                                     u"Экспорт в календарь (iCalendar)…"_s}));
        QCOMPARE(keys, QList<QKeySequence>({QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F3),
                                            QKeySequence(Qt::Key_Escape), QKeySequence(), QKeySequence(), QKeySequence()}));
    }

    void importAddsTheNewBirthdaysShowsThemAndSavesThemAtExit()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {{u"contacts.vcf"_s, Contacts}});
        QVERIFY(openDatabaseWindow());
        choose("ImportVCard", "ImportVCardDialog", u"Импорт контактов (vCard)"_s, run.path(u"contacts.vcf"_s));

        QCOMPARE(BaseData.Count, 2);
        QCOMPARE(cell(2, 0), u"Ольга"_s);
        QCOMPARE(cell(2, 1), u"29.02"_s);
        QCOMPARE(BaseData.Dates[2], serialAtTimeOfDay(year{2000} / February / 29, EditorDayFraction));
        QCOMPARE(BaseData.YearKnown[2], 0);
        QCOMPARE(MainForm->BirthArray.size(), size_t{3});

        auto* report = BaseForm->findChild<QMessageBox*>(u"ImportReport"_s);
        QVERIFY(report && report->isVisible());
        QCOMPARE(report->text(), u"Добавлено записей: 1\nПропущено карточек: 2\n"
                                 "  без даты рождения: 1\n  уже есть в базе данных: 1"_s);
        report->accept();
        QVERIFY(run.errors.isEmpty());

        BaseForm->close();
        MainForm->close();
        DataTypeV2 saved;
        BaseRead(run.databaseOnDisk(), saved);
        QCOMPARE(saved.Count, 2);
        QCOMPARE(saved.Names[2], *utf8ToCp1251("Ольга"));
    }

    void exportsWriteContactsAndCalendarFiles()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)));
        QVERIFY(openDatabaseWindow());
        // The name is typed without its extension: the dialog adds it.
        choose("ExportVCard", "ExportVCardDialog", u"Экспорт контактов (vCard)"_s, run.path(u"друзья"_s));
        QCOMPARE(fileBytes(run.path(u"друзья.vcf"_s)), QByteArray::fromStdString(formatVCards(BaseData)));

        choose("ExportICalendar", "ExportICalendarDialog", u"Экспорт в календарь (iCalendar)"_s, run.path(u"birthdays"_s));
        const QByteArray calendar = fileBytes(run.path(u"birthdays.ics"_s));
        QVERIFY(calendar.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(calendar.contains("\r\nSUMMARY:День рождения: Анна Петрова\r\nDESCRIPTION:Дата рождения: 15.03.1980\r\n"));
        QVERIFY(calendar.contains("\r\nDTSTART;VALUE=DATE:19800315\r\nRRULE:FREQ=YEARLY\r\n"));
        QVERIFY(run.errors.isEmpty());
    }

    void failuresAreReportedAndChangeNothing()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {{u"notes.txt"_s, "FN:Ольга\r\nBDAY:--0229\r\n"}});
        QVERIFY(openDatabaseWindow());
        auto* exchange = BaseForm->findChild<ContactsExchange*>();
        QVERIFY(exchange);

        exchange->importContacts(run.path(u"notes.txt"_s));
        exchange->exportContacts(run.path(u"no such folder/out.vcf"_s));
        exchange->exportCalendar(run.path(u"no such folder/out.ics"_s));
        QCOMPARE(run.errors.size(), 3);
        QVERIFY(run.errors[0].contains(u"notes.txt"_s));
        QVERIFY(run.errors[1].contains(u"out.vcf"_s));
        QVERIFY(run.errors[2].contains(u"out.ics"_s));
        QCOMPARE(BaseData.Count, 1);
        QCOMPARE(BaseForm->rowCount(), 2);
        QVERIFY(!BaseForm->findChild<QMessageBox*>(u"ImportReport"_s));
    }
};

QTEST_MAIN(ContactsTest)
#include "test_contacts.moc"

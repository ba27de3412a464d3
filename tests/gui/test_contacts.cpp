// The database window's contacts and calendar items: their place in the "Файл" menu, the file
// dialogs, the work on its own thread behind a progress dialog, cancelling it, the reports and
// what the exports write.
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/VCard.h"
#include "tests/gui/Fixture.h"
#include "windows/database/ContactsExchange.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <sys/mount.h>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// The one record each run starts with, the one the import finds already there.
const std::vector<TestRecord> OneRecord = {{"Анна Петрова", serialAtTimeOfDay(year{1980} / March / 15, EditorDayFraction), true}};

// Four cards: Анна, already in the database; a version 2.1 card with its name in quoted-printable
// UTF-8 and a birthday on 29 February with no year; Пётр with no birthday; and José García, whose
// letters are not all in Windows-1251.
const QByteArray Contacts = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна Петрова\r\nBDAY:1980-03-15\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=D0=9E=D0=BB=D1=8C=D0=B3=D0=B0;;;\r\n"
                            "BDAY:--0229\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Пётр\r\nTEL:+7 900 000-00-00\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:José García\r\nBDAY:1975-07-01\r\nEND:VCARD\r\n";

// Enough cards that reading them is still going on when the test cancels it.
QByteArray manyContacts()
{
    QByteArray bytes;
    // 50,000 cards, each with a name and birthday.
    for (int i = 0; i < 50'000; ++i)
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Человек " + QByteArray::number(i) + "\r\nBDAY:1980-03-15\r\nEND:VCARD\r\n";
    return bytes;
}

QAction* action(const char* name)
{
    return BaseForm->findChild<QAction*>(QString::fromLatin1(name));
}

ContactsExchange* exchange()
{
    return BaseForm->findChild<ContactsExchange*>();
}

// Triggers the item, checks its dialog, and chooses the file in it as a user would.
void choose(const char* item, const char* dialogName, const QString& title, const QString& file)
{
    // The action opens the dialog found below by its object name.
    action(item)->trigger();
    auto* dialog = BaseForm->findChild<QFileDialog*>(QString::fromLatin1(dialogName));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), title);
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
}

// Waits until the work started ends, as the window's event loop runs meanwhile.
bool workEnds()
{
    // 30 s, enough for the largest work these tests start.
    return QTest::qWaitFor([] { return !exchange()->busy(); }, 30'000);
}

QString cell(int row, int column)
{
    // Rows are counted from 1, hence row - 1.
    return BaseForm->StringGrid1->model()->index(row - 1, column).data().toString();
}

// The text of the report shown, which is then closed.
QString reportText(const char* name)
{
    // Only a visible box counts; accepting it closes it so it is not read twice.
    for (QMessageBox* report : BaseForm->findChildren<QMessageBox*>(QString::fromLatin1(name)))
        if (report->isVisible()) {
            report->accept();
            return report->text();
        }
    return {};
}

// A small file system mounted for the test, to fill up; unmounted when the test ends. Mounting
// needs the rights of root: without them there is no such folder.
struct SmallDisk {
    explicit SmallDisk(const QString& folder)
        : path(folder.toStdString())
    {
        QDir().mkpath(folder);
        // A 64 KiB tmpfs; mounted stays false when mounting fails, and the test using it then
        // skips.
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH unmounts lazily, so the folder goes even if something still holds it.
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    std::string path;
    bool mounted = false;
};

}  // namespace

class ContactsTest : public QObject {
    Q_OBJECT
private slots:
    void theContactsItemsStandBeforeClose()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)));
        const auto* file = BaseForm->findChild<QMenu*>(u"MenuFile"_s);
        QVERIFY(file);
        QStringList texts;
        QList<QKeySequence> keys;
        for (const QAction* a : file->actions()) {
            texts << (a->isSeparator() ? u"—"_s : a->text());
            keys << a->shortcut();
        }
        QCOMPARE(texts, QStringList({u"Настройки"_s, u"Поиск"_s, u"Конвертировать старую базу данных"_s, u"—"_s,
                                     u"Импорт контактов (vCard)…"_s, u"Экспорт контактов (vCard)…"_s,
                                     u"Экспорт в календарь (iCalendar)…"_s, u"Адресная книга и календарь…"_s,
                                     u"Синхронизировать адресную книгу"_s, u"—"_s, u"Закрыть"_s}));
        // F1, F2 and F3 stay on the first three items and Esc on Close; the new items and the
        // separators have none.
        QCOMPARE(keys, QList<QKeySequence>({QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F3),
                                            QKeySequence(), QKeySequence(), QKeySequence(), QKeySequence(), QKeySequence(),
                                            QKeySequence(), QKeySequence(), QKeySequence(Qt::Key_Escape)}));
    }

    void importRunsBehindAProgressDialogThenAddsShowsReportsAndSaves()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {{u"contacts.vcf"_s, Contacts}});
        QVERIFY(openDatabaseWindow());
        choose("ImportVCard", "ImportVCardDialog", u"Импорт контактов (vCard)"_s, run.path(u"contacts.vcf"_s));

        // The work has started and nothing is added yet; the window waits for it.
        QVERIFY(exchange()->busy());
        QProgressDialog* progress = exchange()->progressDialog();
        QVERIFY(progress);
        QCOMPARE(progress->windowTitle(), u"Импорт контактов (vCard)"_s);
        QCOMPARE(progress->labelText(), u"Чтение контактов из файла «contacts.vcf»…"_s);
        QCOMPARE(progress->findChild<QPushButton*>()->text(), u"Отмена"_s);
        // The busy cursor is set for the work's length and must be gone when it ends.
        QVERIFY(QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor);
        QVERIFY(!BaseForm->isEnabled());
        QCOMPARE(BaseData.Count, 1);

        QVERIFY(workEnds());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(BaseForm->isEnabled());
        // Two cards are added, so there are three records and the grid's rows 2 and 3 hold them.
        QCOMPARE(BaseData.Count, 3);
        QCOMPARE(cell(2, 0), u"Ольга"_s);
        QCOMPARE(cell(2, 1), u"29.02"_s);
        QCOMPARE(cell(3, 0), u"Jose Garcia"_s);
        // A birthday with no year is kept on 29 February 2000, a leap year so the day exists, with
        // YearKnown 0.
        QCOMPARE(BaseData.Dates[2], serialAtTimeOfDay(year{2000} / February / 29, EditorDayFraction));
        QCOMPARE(BaseData.YearKnown[2], 0);
        QCOMPARE(MainForm->BirthArray.size(), size_t{4});

        // Cards are numbered by their place in the file: 1 is Анна, already there, and 3 is Пётр,
        // with no birthday.
        QCOMPARE(reportText("ImportReport"), u"Добавлено записей: 2\nПропущено карточек: 2\n"
                                             "  без даты рождения: 1\n  уже есть в базе данных: 1\n"
                                             "Пропущены:\n  1. Анна Петрова — уже есть в базе данных\n  3. Пётр — без даты рождения\n"
                                             "Имён с буквами, которых нет в кодировке Windows-1251, записано с заменой этих букв: 1\n"
                                             "  José García → Jose Garcia"_s);
        QVERIFY(run.errors.isEmpty());

        BaseForm->close();
        MainForm->close();
        DataTypeV2 saved;
        BaseRead(run.databaseOnDisk(), saved);
        QCOMPARE(saved.Count, 3);
        QCOMPARE(saved.Names[2], *utf8ToCp1251("Ольга"));
    }

    void exportsWriteTheirFilesAndSayHowManyWhere()
    {
        DataTypeV2 data = testData(OneRecord);
        // A second record is made room for and set to a date in 3001.
        data.Count = 2;
        resizeRecords(data);
        data.Names.set(2, "\xC8\xE2\xE0\xED");  // Иван, born in 3001: no calendar takes the year
        data.Dates[2] = dateToSerial(year{3001} / January / 1);
        data.YearKnown[2] = 1;
        ProgramRun run(databaseBytes(data));
        QVERIFY(openDatabaseWindow());
        // The name is typed without its extension: the dialog adds it.
        choose("ExportVCard", "ExportVCardDialog", u"Экспорт контактов (vCard)"_s, run.path(u"друзья"_s));
        QVERIFY(workEnds());
        // Both people are written to the vCard file, the one born in 3001 too.
        QCOMPARE(fileBytes(run.path(u"друзья.vcf"_s)), QByteArray::fromStdString(formatVCards(BaseData)));
        QCOMPARE(reportText("ExportReport"), u"В файл «%1» записано людей: 2."_s.arg(run.path(u"друзья.vcf"_s)));

        choose("ExportICalendar", "ExportICalendarDialog", u"Экспорт в календарь (iCalendar)"_s, run.path(u"birthdays"_s));
        QCOMPARE(exchange()->progressDialog()->labelText(), u"Составление календаря…"_s);
        QVERIFY(workEnds());
        const QByteArray calendar = fileBytes(run.path(u"birthdays.ics"_s));
        QVERIFY(calendar.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(calendar.contains("\r\nSUMMARY:День рождения: Анна Петрова\r\nDESCRIPTION:Дата рождения: 15.03.1980\r\n"));
        QVERIFY(calendar.contains("\r\nDTSTART;VALUE=DATE:19800315\r\nRRULE:FREQ=YEARLY\r\n"));
        // The calendar leaves out the one born after 3000, and its report says so.
        QVERIFY(!calendar.contains("Иван"));
        QCOMPARE(reportText("ExportReport"),
                 u"В файл «%1» записано людей: 1.\n"
                 "Не записано в календарь: 1 — год рождения позже 3000, такую дату календари не принимают."_s.arg(run.path(u"birthdays.ics"_s)));
        QVERIFY(run.errors.isEmpty());
    }

    void cancellingLeavesTheDatabaseAndTheFilesAsTheyWere()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {{u"many.vcf"_s, manyContacts()}, {u"old.ics"_s, "old calendar"}});
        QVERIFY(openDatabaseWindow());
        const std::string before = formatDatabase(BaseData);

        // Started directly, with no file dialog.
        exchange()->importContacts(run.path(u"many.vcf"_s));
        QProgressDialog* progress = exchange()->progressDialog();
        QVERIFY(progress);
        progress->findChild<QPushButton*>()->click();
        QVERIFY(workEnds());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(BaseForm->isEnabled());
        // Whatever the reading thread had done, nothing of it reaches the records.
        QTest::qWait(200);
        QCOMPARE(formatDatabase(BaseData), before);
        QCOMPARE(BaseForm->rowCount(), 2);
        // No report is made at all, not just hidden.
        QVERIFY(!BaseForm->findChild<QMessageBox*>(u"ImportReport"_s));

        // A cancelled export leaves no new file, and an old one whole: one closed as by its
        // title bar, one cancelled as Esc does.
        exchange()->exportContacts(run.path(u"new.vcf"_s));
        exchange()->progressDialog()->close();
        QVERIFY(workEnds());
        exchange()->exportCalendar(run.path(u"old.ics"_s));
        // The canceled signal sent as Esc would, where the export before was closed instead.
        emit exchange()->progressDialog()->canceled();
        QVERIFY(workEnds());
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(run.path(u"new.vcf"_s)));
        QCOMPARE(fileBytes(run.path(u"old.ics"_s)), QByteArray("old calendar"));
        // Only the three files written before the test remain.
        QCOMPARE(QDir(run.dir).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary file left either
        QVERIFY(!BaseForm->findChild<QMessageBox*>(u"ExportReport"_s));
        QVERIFY(run.errors.isEmpty());
    }

    void failuresAreReportedAndChangeNothing()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow,
                       {{u"notes.txt"_s, "FN:Ольга\r\nBDAY:--0229\r\n"}, {u"photo.vcf"_s, "\x89PNG\r\n\x1A\n"}});
        QVERIFY(openDatabaseWindow());

        // Each failing call still ends the work; the errors come in the order the calls were made,
        // one each.
        exchange()->importContacts(run.path(u"notes.txt"_s));
        QVERIFY(workEnds());
        exchange()->importContacts(run.path(u"photo.vcf"_s));
        QVERIFY(workEnds());
        exchange()->exportContacts(run.path(u"no such folder/out.vcf"_s));
        QVERIFY(workEnds());
        exchange()->exportCalendar(run.path(u"no such folder/out.ics"_s));
        QVERIFY(workEnds());
        QCOMPARE(run.errors, QStringList({
            u"Файл «%1» — это не файл контактов: в нём текст без строки BEGIN:VCARD (первая строка: «FN:Ольга»)."_s.arg(run.path(u"notes.txt"_s)),
            u"Файл «%1» — это не файл контактов: в нём рисунок PNG."_s.arg(run.path(u"photo.vcf"_s)),
            u"Не удалось записать файл «%1»: нет такого файла или папки."_s.arg(run.path(u"no such folder/out.vcf"_s)),
            u"Не удалось записать файл «%1»: нет такого файла или папки."_s.arg(run.path(u"no such folder/out.ics"_s)),
        }));
        QCOMPARE(BaseData.Count, 1);
        QCOMPARE(BaseForm->rowCount(), 2);
        QVERIFY(!BaseForm->findChild<QMessageBox*>(u"ImportReport"_s));
        QVERIFY(!BaseForm->findChild<QMessageBox*>(u"ExportReport"_s));
    }

    void anExportToAFullDiskSaysSoAndKeepsTheOldFile()
    {
        std::vector<TestRecord> many;
        // 2000 long names make a vCard file far larger than the 64 KiB disk.
        for (int i = 0; i < 2000; ++i)
            many.push_back({"Человек с довольно длинным именем " + std::to_string(i), serialAtTimeOfDay(year{1980} / March / 15, EditorDayFraction)});
        ProgramRun run(databaseBytes(testData(many)));
        const SmallDisk disk(run.path(u"disk"_s));
        if (!disk.mounted)
            QSKIP("mounting a small file system needs the rights of root");
        const QString target = run.path(u"disk/contacts.vcf"_s);
        writeFile(target, "old contacts");
        QVERIFY(openDatabaseWindow());
        exchange()->exportContacts(target);
        QVERIFY(workEnds());
        QCOMPARE(run.errors, QStringList({u"Не удалось записать файл «%1»: на диске нет места."_s.arg(target)}));
        QCOMPARE(fileBytes(target), QByteArray("old contacts"));
        // The failed write leaves the old file whole and no other file on the disk.
        QCOMPARE(QDir(run.path(u"disk"_s)).entryList(QDir::Files | QDir::Hidden), QStringList({u"contacts.vcf"_s}));
    }
};

QTEST_MAIN(ContactsTest)
#include "test_contacts.moc"

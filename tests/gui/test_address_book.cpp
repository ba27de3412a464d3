// The address book's dialog and sync as the windows run them: the account saved with its password
// in the keyring only, "Проверить" and its answers, the menu's sync with its progress, report and
// refusals, the silent sync at start and the program closing while one runs. The server and the
// keyring are a fake put in the module's place; the windows' side is real.
#include "platform/Module.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/RecordStore.h"
#include "tests/gui/Fixture.h"
#include "windows/database/Add.h"
#include "windows/database/AddressBook.h"
#include "windows/database/AddressBookDialog.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// Birth dates as serials at EditorDayFraction, the time of day the tests' records carry; BorisBorn
// is the date addBoris gives the record it appends, and the closing test reuses it for a record
// added by hand.
const double AnnaBorn = serialAtTimeOfDay(year{1980} / March / 15, EditorDayFraction);
const double BorisBorn = serialAtTimeOfDay(year{1975} / July / 1, EditorDayFraction);
// The database every run starts with holds this one record, so a sync through addBoris makes Борис
// record 2 and the grid grows from 2 rows to 3.
const std::vector<TestRecord> OneRecord = {{"Анна Петрова", AnnaBorn, true}};
// The only password the fake's check and sync accept: a check given any other gets the 401
// failure, and a sync returns false without calling syncWith. anyFileHolds also looks for these
// bytes to show the password reached no file.
const std::string Password = "s3cret-пароль";

// The server and the keyring the windows talk to, shared with the threads that call them, which may
// outlive a test's windows.
struct FakeServer {
    // Guards keyring, stores and storeFailure, which storePassword and readPassword touch from
    // whatever thread calls them.
    std::mutex lock;
    std::map<std::string, std::string> keyring;  // user name -> password
    // Counts only successful stores; while storeFailure is non-empty, each store fails with that
    // text and leaves the keyring as it was.
    int stores = 0;
    std::string storeFailure;
    // What a check of a URL answers, and what a sync does with the records it is given.
    std::function<bool(const std::string& url, DavCheck&, Result&)> answer;
    // Called only when the sync was not stopped and the password matched; its return value becomes
    // the sync's.
    std::function<bool(const DataTypeV2&, DavSyncOutcome&, Result&)> syncWith;

    // Starts open, so work runs at once unless a test closes the gate first.
    std::atomic<bool> gateOpen{true};  // closed: the work waits, as for a slow server
    // When false, a closed gate holds the work even after its progress asks it to stop, as a
    // server would that ignores the program; only opening the gate lets it go.
    std::atomic<bool> gateHeedsCancel{true};
    std::atomic<int> checks{0};
    // Counted as a call enters, before the gate, so a test can wait on syncs to know a sync is
    // under way and still held.
    std::atomic<int> syncs{0};
    // Counted after the sync has its answer, gate passed, so tests can wait for an abandoned sync
    // to finish.
    std::atomic<int> syncsReturned{0};
    // cleanup asserts this and beforeFirstPaint stayed false in each test.
    std::atomic<bool> onWindowThread{false};  // some work ran on the window's thread
    std::atomic<bool> beforeFirstPaint{false};  // some work ran before the reminder window was painted
    std::atomic<bool> painted{false};
    // Taken when the fake is made in init on the test's thread, which is the thread the windows
    // run on.
    Qt::HANDLE windowThread = QThread::currentThreadId();

    // Notes where the work runs; a check or a sync (given its progress) waits at the gate.
    void enter(const WorkProgress* progress, bool atGate = true)
    {
        // Any call of the work on the window's thread is recorded, so cleanup can fail the test
        // when work ran there.
        if (QThread::currentThreadId() == windowThread)
            onWindowThread = true;
        // Set when a call comes before PaintWatch saw the reminder window paint, which cleanup
        // then treats as a failure.
        if (!painted)
            beforeFirstPaint = true;
        // Polls every 5 ms until the gate opens or, when the gate heeds cancelling, stopping says
        // the progress asks to stop; keyring calls pass atGate false and never wait.
        while (atGate && !gateOpen && !(gateHeedsCancel && stopping(progress)))
            std::this_thread::sleep_for(milliseconds(5));
    }

    // Each lambda holds self, a shared pointer, so the fake outlives the test that made it for as
    // long as a thread still runs one of them.
    AddressBookWork work(const std::shared_ptr<FakeServer>& self)
    {
        AddressBookWork work;
        // The password is checked before answer is asked, so a wrong one fails with the 401 text
        // whatever the URL.
        work.check = [self](const DavAccount&, const std::string& password, const std::string& url, DavCheck& check,
                            Result& result, WorkProgress* progress) {
            ++self->checks;
            self->enter(progress);
            if (password != Password) {
                result = Result::failure("сервер не принял имя пользователя и пароль (ответ 401)");
                return false;
            }
            return self->answer(url, check, result);
        };
        work.sync = [self](const std::string&, const DavAccount&, const std::string& password, const DataTypeV2& data,
                           DavSyncOutcome& outcome, Result& result, WorkProgress* progress) {
            ++self->syncs;
            self->enter(progress);
            // Copies the records' change counter into the outcome, so the window can tell whether
            // its records changed while the sync ran.
            outcome.recordChangesAtStart = data.RecordChanges;
            // Short-circuits: when stopped or given a wrong password, syncWith is never called;
            // syncsReturned is counted in every case.
            const bool synced = !stopping(progress) && password == Password && self->syncWith(data, outcome, result);
            ++self->syncsReturned;
            return synced;
        };
        // Not held at the gate: keyring calls go through at once, even while a check or sync
        // waits.
        work.storePassword = [self](const DavAccount& account, const std::string& password, Result& result) {
            self->enter(nullptr, false);
            const std::lock_guard hold(self->lock);
            if (!self->storeFailure.empty()) {
                result = Result::failure(self->storeFailure);
                return false;
            }
            ++self->stores;
            self->keyring[account.userName] = password;
            return true;
        };
        // A user name with no password kept reads back as an empty password and still reports
        // success.
        work.readPassword = [self](const DavAccount& account, std::string& password, Result&) {
            self->enter(nullptr, false);
            const std::lock_guard hold(self->lock);
            const auto kept = self->keyring.find(account.userName);
            password = kept == self->keyring.end() ? std::string() : kept->second;
            return true;
        };
        return work;
    }
};

// Notes the reminder window's first paint for the fake.
class PaintWatch : public QObject {
public:
    // Keeps a reference, so the fake must outlive the filter; init and cleanup make and delete
    // them in that order.
    explicit PaintWatch(FakeServer& server)
        : server_(server)
    {
    }

protected:
    // Installed on the application, so it sees the events of every widget. The first Paint of any
    // widget whose window is MainForm marks the fake painted; MainForm is tested first because it
    // may not exist yet.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (const auto* widget = qobject_cast<QWidget*>(watched);
            event->type() == QEvent::Paint && widget && MainForm && widget->window() == MainForm)
            server_.painted = true;
        // Returns false so each event still reaches its widget.
        return false;
    }

private:
    FakeServer& server_;
};

// The records a sync brings: those it was given with Борис after them.
bool addBoris(const DataTypeV2& data, DavSyncOutcome& outcome, Result&)
{
    // The outcome carries every record it was given, then Борис, converted to Windows-1251, with
    // year known and one added in the report.
    outcome.records = data;
    appendRecord(outcome.records, *utf8ToCp1251("Борис"), BorisBorn, true);
    outcome.report.added = 1;
    outcome.stateFile = "state after Борис";
    return true;
}

// The test account with sync at start off; tests that want the start sync copy it and turn that
// on.
const DavAccount Account = {"https://dav.example.org/anna/contacts/", "anna", "", false};

// Writes the account into the run's folder before the program starts.
std::function<void(const QString&)> withAccount(DavAccount account)
{
    // Written before the program starts; a failed write fails the test from inside the lambda.
    return [account](const QString& dir) { QVERIFY(writeDavAccount(dir.toStdString(), account)); };
}

QAction* action(const char* name)
{
    // Found by object name; null when the database window has no such action.
    return BaseForm->findChild<QAction*>(QString::fromLatin1(name));
}

AddressBookDialog* dialog()
{
    return BaseForm->findChild<AddressBookDialog*>();
}

QString cell(int row, int column)
{
    // Rows are counted from 1 as the test's records are, hence row - 1: cell(2, 0) reads the name
    // in the grid's second row.
    return BaseForm->StringGrid1->model()->index(row - 1, column).data().toString();
}

// The text of the sync's report as shown, which is then closed; empty when none shows.
QString reportText()
{
    // Only a visible box counts, and accepting it closes it, so the next call does not read the
    // same report again.
    for (QMessageBox* report : BaseForm->findChildren<QMessageBox*>(u"SyncReport"_s))
        if (report->isVisible()) {
            report->accept();
            return report->text();
        }
    return {};
}

bool syncEnds()
{
    // qWaitFor runs the event loop meanwhile; false means the sync was still busy after 10 s.
    return QTest::qWaitFor([] { return !addressBookSync()->busy(); }, 10'000);
}

bool dialogWorkEnds()
{
    return QTest::qWaitFor([] { return !dialog()->busy(); }, 10'000);
}

// Whether any file under folder holds the bytes.
bool anyFileHolds(const QString& folder, const QByteArray& bytes)
{
    // Hidden files and subfolders are searched too.
    for (QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); files.hasNext();)
        if (fileBytes(files.next()).contains(bytes))
            return true;
    return false;
}

}  // namespace

class AddressBookTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeServer> server;
    PaintWatch* paintWatch = nullptr;

private slots:
    void init()
    {
        // A new fake each test: by default every URL checked is an address book and every sync
        // adds Борис. The work goes in before each test builds its ProgramRun.
        server = std::make_shared<FakeServer>();
        server->answer = [](const std::string&, DavCheck& check, Result&) {
            check.addressBook = true;
            return true;
        };
        server->syncWith = addBoris;
        setAddressBookWork(server->work(server));
        paintWatch = new PaintWatch(*server);
        qApp->installEventFilter(paintWatch);
    }

    void cleanup()
    {
        // The window's work is replaced with an empty one; a thread still running a lambda keeps
        // its fake alive through the shared pointer.
        delete paintWatch;
        setAddressBookWork({});
        QVERIFY(!server->onWindowThread);
        QVERIFY(!server->beforeFirstPaint);
    }

    void theDialogSavesTheAccountAndKeepsThePasswordInTheKeyringOnly()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)));
        QVERIFY(openDatabaseWindow());
        QStringList items;
        // The items after the first four of the menu: items.mid(4) starts at the contacts items.
        for (const QAction* a : BaseForm->findChild<QMenu*>(u"MenuFile"_s)->actions())
            items << (a->isSeparator() ? u"—"_s : a->text());
        QCOMPARE(items.mid(4), QStringList({u"Импорт контактов (vCard)…"_s, u"Экспорт контактов (vCard)…"_s,
                                            u"Экспорт в календарь (iCalendar)…"_s, u"Адресная книга и календарь…"_s,
                                            u"Синхронизировать адресную книгу"_s, u"—"_s, u"Закрыть"_s}));

        action("DavAccount")->trigger();
        AddressBookDialog* shown = dialog();
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->windowTitle(), u"Адресная книга и календарь"_s);
        QCOMPARE(shown->PasswordEdit->echoMode(), QLineEdit::Password);
        // Each field must have a label naming it as its buddy and an accessible name of its own.
        for (QLineEdit* field : {shown->UrlEdit, shown->UserEdit, shown->PasswordEdit, shown->CalendarEdit}) {
            const auto labels = shown->findChildren<QLabel*>();
            QVERIFY(std::any_of(labels.begin(), labels.end(), [field](QLabel* label) { return label->buddy() == field; }));
            QVERIFY(!field->accessibleName().isEmpty());
        }

        shown->UrlEdit->setText(QString::fromStdString(Account.addressBookUrl));
        type(shown->UserEdit, u"anna"_s);
        type(shown->PasswordEdit, QString::fromStdString(Password));
        shown->CalendarEdit->setText(u"https://dav.example.org/anna/birthdays/"_s);
        shown->SyncAtStartBox->setChecked(true);
        // The spin box starts at the value it shows as "нет".
        QCOMPARE(shown->AlarmBox->text(), u"нет"_s);
        shown->AlarmBox->setValue(3);

        // A keyring that refuses keeps the dialog open and writes no account.
        server->storeFailure = "связка ключей заблокирована";
        shown->OkButton->click();
        QVERIFY(dialogWorkEnds());
        QCOMPARE(run.errors, QStringList({u"Пароль не сохранён: связка ключей заблокирована."_s}));
        QVERIFY(shown->isVisible());
        DavAccount saved;
        // Reading with no account saved still succeeds, with an empty URL.
        QVERIFY(readDavAccount(run.dir.toStdString(), saved));
        QVERIFY(saved.addressBookUrl.empty());

        server->storeFailure.clear();
        shown->OkButton->click();
        QVERIFY(dialogWorkEnds());
        QVERIFY(!shown->isVisible());
        QCOMPARE(server->stores, 1);
        QCOMPARE(server->keyring.at("anna"), Password);
        QVERIFY(readDavAccount(run.dir.toStdString(), saved));
        QCOMPARE(saved.addressBookUrl, Account.addressBookUrl);
        QVERIFY(saved.userName == "anna");
        QVERIFY(saved.calendarUrl == "https://dav.example.org/anna/birthdays/");
        QVERIFY(saved.syncAtStart);
        QCOMPARE(saved.alarmDays, 3);
        // The password is in the fake's keyring only: no file under the run's folder, hidden ones
        // included, holds its bytes.
        QVERIFY(!anyFileHolds(run.dir, QByteArray::fromStdString(Password)));

        // Opened again: the account as saved, the password only said to be kept, and OK with the
        // field left empty keeps it as it is.
        action("DavAccount")->trigger();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->UrlEdit->text(), QString::fromStdString(Account.addressBookUrl));
        QVERIFY(shown->SyncAtStartBox->isChecked());
        QCOMPARE(shown->AlarmBox->value(), 3);
        QVERIFY(shown->PasswordEdit->text().isEmpty());
        // Whether a password is kept is learned from readPassword after the dialog shows, so the
        // test waits for it.
        QVERIFY(QTest::qWaitFor([shown] { return shown->passwordKept(); }));
        QCOMPARE(shown->PasswordEdit->placeholderText(), u"сохранён в связке ключей"_s);
        // Return from the user field acts as OK; with the password field empty nothing is stored
        // again (stores stays 1) and no new error is said.
        shown->UserEdit->setFocus();
        press(Qt::Key_Return);
        QVERIFY(!shown->isVisible());
        QCOMPARE(server->stores, 1);
        QCOMPARE(run.errors.size(), 1);
    }

    void checkSaysWhatTheServerAnsweredAndListsWhatItFound()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)));
        QVERIFY(openDatabaseWindow());
        // The first three cases type no password and still log in, so the check then uses the one
        // kept in the keyring.
        server->keyring["anna"] = Password;
        action("DavAccount")->trigger();
        AddressBookDialog* shown = dialog();
        shown->UserEdit->setText(u"anna"_s);

        const DavCollection book{"https://dav.example.org/anna/contacts/", "Контакты", true, false};
        const DavCollection calendar{"https://dav.example.org/anna/birthdays/", "", false, true};
        // Captures book and calendar by reference; both outlive every check in this test. Only the
        // server's root lists collections.
        server->answer = [&](const std::string& url, DavCheck& check, Result&) {
            check.addressBook = url == book.url;
            check.calendar = url == calendar.url;
            if (url == "https://dav.example.org/")
                check.collections = {book, calendar};
            return true;
        };
        struct Case {
            QString url;
            QString calendarUrl;
            QString typedPassword;
            QString says;
            QStringList listed;
        };
        // The cases in turn: the book alone; a calendar URL that is the book, so it is not a
        // calendar and has none below; the root, listing the book by its name and the calendar by
        // URL as it has none; and a typed wrong password, answered with 401.
        const Case cases[] = {
            {u"https://dav.example.org/anna/contacts/"_s, {}, {}, u"Сервер ответил, вход выполнен.\nПо адресу адресной книги — адресная книга."_s, {}},
            {u"https://dav.example.org/anna/contacts/"_s, u"https://dav.example.org/anna/contacts/"_s, {},
             u"Сервер ответил, вход выполнен.\nПо адресу адресной книги — адресная книга.\n"
             "По адресу календаря не календарь, и календарей под ним не найдено."_s, {}},
            {u"https://dav.example.org/"_s, {}, {},
             u"Сервер ответил, вход выполнен.\nПо этому адресу не адресная книга; адресные книги, найденные под ним, — в списке ниже: выберите одну."_s,
             {u"Контакты — адресная книга"_s, u"https://dav.example.org/anna/birthdays/ — календарь"_s}},
            {u"https://dav.example.org/anna/contacts/"_s, {}, u"не тот"_s,
             u"Проверка не удалась: сервер не принял имя пользователя и пароль (ответ 401)."_s, {}},
        };
        for (const Case& c : cases) {
            shown->UrlEdit->setText(c.url);
            shown->CalendarEdit->setText(c.calendarUrl);
            shown->PasswordEdit->setText(c.typedPassword);
            shown->CheckButton->click();
            QVERIFY(dialogWorkEnds());
            QCOMPARE(shown->CheckResult->text(), c.says);
            QStringList listed;
            for (int i = 0; i < shown->Collections->count(); ++i)
                listed << shown->Collections->item(i)->text();
            QCOMPARE(listed, c.listed);
            // The list shows only when the check found collections.
            QCOMPARE(shown->Collections->isVisible(), !c.listed.isEmpty());
        }

        // Picking from the list fills the field of its kind.
        shown->PasswordEdit->clear();
        shown->UrlEdit->setText(u"https://dav.example.org/"_s);
        shown->CheckButton->click();
        QVERIFY(dialogWorkEnds());
        // Row 1 is the calendar, so it fills the calendar field; row 0, the address book, fills
        // the address book URL.
        shown->Collections->setCurrentRow(1);
        QCOMPARE(shown->CalendarEdit->text(), u"https://dav.example.org/anna/birthdays/"_s);
        shown->Collections->setCurrentRow(0);
        QCOMPARE(shown->UrlEdit->text(), u"https://dav.example.org/anna/contacts/"_s);

        // A slow server: the check waits behind its progress dialog, and cancelling it drops the answer.
        shown->CheckResult->clear();
        // With the gate closed the check stays at the fake's gate, so its progress dialog stays
        // up.
        server->gateOpen = false;
        shown->CheckButton->click();
        QVERIFY(shown->busy() && !shown->isEnabled());
        QProgressDialog* progress = shown->progressDialog();
        QCOMPARE(progress->windowTitle(), u"Проверка адресной книги"_s);
        QCOMPARE(progress->labelText(), u"Связь с сервером dav.example.org…"_s);
        // The progress dialog's one push button is its cancel: the dialog is free at once, though
        // the check's thread is still held at the gate.
        progress->findChild<QPushButton*>()->click();
        QVERIFY(!shown->busy() && shown->isEnabled());
        server->gateOpen = true;
        // Opening the gate lets the abandoned check finish; 100 ms gives its answer time to
        // arrive, and it must not show.
        QTest::qWait(100);
        QVERIFY(shown->CheckResult->text().isEmpty());
        QVERIFY(run.errors.isEmpty());
        shown->reject();
    }

    void menuSyncAppliesReportsAndIsRefusedWhenTheRecordsChanged()
    {
        ProgramRun run(databaseBytes(testData(OneRecord)));
        QVERIFY(openDatabaseWindow());
        // With no account yet the sync opens the dialog.
        action("DavSync")->trigger();
        QVERIFY(dialog() && dialog()->isVisible());
        dialog()->reject();
        QVERIFY(writeDavAccount(run.dir.toStdString(), Account));
        server->keyring["anna"] = Password;

        server->gateOpen = false;
        action("DavSync")->trigger();
        AddressBookSync* sync = addressBookSync();
        // The database window is disabled for as long as the sync runs.
        QVERIFY(sync->busy() && !BaseForm->isEnabled());
        QCOMPARE(sync->progressDialog()->windowTitle(), u"Синхронизация с адресной книгой"_s);
        server->gateOpen = true;
        QVERIFY(syncEnds());
        QVERIFY(BaseForm->isEnabled());
        QCOMPARE(BaseData.Count, 2);
        QCOMPARE(BaseForm->rowCount(), 3);
        QCOMPARE(cell(2, 0), u"Борис"_s);
        QCOMPARE(MainForm->BirthArray.size(), size_t{3});
        // The report lists added, changed, deleted and kept-as-fixed counts; addBoris gives 1, 0,
        // 0, 0.
        QCOMPARE(reportText(), u"добавлено 1, изменено 0, удалено 0, оставлено как исправлено вручную 0"_s);
        QVERIFY(run.errors.isEmpty());

        // Records changed while the sync ran: its outcome is refused and nothing changes.
        server->gateOpen = false;
        action("DavSync")->trigger();
        // syncs reaches 2 as the second sync enters, before the gate, so the records change while
        // it is held.
        QVERIFY(QTest::qWaitFor([this] { return server->syncs == 2; }));
        // Removes Борис; before is taken after this, so a refused outcome must leave the records
        // exactly so.
        QVERIFY(removeRecord(BaseData, 2));
        const std::string before = formatDatabase(BaseData);
        server->gateOpen = true;
        QVERIFY(syncEnds());
        QCOMPARE(run.errors, QStringList({u"Адресная книга не синхронизирована: записи изменились, пока шла синхронизация; запустите её ещё раз."_s}));
        QCOMPARE(formatDatabase(BaseData), before);
        QVERIFY(reportText().isEmpty());

        // Cancelled: the window waits for the server to let go, then nothing is applied or said.
        server->gateOpen = false;
        action("DavSync")->trigger();
        // With the gate heeding cancel, the held sync leaves the gate once asked to stop and
        // returns false unsynced.
        sync->progressDialog()->findChild<QPushButton*>()->click();
        QVERIFY(syncEnds());
        QVERIFY(BaseForm->isEnabled());
        QCOMPARE(formatDatabase(BaseData), before);
        // A cancel adds no error: still only the refusal from before.
        QCOMPARE(run.errors.size(), 1);
        QVERIFY(reportText().isEmpty());
    }

    void startSyncAppliesSilentlyAfterTheFirstPaintAndIsSaved()
    {
        DavAccount account = Account;
        account.syncAtStart = true;
        server->keyring["anna"] = Password;
        // The account and password are in place before the program starts, so the start sync can
        // run at once.
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {}, withAccount(account));
        // Applied without the database window ever opened, and with no report shown.
        QVERIFY(QTest::qWaitFor([] { return BaseData.Count == 2; }));
        QVERIFY(!addressBookSync()->busy());
        QCOMPARE(MainForm->BirthArray.size(), size_t{3});
        QCOMPARE(BaseForm->rowCount(), 3);
        QVERIFY(reportText().isEmpty());
        QVERIFY(run.errors.isEmpty());
        // The database window was never opened, yet what came is saved at exit.
        MainForm->close();
        DataTypeV2 saved;
        // Names counts from 1 like the records: index 2 is Борис, saved on closing the reminder
        // window.
        BaseRead(run.databaseOnDisk(), saved);
        QCOMPARE(saved.Count, 2);
        QCOMPARE(saved.Names[2], *utf8ToCp1251("Борис"));
    }

    void aStartSyncWaitsWhileTheRecordEditorIsOpen()
    {
        DavAccount account = Account;
        account.syncAtStart = true;
        server->keyring["anna"] = Password;
        // The start sync will wait at the gate, so the editor can be opened before it answers.
        server->gateOpen = false;
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {}, withAccount(account));
        QVERIFY(QTest::qWaitFor([this] { return server->syncs == 1; }));
        QVERIFY(openDatabaseWindow());
        // Opens the record editor, which disables the database window.
        BaseForm->N2Click();
        QVERIFY(AddForm.made() && AddForm->isVisible() && !BaseForm->isEnabled());
        server->gateOpen = true;
        QVERIFY(QTest::qWaitFor([this] { return server->syncsReturned == 1; }));
        // The editor holds record 1's place: the records change only once it has closed.
        QTest::qWait(800);
        QCOMPARE(BaseData.Count, 1);
        AddForm->close();
        QVERIFY(QTest::qWaitFor([] { return BaseData.Count == 2; }));
        QCOMPARE(BaseForm->rowCount(), 3);
        QVERIFY(run.errors.isEmpty());
    }

    void aFailedStartSyncShowsNothingAndTheMenuSyncSaysWhy()
    {
        DavAccount account = Account;
        account.syncAtStart = true;
        server->keyring["anna"] = Password;
        // Every sync fails, the start sync included; its failure shows nothing at start.
        server->syncWith = [](const DataTypeV2&, DavSyncOutcome&, Result& result) {
            result = Result::failure("нет связи с сервером «dav.example.org».");
            return false;
        };
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {}, withAccount(account));
        QVERIFY(QTest::qWaitFor([this] { return server->syncsReturned == 1 && !addressBookSync()->busy(); }));
        QVERIFY(run.errors.isEmpty());
        QCOMPARE(BaseData.Count, 1);

        QVERIFY(openDatabaseWindow());
        server->syncWith = [](const DataTypeV2&, DavSyncOutcome&, Result& result) {
            result = Result::failure("сервер ответил 503");
            return false;
        };
        action("DavSync")->trigger();
        QVERIFY(syncEnds());
        // The menu sync's failure leads, with a period added to "сервер ответил 503"; the start
        // failure follows once, its text already ending in a period, so none is added.
        QCOMPARE(run.errors, QStringList({u"Адресная книга не синхронизирована: сервер ответил 503.\n"
                                          "Синхронизация при запуске программы тоже не удалась: нет связи с сервером «dav.example.org»."_s}));
        // Said once: the next sync speaks of itself only.
        server->syncWith = addBoris;
        action("DavSync")->trigger();
        QVERIFY(syncEnds());
        QCOMPARE(reportText(), u"добавлено 1, изменено 0, удалено 0, оставлено как исправлено вручную 0"_s);
    }

    void noSyncAtStartWhenTheBoxIsOff()
    {
        server->keyring["anna"] = Password;
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {}, withAccount(Account));
        QTest::qWait(300);
        // With the box off no sync is made in the first 300 ms.
        QCOMPARE(server->syncs.load(), 0);
        QVERIFY(!addressBookSync()->busy());
    }

    void closingWhileTheStartSyncRunsNeitherHangsNorLosesAnything()
    {
        DavAccount account = Account;
        account.syncAtStart = true;
        server->keyring["anna"] = Password;
        // A server that keeps the sync waiting whatever the program asks.
        server->gateOpen = false;
        // The closing program cannot get this sync to stop: it returns only once the gate opens.
        server->gateHeedsCancel = false;
        // Held in an optional so the run can be ended mid-test and its closing timed.
        std::optional<ProgramRun> run;
        run.emplace(databaseBytes(testData(OneRecord)), TestNow, std::map<QString, QByteArray>{}, withAccount(account));
        QVERIFY(QTest::qWaitFor([this] { return server->syncs == 1; }));
        // The window takes input meanwhile: a record added by hand is saved at exit.
        QVERIFY(openDatabaseWindow());
        // Added straight to the records with year unknown while the sync is held.
        appendRecord(BaseData, *utf8ToCp1251("Вера"), BorisBorn, false);
        BaseForm->close();
        const std::string expected = formatDatabase(BaseData);
        QElapsedTimer closing;
        closing.start();
        MainForm->close();
        const std::string saved = run->databaseOnDisk();
        run.reset();
        // The program must close within 8 s though the sync is still held.
        QVERIFY(closing.elapsed() < 8000);
        QCOMPARE(saved, expected);
        server->gateOpen = true;
        // The abandoned sync is let go and waited for, so it ends before the next test; the extra
        // 100 ms lets its thread finish.
        QVERIFY(QTest::qWaitFor([this] { return server->syncsReturned == 1; }));
        QTest::qWait(100);
    }

    void withoutTheModuleTheSyncSaysSo()
    {
        // No fake work: the sync goes to the real module.
        setAddressBookWork({});
        QString why;
        ProgramRun run(databaseBytes(testData(OneRecord)), TestNow, {}, withAccount(Account));
        // When the module loads, the sync would reach a real server, so the test is skipped.
        if (moduleFunction(u"kalvena-dav.so"_s, "kalvenaDavSync", why))
            QSKIP("the module is built: this run would reach for the network");
        QVERIFY(openDatabaseWindow());
        action("DavSync")->trigger();
        QVERIFY(syncEnds());
        QCOMPARE(run.errors.size(), 1);
        // The message names the part of the program that does not load and then the file, whose
        // name is cut off by the comparison.
        QVERIFY2(run.errors[0].startsWith(u"Адресная книга не синхронизирована: не загружается часть программы, которая "
                                          "связывается с адресной книгой и календарём (Файл «"_s),
                 qPrintable(run.errors[0]));
    }
};

QTEST_MAIN(AddressBookTest)
#include "test_address_book.moc"

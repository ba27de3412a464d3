/*
 * Edits the address book and calendar account (server addresses, user name, reminder days, sync at
 * start), checks it against the server, and stores a typed password in the keyring before writing
 * the account. Server and keyring calls run on other threads through work_. A check or save goes
 * through runJob, which disables the dialog and shows a modal progress dialog. A serial tells each
 * such job from a later one, so a late result is dropped. Each opening reloads the saved account
 * and counts itself in opened_, which lets a keyring lookup from an earlier opening be ignored.
 * Closing in any way clears the password field.
 */
#include "windows/database/AddressBookDialog.h"

#include "windows/database/Setup.h"
#include "platform/Design.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "platform/SingleLine.h"
#include "store/ICalendar.h"
#include "store/BaseData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <algorithm>
#include <new>

using namespace Qt::StringLiterals;

namespace {

// Minimum width in pixels of each text field.
constexpr int FieldWidth = 330;
// The list of found collections is this many text lines high.
constexpr int ListLines = 6;

// Shown as the password field's placeholder when the keyring holds a password for the account.
const QString KeptPasswordNote = u"сохранён в связке ключей"_s;

// Data roles of a list item: the collection's address and whether it is an address book or a
// calendar. They start at Qt::UserRole so that they stay clear of Qt's own roles.
enum CollectionRole { UrlRole = Qt::UserRole, AddressBookRole, CalendarRole };

// Trims the message and drops every trailing full stop, so "timeout.." becomes "timeout", ready to
// be quoted inside a longer sentence.
QString reasonText(const Result& result)
{
    QString text = QString::fromStdString(result.message).trimmed();
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The server as the progress dialog names it: its host, or the address itself when it has none.
QString serverName(const std::string& url)
{
    // A text with no scheme, which QUrl takes as a path, has an empty host and is named whole.
    const QString text = QString::fromStdString(url);
    const QString host = QUrl(text).host();
    return host.isEmpty() ? text : host;
}

QLineEdit* makeField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumWidth(FieldWidth);
    takeOneLine(field);
    return field;
}

}  // namespace

// The running check or save: the progress dialog it shows, the progress its thread reports into,
// and its serial from runJob.
struct AddressBookDialog::Job {
    QProgressDialog* dialog = nullptr;
    std::shared_ptr<WorkProgress> progress;
    uint64_t serial = 0;
};

AddressBookDialog::AddressBookDialog(QWidget* parent)
    : QDialog(parent, FixedDialogFlags)
{
    setObjectName(u"AddressBookDialog"_s);
    keepToTitleBarButtons(this);
    setWindowTitle(u"Адресная книга и календарь"_s);
    setFont(Design::dialogFont());
    // The database window waits while its dialog is open, as it does for its other dialogs.
    setWindowModality(Qt::ApplicationModal);

    // SetFixedSize sizes the dialog to its layout's hint and keeps it there, so the dialog grows
    // when the check result and the list appear.
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    int row = 0;
    // Each caption labels its field: the buddy link gives the mnemonic, and the accessible name
    // drops '&' and ':', so "&Пароль:" becomes "Пароль".
    const auto addField = [&](const QString& caption, QLineEdit* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    UrlEdit = makeField(this, "UrlEdit");
    UserEdit = makeField(this, "UserEdit");
    PasswordEdit = makeField(this, "PasswordEdit");
    // Typed characters are masked; the field never gets a saved password, only a note that one is
    // kept.
    PasswordEdit->setEchoMode(QLineEdit::Password);
    CalendarEdit = makeField(this, "CalendarEdit");
    addField(u"&Адрес адресной книги (CardDAV):"_s, UrlEdit);
    addField(u"&Имя пользователя:"_s, UserEdit);
    addField(u"&Пароль:"_s, PasswordEdit);
    addField(u"Адрес &календаря (CalDAV), если нужен:"_s, CalendarEdit);

    // The calendar's events remind as the calendar export's do: that many days before, or not at all.
    AlarmBox = new QSpinBox(this);
    AlarmBox->setObjectName(u"AlarmBox"_s);
    // -1 is the lowest value and shows as "нет", meaning no reminder; 0 up to MaxAlarmDays are
    // days before.
    AlarmBox->setRange(-1, MaxAlarmDays);
    AlarmBox->setSpecialValueText(u"нет"_s);
    auto* alarmLabel = new QLabel(u"&Напоминание в календаре, за дней:"_s, this);
    alarmLabel->setBuddy(AlarmBox);
    AlarmBox->setAccessibleName(u"Напоминание в календаре, за дней"_s);
    grid->addWidget(alarmLabel, row, 0);
    grid->addWidget(AlarmBox, row++, 1, Qt::AlignLeft);

    SyncAtStartBox = new QCheckBox(u"Синхронизировать при запуске"_s, this);
    SyncAtStartBox->setObjectName(u"SyncAtStartBox"_s);
    grid->addWidget(SyncAtStartBox, row++, 0, 1, 2);

    CheckResult = new QLabel(this);
    CheckResult->setObjectName(u"CheckResult"_s);
    CheckResult->setWordWrap(true);
    // The result can be selected and copied, but not edited.
    CheckResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CheckResult->setAccessibleName(u"Итог проверки"_s);
    // Hidden until the first check ends; each opening hides it again.
    CheckResult->hide();
    grid->addWidget(CheckResult, row++, 0, 1, 2);

    Collections = new QListWidget(this);
    Collections->setObjectName(u"Collections"_s);
    Collections->setAccessibleName(u"Найденные адресные книги и календари"_s);
    // Six text lines plus 4 pixels for the frame.
    Collections->setFixedHeight(Collections->fontMetrics().height() * ListLines + 4);
    Collections->hide();
    grid->addWidget(Collections, row++, 0, 1, 2);
    // Picked by the user's own choice only: the list making its first row current as it takes the
    // focus must not overwrite a field.
    connect(Collections, &QListWidget::itemSelectionChanged, this, &AddressBookDialog::showCollection);

    auto* buttons = new QHBoxLayout;
    CheckButton = new QPushButton(u"Проверить"_s, this);
    CheckButton->setObjectName(u"CheckButton"_s);
    OkButton = new QPushButton(u"OK"_s, this);
    OkButton->setObjectName(u"OkButton"_s);
    OkButton->setFont(Design::dialogFont(true));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(u"Отмена"_s, this);
    CancelButton->setObjectName(u"CancelButton"_s);
    for (QPushButton* button : {CheckButton, OkButton, CancelButton})
        button->setMinimumWidth(75);
    buttons->addWidget(CheckButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, row++, 0, 1, 2);

    connect(CheckButton, &QPushButton::clicked, this, &AddressBookDialog::checkAccount);
    connect(OkButton, &QPushButton::clicked, this, &AddressBookDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &AddressBookDialog::reject);
}

// A job's progress dialog has no parent, so it is deleted here; the busy cursor runJob pushed is
// popped to keep the cursor stack balanced.
AddressBookDialog::~AddressBookDialog()
{
    if (job_ && job_->dialog) {
        delete job_->dialog;
        QGuiApplication::restoreOverrideCursor();
    }
}

// Does nothing without the database window. The dialog is a child of that window and is reused, so
// it keeps at most one instance there.
void openAddressBookDialog()
{
    if (!BaseForm.made())
        return;
    auto* dialog = BaseForm->findChild<AddressBookDialog*>();
    if (!dialog)
        dialog = new AddressBookDialog(BaseForm);
    dialog->openWithAccount();
}

void AddressBookDialog::openWithAccount()
{
    // A shown dialog is not reloaded, which would overwrite what the user has typed; while a job
    // runs it is left alone too.
    if (isVisible() || busy())
        return;
    DavAccount account;
    // When the saved account cannot be read, an error box shows and the dialog stays closed.
    if (const Result read = readDavAccount(StartDir, account); !read) {
        showErrorBox(read);
        return;
    }
    UrlEdit->setText(QString::fromStdString(account.addressBookUrl));
    UserEdit->setText(QString::fromStdString(account.userName));
    CalendarEdit->setText(QString::fromStdString(account.calendarUrl));
    SyncAtStartBox->setChecked(account.syncAtStart);
    AlarmBox->setValue(account.alarmDays);
    // The password field always starts empty; a kept password is only announced by the
    // placeholder.
    PasswordEdit->clear();
    CheckResult->clear();
    CheckResult->hide();
    Collections->clear();
    Collections->hide();
    // Any lookup still running from the last opening now finds its opening number out of date and
    // changes nothing.
    ++opened_;
    passwordKept_ = false;
    PasswordEdit->setPlaceholderText({});
    PasswordEdit->setAccessibleDescription({});
    // The keyring is asked only when both the address and the user name are saved.
    if (!account.addressBookUrl.empty() && !account.userName.empty())
        lookForKeptPassword(account);
    show();
    raise();
    activateWindow();
    UrlEdit->setFocus();
}

// The keyring may ask the user to unlock it and keep the caller waiting: it is asked on a thread,
// and only whether it keeps a password comes back.
void AddressBookDialog::lookForKeptPassword(const DavAccount& account)
{
    // Shared by the thread and the completion, so it lives as long as either needs it.
    auto kept = std::make_shared<bool>(false);
    const AddressBookWork work = addressBookWork();
    work_.run(
        [work, account, kept](WorkProgress&) {
            try {
                std::string password;
                Result result;
                *kept = work.readPassword(account, password, result) && !password.empty();
                forgetPassword(password);
            } catch (const std::bad_alloc&) {
                *kept = false;
            }
        },
        [this, kept, opening = opened_] {
            // A lookup from an earlier opening neither touches the fields nor emits workEnded.
            if (opening != opened_)
                return;
            passwordKept_ = *kept;
            PasswordEdit->setPlaceholderText(passwordKept_ ? KeptPasswordNote : QString());
            PasswordEdit->setAccessibleDescription(passwordKept_ ? u"Пароль %1"_s.arg(KeptPasswordNote) : QString());
            emit workEnded();
        });
}

// Text fields are trimmed. The password is not part of the account.
DavAccount AddressBookDialog::typedAccount() const
{
    DavAccount account;
    account.addressBookUrl = UrlEdit->text().trimmed().toStdString();
    account.userName = UserEdit->text().trimmed().toStdString();
    account.calendarUrl = CalendarEdit->text().trimmed().toStdString();
    account.syncAtStart = SyncAtStartBox->isChecked();
    account.alarmDays = AlarmBox->value();
    return account;
}

bool AddressBookDialog::busy() const
{
    return job_ != nullptr;
}

QProgressDialog* AddressBookDialog::progressDialog() const
{
    return job_ ? job_->dialog : nullptr;
}

void AddressBookDialog::runJob(const QString& title, const QString& label, std::function<void(WorkProgress&)> work,
                               std::function<void()> then)
{
    // The counter is shared by all instances; its numbers only need to differ from job to job.
    static uint64_t jobs = 0;
    job_ = std::make_unique<Job>();
    job_->serial = ++jobs;
    // Disabled with a busy cursor until endJob; its completion or cancel undoes both.
    setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // A completion whose job was cancelled or replaced finds job_ gone or with another serial and
    // does nothing.
    job_->progress = work_.run(std::move(work), [this, serial = job_->serial, then = std::move(then)] {
        if (!job_ || job_->serial != serial)
            return;
        // Read before endJob, which resets job_. A job stopped by its progress runs no follow-up,
        // but workEnded is still emitted.
        const bool cancelled = job_->progress->stopping();
        endJob();
        if (!cancelled)
            then();
        emit workEnded();
    });
    // A cancelled check or save is simply left to end on its thread; what it finds is dropped.
    job_->dialog = makeWorkProgressDialog(title, label, font(), job_->progress, [this] {
        if (!job_)
            return;
        job_->progress->cancelled = true;
        endJob();
        emit workEnded();
    });
}

void AddressBookDialog::endJob()
{
    // Needs a job with its dialog; the dialog is deleted later because this may run from within
    // the dialog's own cancel signal.
    job_->dialog->hide();
    job_->dialog->deleteLater();
    job_.reset();
    QGuiApplication::restoreOverrideCursor();
    setEnabled(true);
    activateWindow();
}

void AddressBookDialog::checkAccount()
{
    if (busy())
        return;
    // The check uses the typed values, not the saved account, so an address can be tried before
    // OK.
    const DavAccount account = typedAccount();
    if (account.addressBookUrl.empty()) {
        showErrorBox(u"Не указан адрес адресной книги"_s);
        return;
    }
    struct Found {
        Result book;
        Result calendar;
        bool bookChecked = false;
        bool calendarChecked = false;
        DavCheck bookCheck;
        DavCheck calendarCheck;
    };
    auto found = std::make_shared<Found>();
    // The typed password is copied for the thread; when the field is empty, the keyring's password
    // is read into the copy instead.
    auto password = std::make_shared<std::string>(PasswordEdit->text().toStdString());
    const AddressBookWork work = addressBookWork();
    runJob(u"Проверка адресной книги"_s, u"Связь с сервером %1…"_s.arg(serverName(account.addressBookUrl)),
           [work, account, password, found](WorkProgress& progress) {
               try {
                   if (password->empty()) {
                       // A failed read leaves its reason in found->book, with bookChecked still
                       // false.
                       if (!work.readPassword(account, *password, found->book))
                           return;
                       if (password->empty()) {
                           found->book = failedWith(u"пароль не введён, а в связке ключей его нет"_s);
                           return;
                       }
                   }
                   found->bookChecked =
                       work.check(account, *password, account.addressBookUrl, found->bookCheck, found->book, &progress);
                   // The calendar address is checked only after the address book check succeeded
                   // and when the job was not cancelled.
                   if (found->bookChecked && !account.calendarUrl.empty() && !progress.stopping())
                       found->calendarChecked = work.check(account, *password, account.calendarUrl, found->calendarCheck,
                                                           found->calendar, &progress);
               } catch (const std::bad_alloc&) {
                   found->bookChecked = false;
                   found->book = failedWith(u"не хватило памяти"_s);
               }
               forgetPassword(*password);
           },
           [this, found, account] {
               QStringList lines;
               Collections->clear();
               if (!found->bookChecked) {
                   // A failed check whose result still reads as success has no reason of its own
                   // and is shown as the server not answering.
                   lines << u"Проверка не удалась: %1."_s.arg(found->book ? u"сервер не ответил"_s : reasonText(found->book));
               } else {
                   lines << u"Сервер ответил, вход выполнен."_s;
                   // The member pointer picks which flag to look for, addressBook or calendar, in
                   // the collections a check found.
                   const auto hasKind = [](const DavCheck& check, bool DavCollection::*kind) {
                       return std::any_of(check.collections.begin(), check.collections.end(),
                                          [kind](const DavCollection& c) { return c.*kind; });
                   };
                   const DavCheck& book = found->bookCheck;
                   // Three outcomes: the address is itself an address book, it is not but address
                   // books were found under it, or none was found.
                   if (book.addressBook)
                       lines << u"По адресу адресной книги — адресная книга."_s;
                   else if (hasKind(book, &DavCollection::addressBook))
                       lines << u"По этому адресу не адресная книга; адресные книги, найденные под ним, — в списке ниже: выберите одну."_s;
                   else
                       lines << u"По этому адресу не адресная книга, и адресных книг под ним не найдено."_s;
                   if (!account.calendarUrl.empty()) {
                       const DavCheck& calendar = found->calendarCheck;
                       if (!found->calendarChecked)
                           lines << u"Адрес календаря проверить не удалось: %1."_s.arg(
                               found->calendar ? u"сервер не ответил"_s : reasonText(found->calendar));
                       else if (calendar.calendar)
                           lines << u"По адресу календаря — календарь."_s;
                       else if (hasKind(calendar, &DavCollection::calendar))
                           lines << u"По адресу календаря не календарь; календари, найденные под ним, — в списке ниже."_s;
                       else
                           lines << u"По адресу календаря не календарь, и календарей под ним не найдено."_s;
                   }
                   // Both checks' collections go into one list. An address already listed is
                   // skipped, as is a collection that is neither kind.
                   for (const DavCheck* check : {&found->bookCheck, &found->calendarCheck}) {
                       for (const DavCollection& collection : check->collections) {
                           const QString url = QString::fromStdString(collection.url);
                           // Both checks may find the same collections under one server root.
                           bool listed = false;
                           for (int i = 0; i < Collections->count() && !listed; ++i)
                               listed = Collections->item(i)->data(UrlRole).toString() == url;
                           if (listed || (!collection.addressBook && !collection.calendar))
                               continue;
                           const QString kind = collection.addressBook && collection.calendar
                                                    ? u"адресная книга и календарь"_s
                                                    : collection.addressBook ? u"адресная книга"_s : u"календарь"_s;
                           // A collection without a name is listed by its address; the tooltip
                           // always shows the address.
                           const QString name = collection.name.empty() ? url : QString::fromStdString(collection.name);
                           auto* item = new QListWidgetItem(u"%1 — %2"_s.arg(name, kind), Collections);
                           item->setToolTip(url);
                           item->setData(UrlRole, url);
                           item->setData(AddressBookRole, collection.addressBook);
                           item->setData(CalendarRole, collection.calendar);
                       }
                   }
               }
               CheckResult->setText(lines.join(u'\n'));
               CheckResult->show();
               // The list shows only when there is something to pick.
               Collections->setVisible(Collections->count() > 0);
           });
}

// An item that is both an address book and a calendar fills only the address book field, since
// that flag is tested first.
void AddressBookDialog::showCollection()
{
    const QList<QListWidgetItem*> picked = Collections->selectedItems();
    if (picked.isEmpty())
        return;
    const QListWidgetItem* item = picked.front();
    const QString url = item->data(UrlRole).toString();
    if (item->data(AddressBookRole).toBool())
        UrlEdit->setText(url);
    else if (item->data(CalendarRole).toBool())
        CalendarEdit->setText(url);
}

void AddressBookDialog::accept()
{
    if (busy())
        return;
    const DavAccount account = typedAccount();
    // The address book address is required only with a calendar address or sync at start; an
    // account with all three empty can be saved.
    if (account.addressBookUrl.empty() && (!account.calendarUrl.empty() || account.syncAtStart)) {
        showErrorBox(u"Не указан адрес адресной книги"_s);
        return;
    }
    // With no typed password the keyring is not touched, and the account is written at once.
    if (PasswordEdit->text().isEmpty()) {
        writeAccount(account);
        return;
    }
    // The keyring keeps the password under the account's user name, so a name is needed first.
    if (account.userName.empty()) {
        showErrorBox(u"Не указано имя пользователя: пароль сохраняется для него"_s);
        return;
    }
    auto password = std::make_shared<std::string>(PasswordEdit->text().toStdString());
    auto stored = std::make_shared<Result>();
    const AddressBookWork work = addressBookWork();
    runJob(u"Сохранение пароля"_s, u"Пароль сохраняется в связке ключей…"_s,
           [work, account, password, stored](WorkProgress&) {
               try {
                   // A store that fails without giving a reason gets one here, so stored reads as
                   // a failure whenever the store did not succeed.
                   if (!work.storePassword(account, *password, *stored) && *stored)
                       *stored = failedWith(u"связка ключей не приняла пароль"_s);
               } catch (const std::bad_alloc&) {
                   *stored = failedWith(u"не хватило памяти"_s);
               }
               forgetPassword(*password);
           },
           [this, account, stored] {
               // On failure the account is not written and the dialog stays open with what was
               // typed.
               if (!*stored) {
                   showErrorBox(u"Пароль не сохранён: %1"_s.arg(reasonText(*stored)));
                   return;
               }
               writeAccount(account);
           });
}

// Only a written account closes the dialog as accepted; a write error keeps it open.
void AddressBookDialog::writeAccount(const DavAccount& account)
{
    if (const Result written = writeDavAccount(StartDir, account); !written) {
        showErrorBox(written);
        return;
    }
    PasswordEdit->clear();
    QDialog::accept();
}

void AddressBookDialog::reject()
{
    // While a check or save runs, Cancel does nothing.
    if (busy())
        return;
    PasswordEdit->clear();
    QDialog::reject();
}

void AddressBookDialog::closeEvent(QCloseEvent* event)
{
    // The close box is refused while a job runs; cancelling the progress dialog ends the job
    // first.
    if (busy()) {
        event->ignore();
        return;
    }
    PasswordEdit->clear();
    QDialog::closeEvent(event);
}

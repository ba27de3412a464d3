#include "windows/database/AddressBook.h"

#include "windows/database/AddressBookDialog.h"
#include "windows/database/Setup.h"
#include "platform/ErrorBox.h"
#include "platform/Module.h"
#include "windows/reminder/MainUnit.h"
#include "store/BaseData.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

using namespace Qt::StringLiterals;

namespace {


// How long the program, closing, waits for work still talking to a server before it leaves it.
constexpr auto StopWait = std::chrono::milliseconds(1500);

// The progress bar moves this often; work that ends sooner than the delay shows no dialog at all.
constexpr int ProgressInterval = 100;
constexpr int ProgressDelay = 300;
constexpr int ProgressWidth = 440;

// While one of the database window's dialogs is open (the record editor holds a record's place),
// the records a sync at start brings wait; they are looked at again this often.
constexpr int ApplyRetryInterval = 500;

const QString SyncTitle = u"Синхронизация с адресной книгой"_s;

template <typename Function>
Function* davFunction(const char* name, Result& result)
{
    QString why;
    auto* function = moduleFunction<Function>(DavModuleFile, name, why);
    if (!function)
        result = failedWith(u"не загружается часть программы, которая связывается с адресной книгой и календарём (%1)"_s.arg(why));
    return function;
}

AddressBookWork& currentWork()
{
    static AddressBookWork work = moduleAddressBookWork();
    return work;
}

// A reason as a longer message quotes it: without its full stop.
QString reasonText(const std::string& message)
{
    QString text = QString::fromStdString(message).trimmed();
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// "Отмена" and the close box of a progress dialog both cancel; the dialog goes when the work does.
class CancelOnClose : public QObject {
public:
    CancelOnClose(QProgressDialog* dialog, std::function<void()> cancel)
        : QObject(dialog)
        , cancel_(std::move(cancel))
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || watched != parent())
            return QObject::eventFilter(watched, event);
        event->ignore();
        cancel_();
        return true;
    }

private:
    std::function<void()> cancel_;
};

}  // namespace

AddressBookWork moduleAddressBookWork()
{
    AddressBookWork work;
    work.check = [](const DavAccount& account, const std::string& password, const std::string& url, DavCheck& check,
                    Result& result, WorkProgress* progress) {
        auto* function = davFunction<decltype(kalvenaDavCheck)>("kalvenaDavCheck", result);
        return function && function(account, password, url, check, result, progress);
    };
    work.sync = [](const std::string& folder, const DavAccount& account, const std::string& password,
                   const DataTypeV2& data, DavSyncOutcome& outcome, Result& result, WorkProgress* progress) {
        auto* function = davFunction<decltype(kalvenaDavSync)>("kalvenaDavSync", result);
        return function && function(folder, account, password, data, outcome, result, progress);
    };
    work.storePassword = [](const DavAccount& account, const std::string& password, Result& result) {
        auto* function = davFunction<decltype(kalvenaDavStorePassword)>("kalvenaDavStorePassword", result);
        return function && function(account, password, result);
    };
    work.readPassword = [](const DavAccount& account, std::string& password, Result& result) {
        auto* function = davFunction<decltype(kalvenaDavReadPassword)>("kalvenaDavReadPassword", result);
        return function && function(account, password, result);
    };
    return work;
}

const AddressBookWork& addressBookWork()
{
    return currentWork();
}

void setAddressBookWork(AddressBookWork work)
{
    const AddressBookWork module = moduleAddressBookWork();
    currentWork() = {
        work.check ? work.check : module.check,
        work.sync ? work.sync : module.sync,
        work.storePassword ? work.storePassword : module.storePassword,
        work.readPassword ? work.readPassword : module.readPassword,
    };
}

void forgetPassword(std::string& password)
{
    // volatile, so that the compiler does not drop stores to memory about to be freed.
    volatile char* bytes = password.data();
    for (size_t i = 0; i < password.size(); ++i)
        bytes[i] = 0;
    password.clear();
    password.shrink_to_fit();
}

struct BackgroundWork::Worker {
    std::shared_ptr<WorkProgress> progress = std::make_shared<WorkProgress>();
    std::mutex lock;
    std::condition_variable endedSignal;
    bool ended = false;
    QObject* receiver = nullptr;  // cleared under lock when the owner goes
};

BackgroundWork::BackgroundWork(QObject* receiver)
    : receiver_(receiver)
{
}

BackgroundWork::~BackgroundWork()
{
    for (const auto& worker : workers_) {
        const std::lock_guard hold(worker->lock);
        worker->receiver = nullptr;
        worker->progress->cancelled = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + StopWait;
    for (const auto& worker : workers_) {
        std::unique_lock hold(worker->lock);
        worker->endedSignal.wait_until(hold, deadline, [&] { return worker->ended; });
    }
}

std::shared_ptr<WorkProgress> BackgroundWork::run(std::function<void(WorkProgress&)> work, std::function<void()> done)
{
    std::erase_if(workers_, [](const std::shared_ptr<Worker>& worker) {
        const std::lock_guard hold(worker->lock);
        return worker->ended;
    });
    auto worker = std::make_shared<Worker>();
    worker->receiver = receiver_;
    workers_.push_back(worker);
    std::thread([worker, work = std::move(work), done = std::move(done)] {
        work(*worker->progress);
        const std::lock_guard hold(worker->lock);
        worker->ended = true;
        // Posted while the receiver still lives; Qt drops what is posted to an object that then goes.
        if (worker->receiver)
            QMetaObject::invokeMethod(worker->receiver, done, Qt::QueuedConnection);
        worker->endedSignal.notify_all();
    }).detach();
    return worker->progress;
}

bool BackgroundWork::running() const
{
    return std::any_of(workers_.begin(), workers_.end(), [](const std::shared_ptr<Worker>& worker) {
        const std::lock_guard hold(worker->lock);
        return !worker->ended;
    });
}

QProgressDialog* makeWorkProgressDialog(const QString& title, const QString& label, QFont font,
                                        std::shared_ptr<WorkProgress> progress, std::function<void()> cancel)
{
    // A window of its own, as the contacts work's: a child of a disabled window would be disabled.
    // Modal, so that it takes input above a modal dialog that started it.
    auto* dialog = new QProgressDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(u"AddressBookProgress"_s);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(title);
    dialog->setFont(font);
    dialog->setMinimumWidth(ProgressWidth);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setLabelText(label);
    dialog->setCancelButton(new QPushButton(u"Отмена"_s, dialog));
    QObject::disconnect(dialog, &QProgressDialog::canceled, dialog, &QProgressDialog::cancel);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, cancel);
    new CancelOnClose(dialog, cancel);
    dialog->setMinimumDuration(ProgressDelay);
    dialog->setMaximum(0);

    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, progress] {
        const uint64_t total = progress->total.load(std::memory_order_relaxed);
        const uint64_t done = std::min(progress->done.load(std::memory_order_relaxed), total);
        // Without a total the bar only shows that the work goes on.
        dialog->setMaximum(total == 0 ? 0 : 1000);
        dialog->setValue(total == 0 ? 0 : static_cast<int>(done * 1000 / total));
    });
    timer->start(ProgressInterval);
    return dialog;
}

struct AddressBookSync::Job {
    // What the thread leaves for the window's thread.
    struct Found {
        bool synced = false;
        Result result;
        DavSyncOutcome outcome;
    };
    std::shared_ptr<Found> found = std::make_shared<Found>();
    std::shared_ptr<WorkProgress> progress;
    bool reported = false;  // the menu's: a progress dialog, then a report or an error box
    bool stopping = false;  // cancelled, waiting for the thread to end
    QProgressDialog* dialog = nullptr;
    QTimer* retry = nullptr;  // the sync at start waits for the database window's dialogs
    uint64_t serial = 0;  // tells a job from the next one that a late message might reach
};

AddressBookSync::AddressBookSync(QObject* parent)
    : QObject(parent)
{
    setObjectName(u"AddressBookSync"_s);
}

AddressBookSync::~AddressBookSync()
{
    if (job_ && job_->dialog) {
        delete job_->dialog;
        QGuiApplication::restoreOverrideCursor();
    }
}

AddressBookSync* addressBookSync()
{
    if (auto* sync = MainForm->findChild<AddressBookSync*>(QString(), Qt::FindDirectChildrenOnly))
        return sync;
    return new AddressBookSync(MainForm);
}

bool AddressBookSync::busy() const
{
    return job_ != nullptr;
}

QProgressDialog* AddressBookSync::progressDialog() const
{
    return job_ ? job_->dialog : nullptr;
}

void AddressBookSync::syncNow()
{
    if (job_) {
        // The sync at start still runs: the menu waits for it and reports it.
        if (!job_->reported)
            show();
        return;
    }
    DavAccount account;
    if (const Result read = readDavAccount(StartDir, account); !read) {
        showErrorBox(read);
        return;
    }
    if (account.addressBookUrl.empty()) {
        openAddressBookDialog();
        return;
    }
    start(account, true);
}

void AddressBookSync::syncAtStart()
{
    if (job_)
        return;
    DavAccount account;
    if (const Result read = readDavAccount(StartDir, account); !read) {
        startFailure_ = reasonText(read.message);
        return;
    }
    if (!account.syncAtStart || account.addressBookUrl.empty())
        return;
    start(account, false);
}

void AddressBookSync::start(const DavAccount& account, bool reported)
{
    job_ = std::make_unique<Job>();
    job_->serial = ++jobs_;
    // The thread works on a copy: the windows take input meanwhile, and the records they change
    // are what makes the outcome refused when it comes back.
    auto records = std::make_shared<DataTypeV2>(BaseData);
    const AddressBookWork work = addressBookWork();
    job_->progress = work_.run(
        [found = job_->found, records, work, account, folder = StartDir](WorkProgress& progress) mutable {
            try {
                std::string password;
                if (!work.readPassword(account, password, found->result))
                    return;
                if (password.empty()) {
                    found->result = failedWith(u"пароль для входа на сервер не сохранён: введите его в окне «Адресная книга и календарь»"_s);
                    return;
                }
                found->synced = work.sync(folder, account, password, *records, found->outcome, found->result, &progress);
                forgetPassword(password);
            } catch (const std::bad_alloc&) {
                found->synced = false;
                found->result = failedWith(u"не хватило памяти"_s);
            }
            // A million records are freed here rather than on the window's thread.
            records.reset();
        },
        [this, serial = job_->serial] {
            if (job_ && job_->serial == serial)
                finish();
        });
    if (reported)
        show();
}

void AddressBookSync::show()
{
    job_->reported = true;
    if (BaseForm.made())
        BaseForm->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    job_->dialog = makeWorkProgressDialog(SyncTitle, u"Синхронизация записей с сервером…"_s,
                                          BaseForm.made() ? BaseForm->font() : QApplication::font(), job_->progress,
                                          [this] { cancel(); });
}

void AddressBookSync::cancel()
{
    if (!job_ || job_->stopping)
        return;
    job_->progress->cancelled = true;
    job_->stopping = true;
    // A sync at start whose records wait for the database window's dialogs has no thread left.
    if (!work_.running()) {
        finish();
        return;
    }
    // The thread may be waiting on the server: the window waits for it, so that two syncs never
    // run at once.
    if (job_->dialog) {
        job_->dialog->setLabelText(u"Отмена…"_s);
        if (auto* button = job_->dialog->findChild<QPushButton*>())
            button->setEnabled(false);
    }
}

void AddressBookSync::endShown()
{
    if (!job_->dialog)
        return;
    job_->dialog->hide();
    job_->dialog->deleteLater();
    job_->dialog = nullptr;
    QGuiApplication::restoreOverrideCursor();
    if (BaseForm.made()) {
        BaseForm->setEnabled(true);
        BaseForm->activateWindow();
    }
}

void AddressBookSync::dropJob()
{
    if (job_->retry)
        job_->retry->deleteLater();
    job_.reset();
}

void AddressBookSync::finish()
{
    if (!job_)
        return;
    if (job_->stopping || job_->progress->stopping()) {
        endShown();
        dropJob();
        emit syncEnded();
        return;
    }
    if (!job_->found->synced) {
        fail(reasonText(job_->found->result.ok ? std::string("сервер не ответил") : job_->found->result.message));
        return;
    }
    apply();
}

void AddressBookSync::apply()
{
    // The record editor or the delete confirmation has a record's place in hand: the records
    // change only once it has closed.
    if (!job_->reported && BaseForm.made() && !BaseForm->isEnabled()) {
        if (!job_->retry) {
            job_->retry = new QTimer(this);
            connect(job_->retry, &QTimer::timeout, this, [this] {
                if (job_ && (job_->reported || !BaseForm.made() || BaseForm->isEnabled())) {
                    job_->retry->deleteLater();
                    job_->retry = nullptr;
                    apply();
                }
            });
            job_->retry->start(ApplyRetryInterval);
        }
        return;
    }
    Result applied;
    const DavReport report = job_->found->outcome.report;
    if (!applyDavSync(BaseData, StartDir, std::move(job_->found->outcome), applied)) {
        fail(applied ? u"записи изменились, пока шла синхронизация; запустите её ещё раз"_s : reasonText(applied.message));
        return;
    }
    markForSaving();
    showSyncedRecords();
    const bool reported = job_->reported;
    endShown();
    dropJob();
    if (reported) {
        QString text = QString::fromStdString(davReportText(report)).trimmed();
        if (!startFailure_.isEmpty())
            text += u"\nСинхронизация при запуске программы не удалась: %1."_s.arg(startFailure_);
        startFailure_.clear();
        // Not modal to the program, as the contacts import's report.
        auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                                    QMessageBox::Ok, BaseForm);
        box->setObjectName(u"SyncReport"_s);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    emit syncEnded();
}

void AddressBookSync::fail(const QString& why)
{
    const bool reported = job_->reported;
    endShown();
    dropJob();
    if (!reported) {
        // At start the network may simply be down: nothing is shown, the menu's next sync says it.
        startFailure_ = why;
    } else {
        QString text = u"Адресная книга не синхронизирована: %1."_s.arg(why);
        if (!startFailure_.isEmpty() && startFailure_ != why)
            text += u"\nСинхронизация при запуске программы тоже не удалась: %1."_s.arg(startFailure_);
        else if (!startFailure_.isEmpty())
            text += u"\nТак же не удалась синхронизация при запуске программы."_s;
        startFailure_.clear();
        showErrorBox(text);
    }
    emit syncEnded();
}

void showSyncedRecords()
{
    if (MainForm) {
        MainForm->TopRow = std::clamp(MainForm->TopRow, 1, std::max(1, BaseData.Count));
        MainForm->FontCount();
        MainForm->BirthArrayPrepare();
        MainForm->redrawList();
    }
    if (BaseForm.made()) {
        const int row = BaseForm->currentRow();
        BaseForm->setRowCount(BaseData.Count + 1);
        BaseForm->CellsWrite();
        BaseForm->selectRow(row);
    }
}

void syncAddressBookAtStart()
{
    addressBookSync()->syncAtStart();
}

void addAddressBookItems(TBaseForm* form, QMenu* fileMenu)
{
    QAction* account = fileMenu->addAction(u"Адресная книга и календарь…"_s);
    account->setObjectName(u"DavAccount"_s);
    QObject::connect(account, &QAction::triggered, form, [] { openAddressBookDialog(); });
    QAction* sync = fileMenu->addAction(u"Синхронизировать адресную книгу"_s);
    sync->setObjectName(u"DavSync"_s);
    QObject::connect(sync, &QAction::triggered, form, [] { addressBookSync()->syncNow(); });
}

#include "windows/database/ContactsExchange.h"

#include "platform/ErrorBox.h"
#include "platform/Module.h"
#include "platform/NameText.h"
#include "store/BaseData.h"
#include "store/Clock.h"
#include "store/FileIo.h"
#include "store/ICalendar.h"
#include "store/VCard.h"
#include "windows/database/Setup.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <new>

using namespace Qt::StringLiterals;

namespace {
const QString ImportTitle = u"Импорт контактов (vCard)"_s;
const QString ExportTitle = u"Экспорт контактов (vCard)"_s;
const QString CalendarTitle = u"Экспорт в календарь (iCalendar)"_s;
const QString ContactsFilter = u"Контакты vCard (*.vcf *.vcard);;Все файлы (*)"_s;
const QString CalendarFilter = u"Календарь iCalendar (*.ics);;Все файлы (*)"_s;

// The progress bar moves this often: often enough to look alive, seldom enough to cost nothing.
constexpr int ProgressInterval = 100;
// Work that ends sooner shows no progress dialog at all.
constexpr int ProgressDelay = 300;
constexpr int ProgressWidth = 440;

}  // namespace

struct ContactsExchange::Job {
    QProgressDialog* dialog = nullptr;
    QPushButton* cancelButton = nullptr;
    QTimer* timer = nullptr;
    std::shared_ptr<WorkProgress> progress;
    // The step's thread may still read BaseData: until it stops, the window stays disabled, even
    // after a cancel, so that nothing changes the records under it.
    std::shared_ptr<std::atomic<bool>> readsRecords = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = nullptr;  // the step running
    bool cancellable = true;
    bool stopping = false;  // cancelled, waiting for the thread to let go of the records
};

ContactsExchange::ContactsExchange(TBaseForm* form, QMenu* fileMenu)
    : QObject(form)
    , form_(form)
{
    setObjectName(u"ContactsExchange"_s);
    fileMenu->addSeparator();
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
    item("ImportVCard", ImportTitle, importDialog_, "ImportVCardDialog", ContactsFilter, {}, &ContactsExchange::importContacts);
    item("ExportVCard", ExportTitle, exportDialog_, "ExportVCardDialog", ContactsFilter, u"vcf"_s,
         &ContactsExchange::exportContacts);
    item("ExportICalendar", CalendarTitle, calendarDialog_, "ExportICalendarDialog", CalendarFilter, u"ics"_s,
         &ContactsExchange::exportCalendar);
}

ContactsExchange::~ContactsExchange()
{
    if (job_)
        job_->progress->cancelled = true;
    // A thread left running would outlive what it works on; a cancelled one stops within a few
    // hundred records.
    for (QThread* thread : threads_) {
        thread->wait();
        delete thread;
    }
    if (job_) {
        delete job_->dialog;
        QGuiApplication::restoreOverrideCursor();
    }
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
    connect(kept, &QFileDialog::fileSelected, this, chosen);
    return kept;
}

bool ContactsExchange::busy() const
{
    return job_ != nullptr;
}

QProgressDialog* ContactsExchange::progressDialog() const
{
    return job_ ? job_->dialog : nullptr;
}

void ContactsExchange::begin(const QString& title)
{
    job_ = std::make_unique<Job>();
    // The database window's commands wait until the work ends: none of them may change the
    // records an import was checked against.
    form_->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);

    // A window of its own: as a child of the disabled database window it would be disabled too.
    // No close box: "Отмена" and Esc cancel, and while the file is written nothing does.
    auto* dialog = new QProgressDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(u"ContactsProgress"_s);
    dialog->setWindowTitle(title);
    dialog->setFont(form_->font());
    // Room for a label with a file name in it, so that the dialog does not change its width as
    // the steps change the label.
    dialog->setMinimumWidth(ProgressWidth);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    auto* button = new QPushButton(u"Отмена"_s, dialog);
    dialog->setCancelButton(button);
    disconnect(dialog, &QProgressDialog::canceled, dialog, &QProgressDialog::cancel);
    connect(dialog, &QProgressDialog::canceled, this, &ContactsExchange::cancel);
    dialog->installEventFilter(this);
    dialog->setMinimumDuration(ProgressDelay);
    job_->dialog = dialog;
    job_->cancelButton = button;

    job_->timer = new QTimer(dialog);
    connect(job_->timer, &QTimer::timeout, this, [this] {
        if (!job_ || !job_->progress)
            return;
        if (job_->stopping) {
            if (!*job_->readsRecords) {
                end();
                emit workEnded();
            }
            return;
        }
        const uint64_t total = job_->progress->total.load(std::memory_order_relaxed);
        const uint64_t done = std::min(job_->progress->done.load(std::memory_order_relaxed), total);
        // Without a total the bar only shows that the work goes on.
        job_->dialog->setMaximum(total == 0 ? 0 : 1000);
        job_->dialog->setValue(total == 0 ? 0 : static_cast<int>(done * 1000 / total));
    });
    job_->timer->start(ProgressInterval);
}

void ContactsExchange::runStep(const QString& label, bool cancellable, bool readsRecords,
                               std::function<void(WorkProgress&, std::atomic<bool>&)> work, std::function<void()> then)
{
    Job& job = *job_;
    job.progress = std::make_shared<WorkProgress>();
    job.cancellable = cancellable;
    job.dialog->setLabelText(label);
    job.cancelButton->setEnabled(cancellable);
    *job.readsRecords = readsRecords;

    // What the step could not finish: memory that ran out is a message, never the end of the
    // program and the user's unsaved records.
    auto failure = std::make_shared<QString>();
    QThread* thread = QThread::create([progress = job.progress, reads = job.readsRecords, failure, work = std::move(work)] {
        try {
            work(*progress, *reads);
        } catch (const std::bad_alloc&) {
            *failure = u"не хватило памяти"_s;
        } catch (const std::exception& e) {
            *failure = QString::fromLocal8Bit(e.what());
        }
        *reads = false;
    });
    job.thread = thread;
    threads_.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread, failure, then = std::move(then)] {
        threads_.erase(std::remove(threads_.begin(), threads_.end(), thread), threads_.end());
        thread->deleteLater();
        // A step whose job was cancelled and has ended: its result is dropped.
        if (!job_ || job_->thread != thread)
            return;
        job_->thread = nullptr;
        if (job_->stopping) {
            end();
            emit workEnded();
            return;
        }
        if (!failure->isEmpty()) {
            const QString title = job_->dialog->windowTitle();
            end();
            showErrorBox(u"%1 не выполнен: %2"_s.arg(title, *failure));
            emit workEnded();
            return;
        }
        then();
    });
    thread->start();
}

// A window manager that draws a close box all the same: closing is cancelling, and the dialog
// goes when the work does.
bool ContactsExchange::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && job_ && watched == job_->dialog) {
        event->ignore();
        cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ContactsExchange::cancel()
{
    // Once the file is being written it is written whole: a half-written file is never left.
    if (!job_ || !job_->cancellable || job_->stopping)
        return;
    job_->progress->cancelled = true;
    if (!*job_->readsRecords) {
        end();
        emit workEnded();
        return;
    }
    // The thread stops at its next look at the flag, a few hundred records on.
    job_->stopping = true;
    job_->cancelButton->setEnabled(false);
    job_->dialog->setLabelText(u"Отмена…"_s);
}

void ContactsExchange::end()
{
    job_->timer->stop();
    job_->dialog->hide();
    job_->dialog->deleteLater();
    job_.reset();
    QGuiApplication::restoreOverrideCursor();
    form_->setEnabled(true);
    form_->activateWindow();
}

// Not modal to the program: the window stays usable behind it and tests read it as it stands.
void ContactsExchange::showReport(const char* name, const QString& text)
{
    auto* report = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok, form_);
    report->setObjectName(QString::fromLatin1(name));
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->open();
}

void ContactsExchange::importContacts(const QString& fileName)
{
    if (busy())
        return;
    struct Outcome {
        Result read;
        ContactsImport found;
        DataTypeV2 records;  // the records as they were, then with the new ones after them
    };
    auto outcome = std::make_shared<Outcome>();
    const int countBefore = BaseData.Count;
    const std::string path = fileName.toStdString();
    begin(ImportTitle);
    runStep(u"Чтение контактов из файла «%1»…"_s.arg(shownFileName(QFileInfo(fileName).fileName())), true, true,
            [outcome, path](WorkProgress& progress, std::atomic<bool>& readsRecords) {
                // A copy made here, not on the window's thread: a million records take a good
                // part of a second to copy.
                outcome->records = BaseData;
                readsRecords = false;
                outcome->read = readContactsFile(path, outcome->records, outcome->found, &progress);
                if (outcome->read && !progress.stopping())
                    appendImport(outcome->found, outcome->records);
                // Only the report's counts and names are wanted now: a million names are freed
                // here rather than on the window's thread.
                outcome->found.records = {};
            },
            [this, outcome, countBefore] {
                end();
                if (!outcome->read) {
                    showErrorBox(outcome->read);
                } else if (!takeImportedRecords(BaseData, std::move(outcome->records), countBefore)) {
                    // The window was disabled meanwhile: nothing can have changed the records the
                    // new ones were checked against.
                    showErrorBox(u"Контакты не добавлены: записи изменились, пока файл читался"_s);
                } else {
                    form_->showAppendedRecords();
                    showReport("ImportReport", QString::fromStdString(importReport(outcome->found.tally)).trimmed());
                }
                emit workEnded();
            });
}

void ContactsExchange::exportContacts(const QString& fileName)
{
    if (busy())
        return;
    auto text = std::make_shared<std::string>();
    const int count = BaseData.Count;
    begin(ExportTitle);
    runStep(u"Составление контактов…"_s, true, true,
            [text](WorkProgress& progress, std::atomic<bool>&) { formatVCards(BaseData, *text, &progress); },
            [this, fileName, count, text] {
                writeStep(fileName, text, u"В файл «%1» записано людей: %2."_s.arg(shownFileName(fileName)).arg(count));
            });
}

void ContactsExchange::exportCalendar(const QString& fileName)
{
    if (busy())
        return;
    QString why;
    const auto format = moduleFunction<decltype(kalvenaFormatICalendar)>(CalendarModuleFile, "kalvenaFormatICalendar", why);
    if (!format) {
        showErrorBox(u"Календарь не записан: не загружается часть программы, которая его составляет (%1)"_s.arg(why));
        return;
    }
    auto text = std::make_shared<std::string>();
    auto tally = std::make_shared<CalendarTally>();
    const std::time_t stamp = nowUtc();
    begin(CalendarTitle);
    runStep(u"Составление календаря…"_s, true, true,
            [format, text, tally, stamp](WorkProgress& progress, std::atomic<bool>&) {
                format(BaseData, stamp, &progress, *text, *tally);
            },
            [this, fileName, text, tally] {
                const QString report = u"В файл «%1» записано людей: %2."_s.arg(shownFileName(fileName)).arg(tally->written);
                writeStep(fileName, text, (report + u'\n' + QString::fromStdString(calendarNotes(*tally))).trimmed());
            });
}

void ContactsExchange::writeStep(const QString& fileName, std::shared_ptr<std::string> text, const QString& report)
{
    auto written = std::make_shared<Result>();
    const std::string path = fileName.toStdString();
    runStep(u"Запись файла «%1»…"_s.arg(shownFileName(QFileInfo(fileName).fileName())), false, false,
            [written, text, path](WorkProgress&, std::atomic<bool>&) {
                *written = replaceFile(path, *text);
                // Hundreds of megabytes are given back here, not on the window's thread.
                std::string().swap(*text);
            },
            [this, written, report] {
                end();
                if (!*written)
                    showErrorBox(*written);
                else
                    showReport("ExportReport", report);
                emit workEnded();
            });
}

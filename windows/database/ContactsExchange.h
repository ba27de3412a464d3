#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QFileDialog;
class QMenu;
class QProgressDialog;
class QPushButton;
class QThread;
class QTimer;
class TBaseForm;
struct WorkProgress;

// The database window's contacts and calendar commands: the three items it adds to the "Файл"
// menu, each with its file dialog.
//
// Reading a contacts file of a million cards or writing a calendar of a million people takes
// seconds, so the work runs on a thread of its own behind a progress dialog that can be
// cancelled, with a busy cursor. The database window is disabled while the work runs, a cancelled
// work's thread included, so that none of its commands changes the records: the thread reads
// BaseData as it stands and never writes it. An import makes the records with its new ones on its
// thread and they take the place of the old ones at the end, at once, in the window's thread,
// unless it was cancelled; an export writes its file whole or not at all, and once its text is
// ready the writing can no longer be cancelled.
class ContactsExchange : public QObject {
    Q_OBJECT
public:
    ContactsExchange(TBaseForm* form, QMenu* fileMenu);
    ~ContactsExchange() override;

    // What the dialogs do with the file chosen: add the birthdays of a contacts file and say what
    // was added and skipped; write every record as contacts; write the birthdays as a calendar.
    // Each returns at once; the report or the error box comes when the work ends.
    void importContacts(const QString& fileName);
    void exportContacts(const QString& fileName);
    void exportCalendar(const QString& fileName);

    // An import or an export is running.
    bool busy() const;
    // The progress dialog of the work that runs; null when none does.
    QProgressDialog* progressDialog() const;

signals:
    // The work ended: done (its report shown), failed (its error shown) or cancelled.
    void workEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;

    QFileDialog* dialog(QFileDialog*& kept, const char* name, const QString& title, const QString& filter,
                        const QString& suffix, void (ContactsExchange::*chosen)(const QString&));

    // A job: the window disabled, the busy cursor, the progress dialog under title.
    void begin(const QString& title);
    // One step of the job on a thread: then runs here, in the window's thread, once work is done,
    // unless the job was cancelled meanwhile. A step that reads BaseData says so; its work clears
    // the flag it is given once it no longer does, if that is before it ends.
    void runStep(const QString& label, bool cancellable, bool readsRecords,
                 std::function<void(WorkProgress&, std::atomic<bool>&)> work, std::function<void()> then);
    // The export's last step: the text written to the file, then the report.
    void writeStep(const QString& fileName, std::shared_ptr<std::string> text, const QString& report);
    void cancel();
    void end();
    void showReport(const char* name, const QString& text);

    TBaseForm* form_;
    QFileDialog* importDialog_ = nullptr;
    QFileDialog* exportDialog_ = nullptr;
    QFileDialog* calendarDialog_ = nullptr;
    std::unique_ptr<Job> job_;
    // Every thread still running, a cancelled one's included: waited for when this goes.
    std::vector<QThread*> threads_;
};

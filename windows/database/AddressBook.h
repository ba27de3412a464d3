#pragma once

#include "store/DavSync.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QProgressDialog;
class QTimer;
class TBaseForm;
class QWidget;

// What the windows ask of the address book and the calendar: the network and the keyring, which
// live in the module kalvena-dav, loaded the first time one of them is called. Each may be called
// on any thread; a module that cannot be loaded is a failure with the reason in Russian.
struct AddressBookWork {
    std::function<bool(const DavAccount&, const std::string& password, const std::string& url, DavCheck&, Result&,
                       WorkProgress*)>
        check;
    std::function<bool(const std::string& folder, const DavAccount&, const std::string& password, const DataTypeV2&,
                       DavSyncOutcome&, Result&, WorkProgress*)>
        sync;
    std::function<bool(const DavAccount&, const std::string& password, Result&)> storePassword;
    // True with an empty password when the keyring keeps none for the account.
    std::function<bool(const DavAccount&, std::string& password, Result&)> readPassword;
};

// The module's functions.
AddressBookWork moduleAddressBookWork();

// What the windows use: the module's, unless tests put theirs in its place; an empty work puts the
// module's back. Each piece of work takes a copy when it starts.
const AddressBookWork& addressBookWork();
void setAddressBookWork(AddressBookWork work);

// A password is overwritten before its memory is given back.
void forgetPassword(std::string& password);

// Work on threads of their own that the windows learn the end of. A thread holds all it works on,
// so it may outlive whoever started it: when that goes (the program closing while a server keeps
// a sync waiting), the work is asked to stop, waited for a moment, and then left to end on its own;
// what it found is dropped.
class BackgroundWork {
public:
    explicit BackgroundWork(QObject* receiver);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs work on a thread; done runs in the receiver's thread once work has returned, unless the
    // receiver has gone by then.
    std::shared_ptr<WorkProgress> run(std::function<void(WorkProgress&)> work, std::function<void()> done);
    // Work started here that has not yet returned.
    bool running() const;

private:
    struct Worker;
    QObject* receiver_;
    std::vector<std::shared_ptr<Worker>> workers_;
};

// The progress dialog of address book work: a window of its own, modal, whose "Отмена" and close
// box call cancel. Its bar follows progress until the dialog goes.
QProgressDialog* makeWorkProgressDialog(const QString& title, const QString& label, QFont font,
                                        std::shared_ptr<WorkProgress> progress, std::function<void()> cancel);

// Syncs the records with the address book and the calendar: from the menu, behind a progress
// dialog with the database window disabled, ending in a report; and at start, in the background,
// silently. One sync runs at a time; a sync from the menu while the one of the start still runs
// shows that one's progress and report.
class AddressBookSync : public QObject {
    Q_OBJECT
public:
    explicit AddressBookSync(QObject* parent);
    ~AddressBookSync() override;

    // The menu's sync. With no account yet it opens the account dialog instead.
    void syncNow();
    // The sync at start, when the account asks for it.
    void syncAtStart();

    bool busy() const;
    // The progress dialog of the sync the menu started or took over; null when none shows.
    QProgressDialog* progressDialog() const;
    // Why the last sync at start failed; empty when it did not.
    QString startFailure() const { return startFailure_; }

signals:
    // A sync ended: applied, refused, failed or cancelled.
    void syncEnded();

private:
    struct Job;
    void start(const DavAccount& account, bool reported);
    void show();
    void cancel();
    void finish();
    void apply();
    void endShown();
    void fail(const QString& why);
    void dropJob();

    std::unique_ptr<Job> job_;
    QString startFailure_;
    uint64_t jobs_ = 0;
    BackgroundWork work_{this};
};

// The one sync of this run, made at its first use; it belongs to the reminder window.
AddressBookSync* addressBookSync();

// The records as a sync left them are shown: the reminder list, and the grid when it is made.
void showSyncedRecords();

// The sync at start, when the account asks for it; started once the reminder window has been
// painted for the first time and is on the screen.
void syncAddressBookAtStart();

// The address book's items in the database window's "Файл" menu: the account dialog and the sync.
void addAddressBookItems(TBaseForm* form, QMenu* fileMenu);

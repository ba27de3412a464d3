#pragma once

#include "windows/database/AddressBook.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QSpinBox;

// The dialog "Адресная книга и календарь": where the address book and the calendar are, the login,
// and whether the records are synced at every start. The password goes to the desktop's keyring,
// never into a file; the rest into the account's file in the data folder. "Проверить" asks the
// server, off the window's thread, whether the account works, and lists the collections it finds
// for the user to pick from.
class AddressBookDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddressBookDialog(QWidget* parent);
    ~AddressBookDialog() override;

    // Shows the dialog with the account as its file has it; a file that cannot be read is said in
    // the error box and the dialog stays closed.
    void openWithAccount();

    void checkAccount();  // "Проверить"
    void accept() override;  // OK: the password into the keyring, the account into its file
    void reject() override;

    // A check or a save runs; its progress dialog, null when none shows.
    bool busy() const;
    QProgressDialog* progressDialog() const;
    // The keyring keeps a password for the account as the dialog opened with it.
    bool passwordKept() const { return passwordKept_; }

    QLineEdit* UrlEdit = nullptr;
    QLineEdit* UserEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLineEdit* CalendarEdit = nullptr;
    QSpinBox* AlarmBox = nullptr;  // days before a birthday the calendar's event reminds; "нет" is -1
    QCheckBox* SyncAtStartBox = nullptr;
    QLabel* CheckResult = nullptr;
    QListWidget* Collections = nullptr;
    QPushButton* CheckButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

signals:
    // A check or a save ended, or the look at the keyring on opening did.
    void workEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Job;
    DavAccount typedAccount() const;
    // Runs work behind a progress dialog with this dialog disabled; then runs here unless cancelled.
    void runJob(const QString& title, const QString& label, std::function<void(WorkProgress&)> work,
                std::function<void()> then);
    void endJob();
    void lookForKeptPassword(const DavAccount& account);
    void showCollection();
    void writeAccount(const DavAccount& account);

    std::unique_ptr<Job> job_;
    bool passwordKept_ = false;
    uint64_t opened_ = 0;  // counts the openings: a late answer about an earlier account is dropped
    BackgroundWork work_{this};
};

// The dialog of the database window, made at its first use, opened with the account.
void openAddressBookDialog();

#pragma once

#include "store/BaseData.h"
#include "store/Result.h"
#include "store/WorkProgress.h"

#include <string>
#include <vector>

// Birthdays from an address book on a CardDAV server, and onto a calendar on a CalDAV server.
//
// The account (where the address book and the calendar are, whose login) lives in a small file of
// ours in the data folder, beside the database file, whose format stays as it is; the password
// never does: it is kept in the desktop's keyring. What a sync needs to know about the records it
// made (which contact made which record, the contact's tag on the server, the events put on the
// calendar) is kept in a file of ours there too.
//
// The network, the keyring and the server's XML are in the module kalvena-dav, loaded the first
// time a sync, a check or the keyring is needed; this header is what its callers (the windows and
// kalvena-db) see. A sync never touches the records it is given: it works out the changes on any
// thread, and they are applied, all or none, by whoever owns the records.

struct DavAccount {
    std::string addressBookUrl;  // the address book's collection, https:// (http:// only to this machine)
    std::string userName;
    std::string calendarUrl;  // empty: the records are not put onto a calendar
    bool syncAtStart = false;
};

// The account's file in folder; a folder without one gives an empty account and success.
Result readDavAccount(const std::string& folder, DavAccount& account);
Result writeDavAccount(const std::string& folder, const DavAccount& account);

// A collection found by a check under the URL it was given.
struct DavCollection {
    std::string url;
    std::string name;  // the server's display name, UTF-8; may be empty
    bool addressBook = false;
    bool calendar = false;
};

// What a check of a URL found: the server answered and the login was taken (else the Result says
// why in Russian), whether the URL itself is an address book or a calendar, and the collections
// under it for the user to pick from.
struct DavCheck {
    bool addressBook = false;
    bool calendar = false;
    std::vector<DavCollection> collections;
};

// What one sync did, for the report the menu shows.
struct DavReport {
    int added = 0;
    int changed = 0;
    int removed = 0;
    int keptByHand = 0;  // changed by hand since the last sync, left as the user left it
    int eventsPut = 0;
    int eventsRemoved = 0;
};

// "добавлено 3, изменено 1, удалено 0, оставлено как исправлено вручную 1"
std::string davReportText(const DavReport& report);

// The changes one sync works out: the records as they are to be after it, and what the sync's
// own file in the data folder is to say then. Applied with applyDavSync, and only when the
// records were not changed meanwhile (data.RecordChanges as it was when the sync began);
// otherwise the sync is simply run again later.
struct DavSyncOutcome {
    DavReport report;
    uint64_t recordChangesAtStart = 0;
    DataTypeV2 records;  // Count, Names, Dates, YearKnown as they are to be
    std::string stateFile;  // the sync's own file as it is to be written
};

// Takes the outcome into data when data is still as the sync found it, and writes the sync's own
// file into folder; data is saved by the caller's usual save. False, with data unchanged, when the
// records changed meanwhile.
bool applyDavSync(DataTypeV2& data, const std::string& folder, DavSyncOutcome&& outcome, Result& result);

// The module's functions, as the callers declare them for moduleFunction (C linkage, no
// exceptions across). password is the plain password, held only in memory.
extern "C" bool kalvenaDavCheck(const DavAccount& account, const std::string& password, const std::string& url,
                                DavCheck& check, Result& result, WorkProgress* progress);
extern "C" bool kalvenaDavSync(const std::string& folder, const DavAccount& account, const std::string& password,
                               const DataTypeV2& data, DavSyncOutcome& outcome, Result& result,
                               WorkProgress* progress);
extern "C" bool kalvenaDavStorePassword(const DavAccount& account, const std::string& password, Result& result);
extern "C" bool kalvenaDavReadPassword(const DavAccount& account, std::string& password, Result& result);

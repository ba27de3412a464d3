#pragma once

#include "store/BaseData.h"
#include "store/Result.h"
#include "store/WorkProgress.h"

#include <cstdint>
#include <string>
#include <string_view>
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
    int alarmDays = -1;  // the calendar's events remind this many days before, 0 to MaxAlarmDays; -1: no reminder
};

// The module's file, and the names of the two files of ours in the data folder.
inline constexpr char16_t DavModuleFile[] = u"kalvena-dav.so";
inline constexpr char DavAccountFileName[] = "Kalvena DAV.conf";
inline constexpr char DavStateFileName[] = "Kalvena DAV state.txt";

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
// Whether url may be an account's address book or calendar: https://, or http:// to this machine only.
extern "C" bool kalvenaDavUsableUrl(const std::string& url, Result& result);

// What a sync remembers between runs, in its own file: which contact of the address book made
// which record, and the events it put on the calendar. A record is known by its name, date and
// year flag as the sync last wrote them, not by its place, so that sorting or editing other
// records changes nothing; a record the sync cannot find so any more was changed by hand, and is
// left as the user left it.
struct DavContactState {
    std::string href;  // the contact's full URL
    std::string etag;
    std::string uid;
    bool hasRecord = false;  // the contact made a record, whose fields as written follow
    std::string name;  // Windows-1251
    double date = 0;
    bool yearKnown = false;
};

struct DavEventState {
    std::string uid;
    std::string href;
    std::string etag;
    std::string digest;  // of the event's text without its time stamp: unchanged, it is not put again
};

struct DavState {
    std::string addressBookUrl;
    std::string syncToken;  // empty: the next sync lists the whole address book
    std::vector<DavContactState> contacts;
    std::string calendarUrl;
    std::vector<DavEventState> events;
};

// The sync's file as text and back; a damaged text is an error naming the file.
std::string formatDavState(const DavState& state);
Result parseDavState(std::string_view text, const std::string& path, DavState& state);
// The file in folder; a folder without one gives an empty state and success.
Result readDavState(const std::string& folder, DavState& state);

// A contact as a listing of the address book names it: its URL and tag, or that it is gone.
struct DavListed {
    std::string href;
    std::string etag;
    bool gone = false;
};

// Which contacts of a listing are to be fetched (new, or their tag changed) and which are gone:
// those the listing says are gone, and with a full listing also those it does not name.
void planDavFetch(const DavState& state, const std::vector<DavListed>& listing, bool fullListing,
                  std::vector<std::string>& fetch, std::vector<std::string>& gone);

// A contact as fetched: its URL, its tag and its vCard.
struct DavContact {
    std::string href;
    std::string etag;
    std::string card;
};

// What a pull found on the server since the state was written.
struct DavPullChanges {
    std::string addressBookUrl;
    std::string syncToken;
    std::vector<DavContact> fetched;
    std::vector<std::string> gone;
};

// Works the changes into records (a copy of the records the state was written against) and
// gives the state after them: contacts' records added, changed and removed; records typed by
// hand, and records changed by hand since the sync wrote them, never touched. A state of another
// address book is left behind: its records stay, as if typed by hand.
DavReport planDavPull(const DavState& before, const DavPullChanges& changes, DataTypeV2& records, DavState& after);

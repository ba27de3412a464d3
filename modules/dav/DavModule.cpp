/*
 * Syncs contacts from a CardDAV address book into the records, pushes the records as one event per
 * calendar object to a CalDAV collection, checks a server URL for its collections and keeps the
 * password in the desktop keyring. Each exported entry point builds a Session around DavHttp.
 * Every step reports failure by throwing SyncError, which the entry point catches and turns into
 * its Result. A sync runs in a fixed order: read the saved DavState, check the address book, pull
 * changed contacts by sync token or by comparing tags, merge them with planDavPull, push the
 * calendar, then return the new state formatted by formatDavState.
 */
#include "modules/dav/DavHttp.h"
#include "modules/dav/Multistatus.h"

#include "store/Clock.h"
#include "store/DavSync.h"
#include "store/ICalendar.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {

// No address book of more contacts is taken, nor a reply naming more.
constexpr size_t MaxContacts = 100'000;
// Contacts fetched by one request.
constexpr size_t FetchBatch = 500;

// Every XML request body goes with this content type; withDepth copies the list before adding to
// it, so the shared list itself never changes.
const std::vector<std::string> XmlHeaders = {"Content-Type: application/xml; charset=utf-8"};

// Depth 0 asks about the collection alone, Depth 1 about it and its direct members, as WebDAV
// defines.
std::vector<std::string> withDepth(const char* depth)
{
    std::vector<std::string> headers = XmlHeaders;
    headers.push_back(std::string("Depth: ") + depth);
    return headers;
}

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Asks for the kind, name and sync token of a collection and for the user's principal, so one
// request both checks a URL and finds where the user's homes are named.
constexpr char PropfindCollection[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:displayname/><d:sync-token/>"
    "<d:current-user-principal/></d:prop></d:propfind>";
// The same without the sync token, which costs some servers a pass over the whole collection.
constexpr char PropfindKind[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:displayname/></d:prop></d:propfind>";
// Asks a principal for its address book and calendar homes, the extra places kalvenaDavCheck lists
// collections from.
constexpr char PropfindHomes[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\" "
    "xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:prop><card:addressbook-home-set/><cal:calendar-home-set/>"
    "</d:prop></d:propfind>";
// Asks each member for its kind and tag: the listing used when the book offers no sync token.
constexpr char PropfindEtags[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>";

// The way every failure of a sync reads: the step that failed and why.
class SyncError {
public:
    explicit SyncError(std::string message) : message(std::move(message)) {}
    std::string message;
};

// Turns a failed Result into a SyncError with its message, so each step reads as a plain call and
// any failure unwinds to the catch of the entry point.
void must(Result result)
{
    if (!result)
        throw SyncError(std::move(result.message));
}

// One sync's connection and its progress; progress may be null, and it is checked before its total
// is set.
struct Session {
    DavHttp http;
    WorkProgress* progress;

    // A request whose reply must be a multistatus.
    Multistatus multistatus(const char* method, const std::string& url, std::string_view body,
                            const std::vector<std::string>& headers, size_t maxResponses = MaxContacts + 1)
    {
        HttpReply reply;
        must(http.request(method, url, body, headers, reply));
        // Any status other than 207 Multi-Status, even another 2xx, fails with the status as the
        // user is told it.
        if (reply.status != 207)
            throw SyncError(statusMessage(reply.status, url));
        Multistatus out;
        // The default limit, one more than MaxContacts, leaves room for the collection's own entry
        // beside a full address book; a larger reply fails in the parser.
        must(parseMultistatus(reply.body, maxResponses, out));
        return out;
    }

    // The collection at url itself, as a depth-0 PROPFIND gives it.
    DavResponse collection(const std::string& url, bool withToken = true)
    {
        const Multistatus ms = multistatus("PROPFIND", url, withToken ? PropfindCollection : PropfindKind, withDepth("0"));
        const std::string path = pathOf(url);
        // Entries are matched by path because an href may be a full URL or a bare path; a reply
        // holding a single entry is taken whatever its href says.
        for (const DavResponse& r : ms.responses)
            if (pathOf(resolveUrl(url, r.href)) == path || ms.responses.size() == 1)
                return r;
        throw SyncError("Сервер прислал ответ, который не удалось прочитать: в нём нет " + inQuotes(url));
    }
};

// Hashes the text byte by byte, XOR and then multiply by a fixed 64-bit prime as in FNV-1a, and
// writes the 64 bits as 16 lowercase hex digits; an empty text gives the starting constant.
std::string fnvHex(std::string_view text)
{
    uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    std::string out(16, '0');
    // Fills the digits from the last one back, taking the low four bits each time and shifting
    // them off, so the most significant digit comes first.
    for (size_t i = 16; i-- > 0; h >>= 4)
        out[i] = "0123456789abcdef"[h & 15];
    return out;
}

// The contacts of the address book that changed since the state was written: by the server's
// sync token where it offers one, else by comparing every contact's tag.
DavPullChanges pullChanges(Session& s, const std::string& url, const DavState& known, const std::string& offeredToken)
{
    DavPullChanges changes;
    changes.addressBookUrl = url;
    const std::string ownPath = pathOf(url);
    std::vector<DavListed> listing;
    // Tells planDavFetch whether listing names every contact of the book or only those changed
    // since the token.
    bool full = true;
    const auto list = [&](const Multistatus& ms) {
        for (const DavResponse& r : ms.responses) {
            // Skips entries without an href, sub-collections and the book's own entry, which a
            // Depth 1 listing includes; a 404 or 410 entry of a sync report marks a contact as
            // removed.
            if (r.href.empty() || r.href.ends_with('/') || r.collection || pathOf(resolveUrl(url, r.href)) == ownPath)
                continue;
            listing.push_back({r.href, r.etag, r.status == 404 || r.status == 410});
        }
    };
    // offeredToken is set when the book supports sync reports: it is either the token saved last
    // time or the one the book just reported.
    if (!offeredToken.empty()) {
        const auto report = [&](const std::string& token, HttpReply& reply) {
            // An empty token asks for every member, as in a first sync; sync-level 1 keeps the
            // report to direct members.
            const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                     "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>"
                                     + xmlEscaped(token)
                                     + "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                                       "</d:sync-collection>";
            must(s.http.request("REPORT", url, body, withDepth("0"), reply));
        };
        HttpReply reply;
        report(known.syncToken, reply);
        // With no saved token, the report already listed everything.
        full = known.syncToken.empty();
        if (!full && reply.status != 207) {
            // A token the server no longer knows: the whole listing again.
            Multistatus error;
            // A refused token comes as 403 or 409, or as an error body naming valid-sync-token;
            // that body is parsed with a limit of one response only to look for that element.
            const bool tokenRefused = reply.status == 403 || reply.status == 409
                                      || (parseMultistatus(reply.body, 1, error).ok && error.validSyncTokenError);
            if (tokenRefused) {
                // Asks again with an empty token; the reply is then judged like any other.
                report({}, reply);
                full = true;
            }
        }
        // Judges the last report sent, so a failure that is not a refused token, or a refusal of
        // the empty token, ends the sync here.
        if (reply.status != 207)
            throw SyncError(statusMessage(reply.status, url));
        Multistatus ms;
        must(parseMultistatus(reply.body, MaxContacts + 1, ms));
        list(ms);
        // The new token holds only while every contact asked for comes back; a batch below may put
        // the old one back.
        changes.syncToken = ms.syncToken;
    } else {
        // Without a token, every member is listed with its tag, and full stays true.
        list(s.multistatus("PROPFIND", url, PropfindEtags, withDepth("1")));
    }
    if (listing.size() > MaxContacts)
        throw SyncError("В адресной книге больше " + std::to_string(MaxContacts) + " контактов: она не принята");

    std::vector<std::string> fetch;
    // Fills fetch with the hrefs to download and changes.gone with those to drop, judged against
    // what known holds.
    planDavFetch(known, listing, full, fetch, changes.gone);
    if (s.progress)
        s.progress->total.store(fetch.size(), std::memory_order_relaxed);
    // Works in batches of FetchBatch hrefs, so 1203 hrefs make multigets of 500, 500 and 203.
    // Cancellation is checked before each batch, and progress is counted after it.
    for (size_t from = 0; from < fetch.size(); from += FetchBatch) {
        if (stopping(s.progress))
            throw SyncError("Синхронизация отменена");
        std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<card:addressbook-multiget xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">"
                           "<d:prop><d:getetag/><card:address-data/></d:prop>";
        const size_t to = std::min(fetch.size(), from + FetchBatch);
        // The views point into fetch, which outlives the batch. An href the reply names twice, or
        // one never asked for, is skipped by the erase below.
        std::unordered_set<std::string_view> asked;
        for (size_t i = from; i < to; ++i) {
            body += "<d:href>" + xmlEscaped(fetch[i]) + "</d:href>";
            asked.insert(fetch[i]);
        }
        body += "</card:addressbook-multiget>";
        // A batch reply may hold up to twice FetchBatch entries before it is refused.
        const Multistatus ms = s.multistatus("REPORT", url, body, withDepth("1"), FetchBatch * 2);
        for (const DavResponse& r : ms.responses) {
            // Responses are matched by the href exactly as it was sent; a contact whose href the
            // server rewrites stays in asked.
            if (!asked.erase(r.href))
                continue;
            if (r.status == 404 || r.status == 410)
                changes.gone.push_back(r.href);
            else if (!r.addressData.empty())
                changes.fetched.push_back({r.href, r.etag, r.addressData});
        }
        // A contact asked for and not given back is asked for again next time: the token stays
        // where it was, so that the next sync sees the change again.
        if (!asked.empty())
            changes.syncToken = known.syncToken;
        advance(s.progress, to);
    }
    return changes;
}

// One exported event: its UID, the whole calendar text to PUT, and a digest of the event without
// its DTSTAMP, used to tell whether it changed.
struct Event {
    std::string uid;
    std::string text;  // a calendar of this one event
    std::string digest;
};

// The records as the calendar export writes them, each event a calendar object of its own: the
// same UIDs, days and reminders.
std::vector<Event> calendarEvents(const DataTypeV2& records, int alarmDays)
{
    std::vector<Event> events;
    std::string head;
    bool first = true;
    CalendarTally tally;
    // A negative alarmDays means no reminder; larger values are capped at MaxAlarmDays.
    const std::optional<int> alarm = alarmDays >= 0 ? std::optional<int>(std::min(alarmDays, MaxAlarmDays)) : std::nullopt;
    // writeICalendar hands over text piece by piece. The first piece is kept as the calendar
    // header, and each piece that starts with BEGIN:VEVENT is one whole event, so each object is
    // header, event and END:VCALENDAR; returning true keeps the export going.
    writeICalendar(records, nowUtc(), alarm, [&](std::string_view piece) {
        if (first) {
            // A calendar object kept on a server carries no METHOD.
            head = piece;
            if (const size_t method = head.find("METHOD:"); method != std::string::npos)
                head.erase(method, head.find("\r\n", method) + 2 - method);
            first = false;
            return true;
        }
        if (!piece.starts_with("BEGIN:VEVENT"))
            return true;
        Event e;
        const size_t uid = piece.find("\r\nUID:");
        // An event with no UID line is left out, since its href and its state entry are both keyed
        // by UID.
        if (uid == std::string_view::npos)
            return true;
        // The offset of 6 skips the CRLF and "UID:"; the UID runs up to the next CRLF.
        e.uid = piece.substr(uid + 6, piece.find("\r\n", uid + 6) - uid - 6);
        e.text = head;
        e.text += piece;
        e.text += "END:VCALENDAR\r\n";
        // The time stamp changes at every export; the rest says whether the event changed.
        std::string stable(piece);
        // Drops the DTSTAMP line but keeps the CRLF that starts the next line, so two exports that
        // differ only in the stamp give the same digest.
        if (const size_t stamp = stable.find("\r\nDTSTAMP:"); stamp != std::string::npos)
            stable.erase(stamp, stable.find("\r\n", stamp + 2) - stamp);
        e.digest = fnvHex(stable);
        events.push_back(std::move(e));
        return true;
    }, tally);
    return events;
}

// Builds the file name from the part of the UID before any '@', with every character other than a
// letter, digit or '-' turned into '_'. For example, the UID a.b@x gives the stem a_b under the
// calendar URL plus a slash.
std::string eventHref(const std::string& calendarUrl, const std::string& uid)
{
    std::string stem = uid.substr(0, uid.find('@'));
    std::replace_if(stem.begin(), stem.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; }, '_');
    std::string base = calendarUrl;
    if (!base.ends_with('/'))
        base += '/';
    return base + "kalvena-" + stem + ".ics";
}

// An event at href that this program made, with its present tag; false when there is none.
bool ourEventAt(Session& s, const std::string& href, const std::string& uid, std::string& etag)
{
    HttpReply reply;
    must(s.http.request("GET", href, {}, {}, reply));
    if (reply.status == 404 || reply.status == 410)
        return false;
    if (reply.status != 200)
        throw SyncError(statusMessage(reply.status, href));
    // A body without this UID line is another program's event, and the sync stops rather than
    // overwrite or delete it.
    if (reply.body.find("UID:" + uid) == std::string::npos)
        throw SyncError("В календаре по адресу " + inQuotes(href) + " лежит чужое событие; оно не тронуто");
    // May be empty when the server sends no ETag header.
    etag = reply.etag;
    return true;
}

// Creates or replaces the event and returns the server's new tag. With no known tag it sends
// If-None-Match: *, so an existing object is never overwritten unseen; with a tag it sends
// If-Match, so a changed object is refused with 412. After a 412 the present state is read back
// and the PUT is tried once more; a second 412 fails the sync.
std::string putEvent(Session& s, const std::string& href, const Event& event, const std::string& knownTag)
{
    std::string tag = knownTag;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<std::string> headers = {"Content-Type: text/calendar; charset=utf-8",
                                            tag.empty() ? "If-None-Match: *" : "If-Match: " + tag};
        HttpReply reply;
        must(s.http.request("PUT", href, event.text, headers, reply));
        if (reply.status >= 200 && reply.status < 300)
            return reply.etag;
        if (reply.status != 412)
            throw SyncError(statusMessage(reply.status, href));
        // Someone changed the event since (a phone), or its tag was lost: it is put again only
        // when it is ours.
        tag.clear();
        // When nothing is there, tag stays empty and the retry creates the event with
        // If-None-Match.
        if (ourEventAt(s, href, event.uid, tag) && tag.empty())
            throw SyncError("Сервер не сообщает метку события " + inQuotes(href));
    }
    throw SyncError("Событие " + inQuotes(href) + " меняется на сервере одновременно с синхронизацией; попробуйте ещё раз");
}

// Deletes a recorded event, guarded by its tag when one is known; an event already gone counts as
// deleted. After a 412 the object is read back: if it is gone the work is done, another program's
// event fails the sync, and otherwise the delete is tried once more with the present tag.
void deleteEvent(Session& s, const DavEventState& event)
{
    std::string tag = event.etag;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<std::string> headers;
        if (!tag.empty())
            headers.push_back("If-Match: " + tag);
        HttpReply reply;
        must(s.http.request("DELETE", event.href, {}, headers, reply));
        if ((reply.status >= 200 && reply.status < 300) || reply.status == 404 || reply.status == 410)
            return;
        if (reply.status != 412)
            throw SyncError(statusMessage(reply.status, event.href));
        tag.clear();
        if (!ourEventAt(s, event.href, event.uid, tag))
            return;
    }
    throw SyncError("Событие " + inQuotes(event.href) + " меняется на сервере одновременно с синхронизацией; попробуйте ещё раз");
}

void pushCalendar(Session& s, const DavAccount& account, const DataTypeV2& records, DavState& state, DavReport& report)
{
    // Checked here because the caller checks only the address book URL.
    must(checkDavUrl(account.calendarUrl));
    // Asked without the sync token, since only the kind of the collection matters here.
    const DavResponse calendar = s.collection(account.calendarUrl, false);
    if (!calendar.calendar)
        throw SyncError("По адресу " + inQuotes(account.calendarUrl) + " нет календаря");
    // The events of a calendar no longer named are left there: that calendar is the user's now.
    std::unordered_map<std::string, DavEventState> known;
    // Saved events carry over only when the state was written for this same calendar; otherwise
    // every event counts as new.
    if (state.calendarUrl == account.calendarUrl)
        for (DavEventState& e : state.events)
            known.emplace(e.uid, std::move(e));
    state.calendarUrl = account.calendarUrl;
    // Rebuilt in export order below; whatever is left in known afterwards was exported before but
    // not now, and is deleted.
    state.events.clear();

    const std::vector<Event> events = calendarEvents(records, account.alarmDays);
    for (const Event& event : events) {
        if (stopping(s.progress))
            throw SyncError("Синхронизация отменена");
        const std::string href = eventHref(account.calendarUrl, event.uid);
        const auto k = known.find(event.uid);
        // Skipped only when the digest and href both match and a tag is known; an event stored
        // without a tag is PUT again to learn one.
        if (k != known.end() && k->second.digest == event.digest && k->second.href == href && !k->second.etag.empty()) {
            state.events.push_back(std::move(k->second));
            known.erase(k);
            continue;
        }
        // The saved tag goes along only when the href is unchanged; otherwise the event is PUT as
        // new with If-None-Match.
        const std::string tag = putEvent(s, href, event, k != known.end() && k->second.href == href ? k->second.etag : std::string());
        if (k != known.end())
            known.erase(k);
        state.events.push_back({event.uid, href, tag, event.digest});
        ++report.eventsPut;
    }
    // Runs only after every PUT has succeeded, so a failure earlier leaves all old events in
    // place.
    for (const auto& [uid, event] : known) {
        deleteEvent(s, event);
        ++report.eventsRemoved;
    }
}

// Keyring entries are keyed by two string attributes, the address book URL and the user name; the
// entry with a null name ends the attribute list, as libsecret requires. The schema is built once,
// on the first call.
const SecretSchema* passwordSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.kalvena.Kalvena.Dav";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"url", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

}  // namespace

// Reports what url itself is and lists the address books and calendars found under it and under
// the user's home sets, each path once. On failure it returns false with result set, and check may
// keep what was filled before the failure.
extern "C" bool kalvenaDavCheck(const DavAccount& account, const std::string& password, const std::string& url,
                                DavCheck& check, Result& result, WorkProgress* progress)
{
    check = {};
    result = Result::success();
    try {
        must(checkDavUrl(url));
        Session s{DavHttp(account.userName, password, progress), progress};
        const DavResponse self = s.collection(url);
        check.addressBook = self.addressBook;
        check.calendar = self.calendar;

        // The collections under the URL, and under the user's homes when the server names them,
        // so that a server's root URL is enough to pick from.
        std::vector<std::string> places = {url};
        // The principal is set only when a 2xx propstat of the reply carried
        // current-user-principal.
        if (!self.principal.empty()) {
            const std::string principal = resolveUrl(url, self.principal);
            const Multistatus homes = s.multistatus("PROPFIND", principal, PropfindHomes, withDepth("0"));
            for (const DavResponse& r : homes.responses)
                for (const std::string& home : {r.addressBookHome, r.calendarHome})
                    if (!home.empty())
                        places.push_back(resolveUrl(principal, home));
        }
        std::unordered_set<std::string> seen;
        for (const std::string& place : places) {
            // A Depth 1 listing includes the place itself, which is kept when it is a collection
            // of either kind.
            const Multistatus ms = s.multistatus("PROPFIND", place, PropfindCollection, withDepth("1"));
            for (const DavResponse& r : ms.responses) {
                const std::string full = resolveUrl(place, r.href);
                // Deduplicated by path, so a home that equals url, or a collection listed under
                // two places, appears once.
                if (!(r.addressBook || r.calendar) || !seen.insert(pathOf(full)).second)
                    continue;
                check.collections.push_back({full, r.displayName, r.addressBook, r.calendar});
            }
        }
        return true;
    } catch (const SyncError& e) {
        result = Result::failure(e.message);
    } catch (const std::bad_alloc&) {
        result = Result::failure("Не хватило памяти для ответа сервера");
    }
    return false;
}

extern "C" bool kalvenaDavSync(const std::string& folder, const DavAccount& account, const std::string& password,
                               const DataTypeV2& data, DavSyncOutcome& outcome, Result& result, WorkProgress* progress)
{
    outcome = {};
    result = Result::success();
    try {
        if (account.addressBookUrl.empty())
            throw SyncError("Адрес адресной книги не указан");
        must(checkDavUrl(account.addressBookUrl));
        DavState before;
        // before stays as it was read and goes to planDavPull whole; known is the trimmed copy
        // that pullChanges plans from.
        must(readDavState(folder, before));
        // What is known of another address book is of no use here.
        DavState known = before;
        if (known.addressBookUrl != account.addressBookUrl) {
            known.contacts.clear();
            known.syncToken.clear();
        }
        // The records' RecordChanges value as it stood at the start goes back with the outcome.
        outcome.recordChangesAtStart = data.RecordChanges;

        Session s{DavHttp(account.userName, password, progress), progress};
        // A book whose token is known offers tokens: its own is not asked for again.
        const bool tokenKnown = !known.syncToken.empty();
        const DavResponse book = s.collection(account.addressBookUrl, !tokenKnown);
        if (!book.addressBook)
            throw SyncError("По адресу " + inQuotes(account.addressBookUrl) + " нет адресной книги");
        // Uses the saved token when there is one, else the token the book just gave; that one may
        // be empty, and then pullChanges lists the book by PROPFIND.
        const DavPullChanges changes = pullChanges(s, account.addressBookUrl, known, tokenKnown ? known.syncToken : book.syncToken);

        // These four fields are copied into the outcome, and planDavPull applies the pulled
        // changes to the copy; data itself is const and is never changed.
        outcome.records.Count = data.Count;
        outcome.records.Names = data.Names;
        outcome.records.Dates = data.Dates;
        outcome.records.YearKnown = data.YearKnown;
        DavState after;
        outcome.report = planDavPull(before, changes, outcome.records, after);
        // The calendar is pushed from the merged records, so contacts pulled in this run appear in
        // it at once.
        if (!account.calendarUrl.empty())
            pushCalendar(s, account, outcome.records, after, outcome.report);
        outcome.stateFile = formatDavState(after);
        return true;
    } catch (const SyncError& e) {
        result = Result::failure(e.message);
    } catch (const std::bad_alloc&) {
        result = Result::failure("Не хватило памяти для синхронизации");
    }
    // On failure the outcome is emptied, so no partly built records or state reach the caller.
    outcome = {};
    return false;
}

extern "C" bool kalvenaDavStorePassword(const DavAccount& account, const std::string& password, Result& result)
{
    GError* error = nullptr;
    // The label shown in the keyring names the user and the server, but never the password.
    const std::string label = "Kalvena: " + account.userName + " на " + serverOf(account.addressBookUrl);
    const bool stored = secret_password_store_sync(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                                   nullptr, &error, "url", account.addressBookUrl.c_str(), "user",
                                                   account.userName.c_str(), nullptr);
    // The error text is dropped, and the result carries one fixed message.
    if (error)
        g_error_free(error);
    result = stored ? Result::success()
                    : Result::failure("Не удалось сохранить пароль в связке ключей рабочего стола: служба паролей "
                                      "(Secret Service) недоступна или заперта");
    return stored;
}

extern "C" bool kalvenaDavReadPassword(const DavAccount& account, std::string& password, Result& result)
{
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(passwordSchema(), nullptr, &error, "url", account.addressBookUrl.c_str(), "user",
                                               account.userName.c_str(), nullptr);
    // A lookup error and a missing entry are told apart; only a missing entry asks the user to
    // give the password in the settings.
    if (error) {
        g_error_free(error);
        result = Result::failure("Не удалось прочитать пароль из связки ключей рабочего стола: служба паролей "
                                 "(Secret Service) недоступна или заперта");
        return false;
    }
    if (!found) {
        result = Result::failure("В связке ключей нет пароля для " + inQuotes(account.userName) + " на "
                                 + inQuotes(serverOf(account.addressBookUrl)) + ": укажите его в настройках синхронизации");
        return false;
    }
    password = found;
    // The returned secret is copied into password and then released with secret_password_free, as
    // libsecret requires.
    secret_password_free(found);
    result = Result::success();
    return true;
}

// Exposes checkDavUrl on its own, so a URL can be judged before any request is sent.
extern "C" bool kalvenaDavUsableUrl(const std::string& url, Result& result)
{
    result = checkDavUrl(url);
    return result.ok;
}

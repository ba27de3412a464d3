/*
 * Keeps the birthday records in step with a remote address book. A small key=value account file
 * names the server, and a tab-separated state file remembers, for each contact, its href, etag,
 * UID and the record it made. planDavFetch compares a server listing with that state to choose
 * which contacts to fetch and which are gone. planDavPull then applies the fetched cards and
 * removals to the records and builds the next state, counting its work in a DavReport.
 * applyDavSync installs the outcome only while the records' RecordChanges still matches the value
 * at the start, and writes the state file before the records are replaced.
 */
#include "store/DavSync.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/FileIo.h"
#include "store/FileRead.h"
#include "store/RecordStore.h"
#include "store/VCard.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using namespace std::chrono;

namespace {

// The account's file is a few lines; the state holds a line per contact and per event, a hundred
// thousand of each at most.
constexpr size_t MaxAccountFileSize = 64 << 10;
constexpr size_t MaxStateFileSize = size_t{256} << 20;

// The first line of every state file. parseDavState refuses any other first line, so a file of
// another format reads as damaged instead of being misread.
constexpr std::string_view StateHead = "Kalvena DAV state 1";

// An empty folder gives the bare file name, with no leading slash.
std::string pathIn(const std::string& folder, const char* name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// True for any byte below 0x20 and for DEL. Bytes from 0x80 up are not counted, so Windows-1251
// text passes.
bool hasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string damaged(const std::string& path, size_t line)
{
    return "Файл " + inQuotes(path) + " повреждён (строка " + std::to_string(line)
           + "); удалите его, и следующая синхронизация начнётся заново";
}

// A field of the state's file: every byte that could end a field or a line, and every byte
// beyond ASCII (names are Windows-1251), as %XX, so that the file is plain ASCII text.
void putEscaped(std::string& out, std::string_view field)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        // Space (0x20) is escaped as well, and '%' itself, so unescaped can tell a literal percent
        // from an escape. For example, a tab becomes %09 and byte 0xE9 becomes %E9.
        if (byte <= 0x20 || byte >= 0x7F || c == '%') {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
}

// The inverse of putEscaped. It gives nullopt for a '%' without two hex digits after it, and
// copies any other byte as it is.
std::optional<std::string> unescaped(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        // For "%4" (size 2), i + 2 = 2 is not below the size, so it fails. For "%41" (size 3), 2 <
        // 3, so it goes on.
        if (i + 2 >= field.size())
            return std::nullopt;
        const int high = hexDigitValue(field[i + 1]);
        const int low = hexDigitValue(field[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Splits at every tab and keeps empty fields. "a\t\tb" gives "a", "", "b", and an empty line gives
// one empty field, so the result is never empty and fields[0] can always be read.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (;;) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos)
            return fields;
        from = tab + 1;
    }
}

std::string dateText(double date)
{
    char text[32];
    // Seventeen digits read back to the same double: a record is found by its exact date.
    std::snprintf(text, sizeof text, "%.17g", date);
    return text;
}

// Only a whole string that is one number is accepted. from_chars stops at the first byte it cannot
// use, so trailing text leaves end short and the parse fails.
std::optional<double> parseDate(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The database file keeps a date to fifteen digits, so a date read back from it may differ from
// the one the sync wrote in its last bits: dates this close are the same date.
constexpr double SameDate = 1e-6;

bool sameDate(double a, double b)
{
    return std::fabs(a - b) < SameDate;
}

// A record as a key: its name, its day, its year flag.
std::string recordKey(std::string_view name, double date, bool yearKnown)
{
    // The day is the floor of the date. The suffix is always nine bytes (eight for the day, one
    // for the flag), so the name is the key without its last nine bytes, and different fields
    // never give the same key.
    std::string key(name);
    const auto day = static_cast<int64_t>(std::floor(date));
    char bits[sizeof day];
    std::memcpy(bits, &day, sizeof day);
    key.append(bits, sizeof bits);
    key += yearKnown ? '1' : '0';
    return key;
}

// The UID of a vCard, unfolded; empty when it has none.
std::string cardUid(std::string_view card)
{
    // Lines are split at LF, and CRs are dropped from the value at the end. Only a property named
    // UID in any letter case is taken, with or without parameters after ';'. For example,
    // "uid;VALUE=text:abc" gives "abc".
    size_t at = 0;
    while (at < card.size()) {
        size_t end = card.find('\n', at);
        if (end == std::string_view::npos)
            end = card.size();
        std::string_view line = card.substr(at, end - at);
        at = end + 1;
        if (line.size() < 4 || (line[0] != 'U' && line[0] != 'u'))
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view head = line.substr(0, colon);
        if (const size_t semicolon = head.find(';'); semicolon != std::string_view::npos)
            head = head.substr(0, semicolon);
        if (head.size() != 3 || (head[1] != 'I' && head[1] != 'i') || (head[2] != 'D' && head[2] != 'd'))
            continue;
        std::string uid(line.substr(colon + 1));
        // Folded lines go on after a line end with a blank.
        while (at < card.size() && (card[at] == ' ' || card[at] == '\t')) {
            end = card.find('\n', at);
            if (end == std::string_view::npos)
                end = card.size();
            // The one blank that marks the fold is left out (at + 1). The rest of the continued
            // line is appended as it is.
            uid += card.substr(at + 1, end - at - 1);
            at = end + 1;
        }
        std::erase(uid, '\r');
        return uid;
    }
    return {};
}

// The records of data as keys, each key with the records that hold it in ascending order, for
// finding the record a contact made: each record is claimed by one contact at most.
class RecordIndex {
public:
    // Records are numbered from 1 to recordCount, so 0 can mean no record. Each list ends up
    // ascending because k only grows.
    explicit RecordIndex(const DataTypeV2& data) : data_(data)
    {
        const size_t count = recordCount(data);
        for (size_t k = 1; k <= count; ++k)
            records_[recordKey(data.Names[k], data.Dates[k], data.YearKnown[k] != 0)].push_back(static_cast<int>(k));
    }

    // The first unclaimed record with these fields, claimed now; 0 when there is none.
    int claim(std::string_view name, double date, bool yearKnown)
    {
        const auto found = records_.find(recordKey(name, date, yearKnown));
        if (found == records_.end())
            return 0;
        std::vector<int>& candidates = found->second;
        for (auto i = candidates.begin(); i != candidates.end(); ++i) {
            // The key holds only the day, so a candidate must also match the exact date within
            // SameDate. Erasing it lets the next claim with the same fields get the next record.
            // For example, with [3, 7], the first claim returns 3, the second 7 and a third 0.
            if (sameDate(data_.Dates[static_cast<size_t>(*i)], date)) {
                const int record = *i;
                candidates.erase(i);
                return record;
            }
        }
        return 0;
    }

private:
    // Held by reference: the index is usable only while data lives and its dates stay unchanged.
    const DataTypeV2& data_;
    std::unordered_map<std::string, std::vector<int>> records_;
};

// The same birthday as the contacts import judges it: the same name and day, and the same year
// when both know it.
bool sameBirthday(const DataTypeV2& data, int record, const ContactBirthday& birthday)
{
    // A record and a birthday on the same month and day match whatever their years, unless both
    // know the year; then the years must be equal too.
    const auto k = static_cast<size_t>(record);
    if (data.Names[k] != birthday.name)
        return false;
    const year_month_day a = serialToDate(data.Dates[k]);
    const year_month_day b = serialToDate(birthday.date);
    if (a.month() != b.month() || a.day() != b.day())
        return false;
    return !(data.YearKnown[k] && birthday.yearKnown) || a.year() == b.year();
}

// Copies the record as it stands in data after any replace or append, so the next sync's claim
// finds it by these fields.
void writeFields(DavContactState& entry, const DataTypeV2& data, int record)
{
    const auto k = static_cast<size_t>(record);
    entry.hasRecord = true;
    entry.name = std::string(data.Names[k]);
    entry.date = data.Dates[k];
    entry.yearKnown = data.YearKnown[k] != 0;
}

}  // namespace

std::string davReportText(const DavReport& report)
{
    std::string text = "добавлено " + std::to_string(report.added) + ", изменено " + std::to_string(report.changed)
                       + ", удалено " + std::to_string(report.removed) + ", оставлено как исправлено вручную "
                       + std::to_string(report.keptByHand);
    // The calendar part is added only when any event was written or removed.
    if (report.eventsPut > 0 || report.eventsRemoved > 0)
        text += "; в календаре записано событий " + std::to_string(report.eventsPut) + ", удалено "
                + std::to_string(report.eventsRemoved);
    return text;
}

Result readDavAccount(const std::string& folder, DavAccount& account)
{
    // The account is reset first, so keys absent from the file keep the values of an empty
    // account. A missing file is a success with that empty account.
    account = {};
    const std::string path = pathIn(folder, DavAccountFileName);
    std::string bytes;
    const FileRead read = readWholeFile(path, MaxAccountFileSize, bytes);
    if (read.state == FileState::Missing)
        return Result::success();
    if (!read.read())
        return read.result;
    size_t number = 0;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line = std::string_view(bytes).substr(at, end - at);
        at = end + 1;
        ++number;
        // Blank lines and lines that start with '#' are skipped, like the header line
        // writeDavAccount puts first.
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first '=' splits the line, so a value may itself hold '='.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return Result::failure(damaged(path, number));
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "address-book") {
            account.addressBookUrl = value;
        } else if (key == "user") {
            account.userName = value;
        } else if (key == "calendar") {
            account.calendarUrl = value;
        } else if (key == "sync-at-start") {
            if (value != "yes" && value != "no")
                return Result::failure(damaged(path, number));
            account.syncAtStart = value == "yes";
        } else if (key == "alarm-days") {
            int days = -1;
            const auto [end2, error] = std::from_chars(value.data(), value.data() + value.size(), days);
            // Anything but a whole decimal from 0 to 365 is damage. "7" passes, "7d" fails because
            // end2 stops early, and "-1" fails the range.
            if (error != std::errc() || end2 != value.data() + value.size() || days < 0 || days > 365)
                return Result::failure(damaged(path, number));
            account.alarmDays = days;
        }
        // Keys of a later version are passed over.
    }
    return Result::success();
}

Result writeDavAccount(const std::string& folder, const DavAccount& account)
{
    // Refused before anything is written: a line break in a value would start a new key when the
    // file is read back.
    if (hasControl(account.addressBookUrl) || hasControl(account.userName) || hasControl(account.calendarUrl))
        return Result::failure("Адрес или имя пользователя содержит управляющие знаки (перевод строки, табуляцию)");
    std::string text = "# Kalvena: адресная книга и календарь. Пароль хранится в связке ключей рабочего стола, не здесь.\n";
    text += "address-book=" + account.addressBookUrl + "\n";
    text += "user=" + account.userName + "\n";
    text += "calendar=" + account.calendarUrl + "\n";
    text += std::string("sync-at-start=") + (account.syncAtStart ? "yes" : "no") + "\n";
    // A negative alarmDays is left out of the file, so reading it back leaves the value of the
    // reset account.
    if (account.alarmDays >= 0)
        text += "alarm-days=" + std::to_string(account.alarmDays) + "\n";
    return replaceFile(pathIn(folder, DavAccountFileName), text);
}

std::string formatDavState(const DavState& state)
{
    std::string text(StateHead);
    text += '\n';
    // Each line is a key, then each field behind a tab and escaped, so no field can hold a tab or
    // a line end.
    const auto line = [&](std::string_view key, std::initializer_list<std::string_view> fields) {
        text += key;
        for (std::string_view field : fields) {
            text += '\t';
            putEscaped(text, field);
        }
        text += '\n';
    };
    line("address-book", {state.addressBookUrl});
    line("sync-token", {state.syncToken});
    line("calendar", {state.calendarUrl});
    for (const DavContactState& c : state.contacts) {
        // A contact that made a record gets six fields, one that made none gets three.
        // parseDavState tells them apart by that count.
        if (c.hasRecord)
            line("contact", {c.href, c.etag, c.uid, c.name, dateText(c.date), c.yearKnown ? "1" : "0"});
        else
            line("contact", {c.href, c.etag, c.uid});
    }
    for (const DavEventState& e : state.events)
        line("event", {e.uid, e.href, e.etag, e.digest});
    return text;
}

Result parseDavState(std::string_view text, const std::string& path, DavState& state)
{
    // The state is reset first, so after a failure it holds only the lines before the damaged one.
    state = {};
    size_t number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            return Result::failure(damaged(path, number + 1));  // cut short: the last line has no end
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // The first line must be exactly the head.
        if (number == 1) {
            if (line != StateHead)
                return Result::failure(damaged(path, number));
            continue;
        }
        const std::vector<std::string_view> raw = fieldsOf(line);
        std::vector<std::string> f;
        // Field 0 is the key and stays escaped; every other field is unescaped. One bad escape
        // makes the whole file damaged.
        for (size_t i = 1; i < raw.size(); ++i) {
            std::optional<std::string> field = unescaped(raw[i]);
            if (!field)
                return Result::failure(damaged(path, number));
            f.push_back(std::move(*field));
        }
        const std::string_view key = raw[0];
        // Each key needs its exact field count. An unknown key or a wrong count is damage, whereas
        // the account reader skips unknown keys.
        if (key == "address-book" && f.size() == 1) {
            state.addressBookUrl = std::move(f[0]);
        } else if (key == "sync-token" && f.size() == 1) {
            state.syncToken = std::move(f[0]);
        } else if (key == "calendar" && f.size() == 1) {
            state.calendarUrl = std::move(f[0]);
        } else if (key == "contact" && (f.size() == 3 || f.size() == 6)) {
            DavContactState c;
            c.href = std::move(f[0]);
            c.etag = std::move(f[1]);
            c.uid = std::move(f[2]);
            if (f.size() == 6) {
                const std::optional<double> date = parseDate(f[4]);
                if (!date || (f[5] != "0" && f[5] != "1"))
                    return Result::failure(damaged(path, number));
                c.hasRecord = true;
                c.name = std::move(f[3]);
                c.date = *date;
                c.yearKnown = f[5] == "1";
            }
            state.contacts.push_back(std::move(c));
        } else if (key == "event" && f.size() == 4) {
            state.events.push_back({std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3])});
        } else {
            return Result::failure(damaged(path, number));
        }
    }
    if (number == 0)
        return Result::failure(damaged(path, 1));
    return Result::success();
}

Result readDavState(const std::string& folder, DavState& state)
{
    state = {};
    const std::string path = pathIn(folder, DavStateFileName);
    std::string bytes;
    const FileRead read = readWholeFile(path, MaxStateFileSize, bytes);
    // A missing state file gives an empty state, so every listed contact is new and is fetched.
    if (read.state == FileState::Missing)
        return Result::success();
    if (!read.read())
        return read.result;
    return parseDavState(bytes, path, state);
}

void planDavFetch(const DavState& state, const std::vector<DavListed>& listing, bool fullListing,
                  std::vector<std::string>& fetch, std::vector<std::string>& gone)
{
    fetch.clear();
    gone.clear();
    // Maps href to etag, as views into state, which outlives this function's maps.
    std::unordered_map<std::string_view, std::string_view> known;
    for (const DavContactState& c : state.contacts)
        known.emplace(c.href, c.etag);
    std::unordered_set<std::string_view> listed;
    for (const DavListed& l : listing) {
        if (!listed.insert(l.href).second)
            continue;  // a server that names a contact twice names it once
        const auto k = known.find(l.href);
        if (l.gone) {
            if (k != known.end())
                gone.push_back(l.href);
        } else if (k == known.end() || k->second != l.etag || l.etag.empty()) {
            fetch.push_back(l.href);
        }
    }
    // With a full listing, any known href the server did not list is gone. Otherwise only the
    // entries the listing marks gone are removed.
    if (fullListing)
        for (const DavContactState& c : state.contacts)
            if (!listed.contains(c.href))
                gone.push_back(c.href);
}

DavReport planDavPull(const DavState& before, const DavPullChanges& changes, DataTypeV2& records, DavState& after)
{
    DavReport report;
    // A state of another address book is forgotten: its contacts' records become the user's own.
    std::vector<DavContactState> entries;
    if (before.addressBookUrl == changes.addressBookUrl)
        entries = before.contacts;
    after = {};
    after.addressBookUrl = changes.addressBookUrl;
    after.syncToken = changes.syncToken;
    // The calendar URL and the events of the state pass through unchanged.
    after.calendarUrl = before.calendarUrl;
    after.events = before.events;

    // Every contact's record is found first, all at once, so that two contacts with the same
    // name and day find two records; 0 when it was changed or removed by hand.
    RecordIndex index(records);
    std::vector<int> recordOf(entries.size(), 0);
    std::unordered_map<std::string_view, size_t> byHref;
    std::unordered_set<int> owned;
    for (size_t e = 0; e < entries.size(); ++e) {
        byHref.emplace(entries[e].href, e);
        if (entries[e].hasRecord) {
            recordOf[e] = index.claim(entries[e].name, entries[e].date, entries[e].yearKnown);
            // A claim of 0 is inserted too. owned holds the records that contacts made, which the
            // doubling check must not take for the user's own.
            owned.insert(recordOf[e]);
        }
    }

    // The records there were before the sync, by name, for the check against doubling.
    std::unordered_multimap<std::string, int> byName;
    // Built before any record is appended, so the doubling check sees only the records that
    // existed when the pull began.
    const size_t count = recordCount(records);
    for (size_t k = 1; k <= count; ++k)
        byName.emplace(std::string(records.Names[k]), static_cast<int>(k));

    std::vector<bool> dropped(entries.size(), false);
    std::unordered_map<std::string, size_t> goneByUid;
    // An href named gone twice is dropped once. A dropped contact with a UID can be taken back
    // below when a fetched card carries the same UID.
    for (const std::string& href : changes.gone)
        if (const auto found = byHref.find(href); found != byHref.end() && !dropped[found->second]) {
            dropped[found->second] = true;
            if (!entries[found->second].uid.empty())
                goneByUid.emplace(entries[found->second].uid, found->second);
        }

    std::vector<int> removals;
    std::vector<DavContactState> added;
    for (const DavContact& contact : changes.fetched) {
        const std::vector<ContactCard> cards = readVCards(contact.card);
        std::optional<ContactBirthday> birthday;
        for (const ContactCard& card : cards)
            if (card.birthday) {
                birthday = card.birthday;
                break;
            }
        const std::string uid = cardUid(contact.card);

        // A known contact, or one that moved to another URL on the server (the same UID).
        std::optional<size_t> e;
        // A match by href comes first, and a dropped entry is never found by href. A match by UID
        // revives the dropped entry under its new href, and each UID can revive one entry only.
        if (const auto found = byHref.find(contact.href); found != byHref.end() && !dropped[found->second]) {
            e = found->second;
        } else if (const auto moved = uid.empty() ? goneByUid.end() : goneByUid.find(uid); moved != goneByUid.end()) {
            e = moved->second;
            goneByUid.erase(moved);
            dropped[*e] = false;
        }
        if (e) {
            DavContactState& entry = entries[*e];
            entry.href = contact.href;
            entry.etag = contact.etag;
            entry.uid = uid;
            if (entry.hasRecord) {
                const int record = recordOf[*e];
                // The record this contact made was changed or removed by hand, so it is left alone
                // and counted.
                if (record == 0) {
                    ++report.keptByHand;
                    continue;
                }
                // The card no longer has a birthday, so its record is queued for removal with the
                // others.
                if (!birthday) {
                    removals.push_back(record);
                    entry.hasRecord = false;
                    ++report.removed;
                    continue;
                }
                const auto k = static_cast<size_t>(record);
                // Only a real difference counts as a change; dates within SameDate are taken as
                // equal.
                if (records.Names[k] != birthday->name || !sameDate(records.Dates[k], birthday->date)
                    || (records.YearKnown[k] != 0) != birthday->yearKnown) {
                    replaceRecord(records, record, birthday->name, birthday->date, birthday->yearKnown);
                    ++report.changed;
                }
                writeFields(entry, records, record);
                continue;
            }
            // A contact that had no record of its own is taken as new below.
            entry.hasRecord = false;
        }

        DavContactState entry;
        entry.href = contact.href;
        entry.etag = contact.etag;
        entry.uid = uid;
        if (birthday) {
            // A birthday the user already has (typed, or imported from a file of the same
            // contacts) is not doubled: the contact then makes no record.
            bool duplicate = false;
            // A duplicate is a record with the same name, made by no contact, that sameBirthday
            // matches.
            const auto [first, last] = byName.equal_range(birthday->name);
            for (auto i = first; i != last && !duplicate; ++i)
                duplicate = !owned.contains(i->second) && sameBirthday(records, i->second, *birthday);
            if (!duplicate) {
                const int record = appendRecord(records, birthday->name, birthday->date, birthday->yearKnown);
                owned.insert(record);
                writeFields(entry, records, record);
                ++report.added;
            }
        }
        // A found entry is replaced in place and keeps its position; a new contact goes at the
        // end.
        if (e)
            entries[*e] = std::move(entry);
        else
            added.push_back(std::move(entry));
    }

    // An entry still dropped after the fetch loop has lost its contact. Its own record is removed;
    // if that record was changed by hand, it is kept and only counted.
    for (size_t e = 0; e < entries.size(); ++e) {
        if (!dropped[e])
            continue;
        if (recordOf[e] != 0) {
            removals.push_back(recordOf[e]);
            ++report.removed;
        } else if (entries[e].hasRecord) {
            ++report.keptByHand;
        }
    }
    // Records are removed from the highest number down, so if a removal renumbers the records
    // after it, none of those is still waiting to be removed.
    std::sort(removals.begin(), removals.end(), std::greater<>());
    for (int record : removals)
        removeRecord(records, record);

    // Kept entries come first in their old order, then the new contacts.
    for (size_t e = 0; e < entries.size(); ++e)
        if (!dropped[e])
            after.contacts.push_back(std::move(entries[e]));
    for (DavContactState& entry : added)
        after.contacts.push_back(std::move(entry));
    return report;
}

bool applyDavSync(DataTypeV2& data, const std::string& folder, DavSyncOutcome&& outcome, Result& result)
{
    result = Result::success();
    // The records changed while the sync ran, so the outcome is stale. Nothing is written, and
    // false comes back with a successful result, which a caller can tell apart from a failed
    // write.
    if (data.RecordChanges != outcome.recordChangesAtStart)
        return false;
    // The state file is written first. If that fails, the records are not touched.
    if (Result written = replaceFile(pathIn(folder, DavStateFileName), outcome.stateFile); !written) {
        result = std::move(written);
        return false;
    }
    const DavReport& r = outcome.report;
    // With no record added, changed or removed, the records stay as they are and RecordChanges
    // does not move.
    if (r.added + r.changed + r.removed > 0) {
        data.Count = outcome.records.Count;
        data.Names = std::move(outcome.records.Names);
        data.Dates = std::move(outcome.records.Dates);
        data.YearKnown = std::move(outcome.records.YearKnown);
        // Moving the counter makes any other outcome, planned against the old records, fail the
        // check at the top.
        ++data.RecordChanges;
    }
    return true;
}

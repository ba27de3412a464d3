/*
 * Tests the address-book pull against a fake server book that maps each href to a vCard. Each
 * scenario runs Account::sync once per Step, applying the step's hand edit first. After each sync
 * it compares the shown records and the report text with what the step expects, while the sync
 * state travels between syncs through its text form. Other tests check the fetch plan alone, the
 * round trip and error messages of the state and account files, the rule that an outcome is taken
 * only while the record change counter still matches, and the report wording.
 */
#include "store/DavSync.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/RecordStore.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Builds a minimal vCard 3.0 with CR LF line ends. An empty uid or bday leaves that line out, so
// card(name, "") is a contact with no birthday, which the first scenario expects never to become a
// record.
std::string card(const std::string& name, const std::string& bday, const std::string& uid = {})
{
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n";
    if (!uid.empty())
        text += "UID:" + uid + "\r\n";
    if (!bday.empty())
        text += "BDAY:" + bday + "\r\n";
    return text + "END:VCARD\r\n";
}

// The records as "name dd.mm.yyyy" (or "dd.mm" without the year), in order.
std::vector<std::string> shown(const DataTypeV2& data)
{
    std::vector<std::string> out;
    // Records are numbered from 1 to Count, so index 0 is never shown. Names are stored in CP1251
    // and converted to UTF-8 here, so the expected lists can be plain literals.
    for (int i = 1; i <= data.Count; ++i) {
        const auto k = static_cast<size_t>(i);
        // A zero YearKnown flag gives the date without its year: the card with BDAY --0704 shows
        // as 04.07.
        out.push_back(cp1251ToUtf8(data.Names[k]) + " " + formatDateText(data.Dates[k], data.YearKnown[k] != 0));
    }
    return out;
}

// Appends a record the way a user would type it, with the year known. The name must convert to
// CP1251, because the optional result is dereferenced unchecked.
void handTyped(DataTypeV2& data, const std::string& name, int y, unsigned m, unsigned d)
{
    using namespace std::chrono;
    appendRecord(data, *utf8ToCp1251(name), dateToSerial(year{y} / month{m} / day{d}), true);
}

// A server's address book as href → vCard, with a tag that changes with the card.
using Book = std::map<std::string, std::string>;

// Within a run the same text always gives the same tag, and a changed card gives a new tag unless
// the hashes collide. This lets planDavFetch skip unchanged cards and fetch changed ones.
std::string tagOf(const std::string& card)
{
    return std::to_string(std::hash<std::string>{}(card));
}

// One sync as the module runs it without a token: the whole listing, the changed cards fetched,
// worked into a copy of the records; the state goes through its file's text each time.
struct Account {
    // Changing this between syncs points the account at another address book, as the second
    // DavPull test does.
    std::string url = "https://dav.example/books/a/";
    // Carried from one sync to the next; planDavFetch compares the listing's tags with the tags
    // stored here.
    DavState state;

    // The listing pairs every href with its card's tag. Passing true marks it as the whole book,
    // so known hrefs missing from it come back in gone. Only the hrefs in fetch are supplied with
    // their card text.
    DavReport sync(const Book& book, DataTypeV2& data)
    {
        std::vector<DavListed> listing;
        for (const auto& [href, text] : book)
            listing.push_back({href, tagOf(text)});
        std::vector<std::string> fetch, gone;
        planDavFetch(state, listing, true, fetch, gone);
        DavPullChanges changes{url, "token", {}, gone};
        for (const std::string& href : fetch)
            changes.fetched.push_back({href, tagOf(book.at(href)), book.at(href)});
        // planDavPull works on a copy, which then replaces data whole. The old state stays in
        // state during the pull, and after receives the new one.
        DataTypeV2 records = data;
        DavState after;
        const DavReport report = planDavPull(state, changes, records, after);
        data = std::move(records);
        // The new state is not kept as it is: it is formatted, parsed back and formatted again.
        // Every sync therefore also checks that the state file's text loses nothing the next pull
        // needs.
        const std::string text = formatDavState(after);
        EXPECT_TRUE(parseDavState(text, "state", state).ok);
        EXPECT_EQ(formatDavState(state), text);
        return report;
    }
};

// One sync in a scenario: the server's book at that moment, an optional hand edit, and the records
// and counts expected afterwards.
struct Step {
    Book book;
    std::function<void(DataTypeV2&)> byHand;  // what the user does before this sync
    // Expected shown() output, in record order.
    std::vector<std::string> records;
    DavReport report;
};

struct Scenario {
    const char* label;
    std::vector<Step> steps;
};

// Fills the four contact counts: added, changed, removed and kept as edited by hand. The two
// calendar counts stay zero, and the report text leaves them out when both are zero.
DavReport counts(int added, int changed, int removed, int kept)
{
    return {added, changed, removed, kept, 0, 0};
}

// Ann and Bob carry UIDs and Bob's birthday has no year. NoDay has neither a UID nor a birthday.
// Vera is first listed in a later sync.
const std::string Ann = card("Анна", "1980-03-15", "u-ann");
const std::string Bob = card("Борис", "--0704", "u-bob");
const std::string NoDay = card("Без даты", "");
const std::string Vera = card("Вера", "1990-02-28", "u-vera");

// Every scenario starts from empty records and a fresh Account. A record edited by hand is counted
// as kept rather than changed and outlives its contact. Removing one of two identical records by
// hand neither brings it back nor removes the other. A typed record equal to a contact is not
// doubled.
std::vector<Scenario> scenarios()
{
    return {
        {"first sync adds contacts with a birthday and leaves typed records alone",
         {{{{"/a/1.vcf", Ann}, {"/a/2.vcf", Bob}, {"/a/3.vcf", NoDay}},
           [](DataTypeV2& d) { handTyped(d, "Свой", 1970, 1, 2); },
           {"Свой 02.01.1970", "Анна 15.03.1980", "Борис 04.07"},
           counts(2, 0, 0, 0)}}},
        {"a change, a deletion and a new contact on the server",
         {{{{"/a/1.vcf", Ann}, {"/a/2.vcf", Bob}}, {}, {"Анна 15.03.1980", "Борис 04.07"}, counts(2, 0, 0, 0)},
          {{{"/a/1.vcf", card("Анна Петровна", "1980-03-16", "u-ann")}, {"/a/4.vcf", Vera}},
           {},
           {"Анна Петровна 16.03.1980", "Вера 28.02.1990"},
           counts(1, 1, 1, 0)},
          {{{"/a/1.vcf", card("Анна Петровна", "1980-03-16", "u-ann")}, {"/a/4.vcf", Vera}}, {}, {"Анна Петровна 16.03.1980", "Вера 28.02.1990"}, counts(0, 0, 0, 0)}}},
        {"a record edited by hand is kept when its contact changes and when it is deleted",
         {{{{"/a/1.vcf", Ann}, {"/a/2.vcf", Bob}}, {}, {"Анна 15.03.1980", "Борис 04.07"}, counts(2, 0, 0, 0)},
          {{{"/a/1.vcf", card("Анна", "1981-03-15", "u-ann")}, {"/a/2.vcf", Bob}},
           [](DataTypeV2& d) { replaceRecord(d, 1, *utf8ToCp1251("Аня"), d.Dates[1], true); },
           {"Аня 15.03.1980", "Борис 04.07"},
           counts(0, 0, 0, 1)},
          {{{"/a/2.vcf", Bob}}, {}, {"Аня 15.03.1980", "Борис 04.07"}, counts(0, 0, 0, 1)},
          {{}, {}, {"Аня 15.03.1980"}, counts(0, 0, 1, 0)}}},
        {"a record removed by hand is not brought back, nor another removed in its place",
         {{{{"/a/1.vcf", Ann}, {"/a/2.vcf", Ann}}, {}, {"Анна 15.03.1980", "Анна 15.03.1980"}, counts(2, 0, 0, 0)},
          {{{"/a/1.vcf", card("Анна", "1980-03-17", "u-ann")}, {"/a/2.vcf", Ann}},
           [](DataTypeV2& d) { removeRecord(d, 2); },
           {"Анна 17.03.1980"},
           counts(0, 1, 0, 0)},
          {{{"/a/1.vcf", card("Анна", "1980-03-17", "u-ann")}}, {}, {"Анна 17.03.1980"}, counts(0, 0, 0, 1)}}},
        {"a birthday already typed is not doubled, and stays when the contact goes",
         {{{{"/a/1.vcf", Ann}},
           [](DataTypeV2& d) { handTyped(d, "Анна", 1980, 3, 15); },
           {"Анна 15.03.1980"},
           counts(0, 0, 0, 0)},
          {{}, {}, {"Анна 15.03.1980"}, counts(0, 0, 0, 0)}}},
        {"records found again after sorting and after edits of other records",
         {{{{"/a/1.vcf", Vera}, {"/a/2.vcf", Ann}}, {}, {"Вера 28.02.1990", "Анна 15.03.1980"}, counts(2, 0, 0, 0)},
          {{{"/a/1.vcf", card("Вера", "1990-02-27", "u-vera")}, {"/a/2.vcf", Ann}},
           [](DataTypeV2& d) {
               // The typed record and the sort move the synced records to new indexes, yet the
               // pull must still change the right one.
               handTyped(d, "Яков", 1960, 5, 5);
               sortByName(d);
           },
           {"Анна 15.03.1980", "Вера 27.02.1990", "Яков 05.05.1960"},
           counts(0, 1, 0, 0)}}},
        {"records read back from the database file, which keeps fifteen digits of a date, are found again",
         {{{{"/a/1.vcf", Ann}, {"/a/2.vcf", Bob}}, {}, {"Анна 15.03.1980", "Борис 04.07"}, counts(2, 0, 0, 0)},
          {{{"/a/2.vcf", card("Борис", "--0705", "u-bob")}},
           [](DataTypeV2& d) {
               // Rounds each date the way the database file keeps it: %.14e gives one digit before
               // the point and fourteen after, fifteen in all. The pull must then find records
               // whose dates are no longer bit-identical.
               for (int i = 1; i <= d.Count; ++i) {
                   char text[32];
                   std::snprintf(text, sizeof text, "%.14e", d.Dates[static_cast<size_t>(i)]);
                   d.Dates[static_cast<size_t>(i)] = std::strtod(text, nullptr);
               }
           },
           {"Борис 05.07"},
           counts(0, 1, 1, 0)}}},
        {"a contact moved to another URL with its UID is the same contact",
         {{{{"/a/1.vcf", Ann}}, {}, {"Анна 15.03.1980"}, counts(1, 0, 0, 0)},
          {{{"/a/9.vcf", card("Анна", "1980-03-18", "u-ann")}}, {}, {"Анна 18.03.1980"}, counts(0, 1, 0, 0)}}},
        {"a birthday taken off a contact removes its record, and put back adds it",
         {{{{"/a/1.vcf", Ann}}, {}, {"Анна 15.03.1980"}, counts(1, 0, 0, 0)},
          {{{"/a/1.vcf", card("Анна", "", "u-ann")}}, {}, {}, counts(0, 0, 1, 0)},
          {{{"/a/1.vcf", Ann}}, {}, {"Анна 15.03.1980"}, counts(1, 0, 0, 0)}}},
    };
}

// Each scenario uses one Account, so the state carries over between its syncs. Reports are
// compared as text, which covers every count the text prints.
TEST(DavPull, scenariosEndWithTheRecordsAndReportsExpected)
{
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.label);
        Account account;
        DataTypeV2 data;
        resizeRecords(data);
        for (size_t s = 0; s < scenario.steps.size(); ++s) {
            SCOPED_TRACE("sync " + std::to_string(s + 1));
            const Step& step = scenario.steps[s];
            // A step with no hand edit leaves byHand empty, and an empty std::function must not be
            // called.
            if (step.byHand)
                step.byHand(data);
            const DavReport report = account.sync(step.book, data);
            EXPECT_EQ(shown(data), step.records);
            EXPECT_EQ(davReportText(report), davReportText(step.report));
        }
    }
}

// Once the URL changes, the records synced from the first book are left as if typed by hand.
// Nothing is removed, the same card in the new book is not added twice, and the state keeps only
// the new book's single contact.
TEST(DavPull, anotherAddressBookLeavesTheFirstBooksRecordsAsTypedByHand)
{
    Account account;
    DataTypeV2 data;
    resizeRecords(data);
    account.sync({{"/a/1.vcf", Ann}, {"/a/2.vcf", Bob}}, data);
    account.url = "https://dav.example/books/b/";
    // The same Анна in the second book is no double; Борис is gone from it but stays.
    const DavReport report = account.sync({{"/b/1.vcf", Ann}}, data);
    EXPECT_EQ(shown(data), (std::vector<std::string>{"Анна 15.03.1980", "Борис 04.07"}));
    EXPECT_EQ(davReportText(report), davReportText(counts(0, 0, 0, 0)));
    EXPECT_EQ(account.state.contacts.size(), 1u);
}

TEST(DavPull, fetchPlanFollowsTagsAndWhatTheListingLeavesOut)
{
    DavState state;
    for (const char* href : {"/a/1", "/a/2", "/a/3"}) {
        DavContactState c;
        c.href = href;
        // The tag is "e" followed by the href's fourth character: "/a/1"[3] is '1', which gives
        // "e1".
        c.etag = std::string("e") + href[3];
        state.contacts.push_back(c);
    }
    struct Case {
        const char* label;
        std::vector<DavListed> listing;
        bool full;
        std::vector<std::string> fetch, gone;
    };
    // With full false the listing names only changes since a token, so a known contact missing
    // from it is not gone. Entries whose third field is true are deletions. Edge cases: a deletion
    // of an href never known, a repeated href, and an empty tag.
    const std::vector<Case> cases = {
        {"nothing changed", {{"/a/1", "e1"}, {"/a/2", "e2"}, {"/a/3", "e3"}}, true, {}, {}},
        {"a changed tag and a new contact", {{"/a/1", "x"}, {"/a/2", "e2"}, {"/a/3", "e3"}, {"/a/4", "e4"}}, true, {"/a/1", "/a/4"}, {}},
        {"a full listing without a contact", {{"/a/1", "e1"}}, true, {}, {"/a/2", "/a/3"}},
        {"changes since a token name only what changed", {{"/a/2", "", true}, {"/a/5", "e5"}}, false, {"/a/5"}, {"/a/2"}},
        {"a gone contact never known is nothing", {{"/a/9", "", true}}, false, {}, {}},
        {"a contact named twice is fetched once", {{"/a/4", "e4"}, {"/a/4", "e4"}}, false, {"/a/4"}, {}},
        {"a contact without a tag is always fetched", {{"/a/1", ""}, {"/a/2", "e2"}, {"/a/3", "e3"}}, true, {"/a/1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> fetch, gone;
        planDavFetch(state, c.listing, c.full, fetch, gone);
        EXPECT_EQ(fetch, c.fetch);
        EXPECT_EQ(gone, c.gone);
    }
}

TEST(DavStateFile, oddBytesInEveryFieldReadBackTheSame)
{
    DavState state;
    state.addressBookUrl = "https://dav.example/a b/%41/";
    state.syncToken = "http://radicale.org/ns/sync/\t\n";
    state.calendarUrl = "https://dav.example/cal/";
    state.contacts = {{"/a/1", "\"e 1\"", "uid\r\n", true, std::string("\xC0\xED\xED\xE0\t\n%", 7), 29280.75, true},
                      {"/a/2", "W/\"2\"", "", false, {}, 0, false},
                      {"/a/3", "e", "u", true, "", 0.1 + 0.2, false}};
    state.events = {{"x@kalvena", "https://dav.example/cal/x.ics", "\"7\"", "00ff"}};
    DavState back;
    ASSERT_TRUE(parseDavState(formatDavState(state), "state", back).ok);
    EXPECT_EQ(formatDavState(back), formatDavState(state));
    EXPECT_EQ(back.contacts[0].name, state.contacts[0].name);
    EXPECT_EQ(back.contacts[2].date, 0.1 + 0.2);
    EXPECT_EQ(back.syncToken, state.syncToken);
    EXPECT_EQ(back.events[0].href, state.events[0].href);
}

TEST(DavStateFile, damagedTextIsAnErrorNamingTheFileAndLine)
{
    const std::string head = "Kalvena DAV state 1\n";
    struct Case {
        const char* label;
        std::string text;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"empty", "", "строка 1"},
        {"another file", "address-book\tx\n", "строка 1"},
        {"cut short", head + "sync-token\tabc", "строка 2"},
        {"unknown line", head + "what\tx\n", "строка 2"},
        {"a bad escape", head + "sync-token\t%G1\n", "строка 2"},
        {"an escape cut off", head + "sync-token\tab%4\n", "строка 2"},
        {"a contact's date is no number", head + "contact\th\te\tu\tname\tday\t1\n", "строка 2"},
        {"a contact's year flag", head + "contact\th\te\tu\tname\t1\t2\n", "строка 2"},
        {"a contact of four fields", head + "contact\th\te\tu\tname\n", "строка 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DavState state;
        const Result result = parseDavState(c.text, "/data/Kalvena DAV state.txt", state);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("«/data/Kalvena DAV state.txt»"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.line), std::string::npos) << result.message;
    }
}

// Without an account file, reading still succeeds and leaves the URL empty.
TEST(DavAccountFile, writtenAccountReadsBackAndHoldsNoPassword)
{
    TemporaryFolder folder;
    DavAccount none;
    ASSERT_TRUE(readDavAccount(folder.path(), none).ok);
    EXPECT_TRUE(none.addressBookUrl.empty());

    const DavAccount account{"https://dav.example/a/", "анна@example.ru", "https://dav.example/c/", true, 3};
    ASSERT_TRUE(writeDavAccount(folder.path(), account).ok);
    DavAccount back;
    ASSERT_TRUE(readDavAccount(folder.path(), back).ok);
    EXPECT_EQ(back.addressBookUrl, account.addressBookUrl);
    EXPECT_EQ(back.userName, account.userName);
    EXPECT_EQ(back.calendarUrl, account.calendarUrl);
    EXPECT_TRUE(back.syncAtStart);
    EXPECT_EQ(back.alarmDays, 3);

    // A URL holding a line break is refused, because it would add a line of its own to the
    // key=value file. The next text fails on its second line, where sync-at-start is not a valid
    // value.
    EXPECT_FALSE(writeDavAccount(folder.path(), {"https://dav.example/a/\npassword=x", "u", "", false, -1}).ok);
    folder.write(DavAccountFileName, "address-book=https://x/\nsync-at-start=maybe\n");
    const Result damaged = readDavAccount(folder.path(), back);
    EXPECT_FALSE(damaged.ok);
    EXPECT_NE(damaged.message.find("строка 2"), std::string::npos) << damaged.message;
}

// applyDavSync takes an outcome only while recordChangesAtStart equals the records' change
// counter, and only if the state file can be written. A refused outcome leaves the records as they
// are.
TEST(DavApply, takesTheOutcomeOnlyWhenTheRecordsAreAsTheSyncFoundThem)
{
    TemporaryFolder folder;
    DataTypeV2 data;
    resizeRecords(data);
    handTyped(data, "Свой", 1970, 1, 2);

    // Each call snapshots the current records and their change counter, adds one contact as the
    // sync's result, and gives a minimal state text.
    const auto outcome = [&] {
        DavSyncOutcome o;
        o.recordChangesAtStart = data.RecordChanges;
        o.records = data;
        handTyped(o.records, "Анна", 1980, 3, 15);
        o.report.added = 1;
        o.stateFile = "Kalvena DAV state 1\n";
        return o;
    };

    // Built before another record is typed, so its counter no longer matches. It is refused with
    // result still ok, and no state file is written.
    DavSyncOutcome stale = outcome();
    handTyped(data, "Новый", 2001, 1, 1);
    Result result;
    EXPECT_FALSE(applyDavSync(data, folder.path(), std::move(stale), result));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(shown(data), (std::vector<std::string>{"Свой 02.01.1970", "Новый 01.01.2001"}));
    EXPECT_TRUE(folder.read(DavStateFileName).empty());

    // A state that cannot be written takes nothing in either.
    EXPECT_FALSE(applyDavSync(data, (folder / "missing").string(), outcome(), result));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(data.Count, 2);

    const uint64_t before = data.RecordChanges;
    // A fresh outcome matches the counter, so its records, built on the live ones, replace them.
    // The counter goes up, and the state text is written exactly as given.
    EXPECT_TRUE(applyDavSync(data, folder.path(), outcome(), result));
    EXPECT_EQ(shown(data), (std::vector<std::string>{"Свой 02.01.1970", "Новый 01.01.2001", "Анна 15.03.1980"}));
    EXPECT_GT(data.RecordChanges, before);
    EXPECT_EQ(folder.read(DavStateFileName), "Kalvena DAV state 1\n");
}

// Zero contact counts are still printed, and the calendar part appears only in the second case,
// where its counts are nonzero.
TEST(DavReportText, saysEveryCount)
{
    EXPECT_EQ(davReportText({3, 1, 0, 1, 0, 0}), "добавлено 3, изменено 1, удалено 0, оставлено как исправлено вручную 1");
    EXPECT_EQ(davReportText({0, 0, 0, 0, 5, 2}),
              "добавлено 0, изменено 0, удалено 0, оставлено как исправлено вручную 0; в календаре записано событий 5, удалено 2");
}

}  // namespace

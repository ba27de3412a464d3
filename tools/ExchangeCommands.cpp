/*
 * Carries the birthdays between the database file and vCard or iCalendar text, through three
 * command runners that `exchangeCommand` hands out by name. Importing takes the folder lock, then
 * loads the database or starts a new one, merges the contacts and writes the database back,
 * reporting the tallies on stdout. Both exports only load an existing database and write their
 * text to stdout. Argument errors go through `usageError`, and other failures go through `fail`,
 * whose return value becomes the exit code.
 */
#include "tools/Commands.h"

#include "store/Clock.h"
#include "store/DatabaseFile.h"
#include "store/ICalendar.h"
#include "store/Result.h"
#include "store/VCard.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

int importVCard(const std::vector<std::string>& args)
{
    CommandWords words;
    // Exactly one word is required, the contacts file; `words.file()` names the database that is
    // changed.
    if (const auto problem = parseCommandWords(args, 1, {}, "Не указан файл контактов", words))
        return usageError(*problem);
    const std::string& contacts = words.words[0];
    const std::string& file = words.file();

    // The lock is taken before loading, so nothing else can save the file between this read and
    // the write below; `take` returns a message when the lock is held.
    FolderLock lock;
    if (const auto held = lock.take(file))
        return fail(*held);
    // Importing into a file that is not there yet makes a new database, and says so.
    DataTypeV2 data;
    bool created = false;
    if (const std::optional<int> failed = loadOrStartNew(file, data, created))
        return *failed;
    ImportTally tally;
    if (const Result imported = importVCardFile(contacts, data, tally); !imported)
        return fail(imported.message);
    // The database is written only after the whole import succeeded, so a failed import leaves the
    // file as it was.
    if (const Result written = BaseWrite(file, data); !written)
        return fail(written.message);
    std::string report = importReport(tally);
    // The new-database note goes in front of the tally report.
    if (created)
        report.insert(0, newDatabaseNote(file));
    return writeOut(report) ? 0 : fail("Не удалось вывести текст");
}

int exportVCard(const std::vector<std::string>& args)
{
    CommandWords words;
    if (const auto problem = parseCommandWords(args, 0, {}, {}, words))
        return usageError(*problem);
    DataTypeV2 data;
    if (const std::optional<int> failed = loadExisting(words.file(), data))
        return *failed;
    return writeOut(formatVCards(data)) ? 0 : fail("Не удалось вывести текст");
}

int exportIcs(const std::vector<std::string>& args)
{
    CommandWords words;
    std::optional<std::string> alarmText;
    if (const auto problem = parseCommandWords(args, 0, {{"--alarm-days", &alarmText}}, {}, words))
        return usageError(*problem);
    // When the option is not given, this stays empty and the calendar carries no alarm.
    std::optional<int> alarmDays;
    if (alarmText) {
        int days = -1;
        const char* last = alarmText->data() + alarmText->size();
        // The whole text must parse as a number in 0..MaxAlarmDays. For example, "7" gives 7, "7x"
        // fails on `end != last`, and "-1" parses but fails on `days < 0`.
        const auto [end, error] = std::from_chars(alarmText->data(), last, days);
        if (error != std::errc() || end != last || days < 0 || days > MaxAlarmDays)
            return usageError("Число дней " + inQuotes(*alarmText) + " должно быть от 0 до " + std::to_string(MaxAlarmDays));
        alarmDays = days;
    }
    DataTypeV2 data;
    if (const std::optional<int> failed = loadExisting(words.file(), data))
        return *failed;
    // The calendar goes out an event at a time, gathered into pieces of some kilobytes: a
    // database of a million records is never a calendar in memory.
    std::string pending;
    const auto flush = [&] {
        const bool written = writeOut(pending);
        pending.clear();
        return written;
    };
    CalendarTally tally;
    // Each piece is appended, and once the pending text reaches 65536 bytes it is written out and
    // cleared; false from this callback stops the calendar.
    const bool written = writeICalendar(data, nowUtc(), alarmDays, [&](std::string_view piece) {
        pending += piece;
        return pending.size() < 65536 || flush();
    }, tally);
    // The last, shorter tail is flushed here, but only when nothing has failed before it.
    if (!written || !flush())
        return fail("Не удалось вывести текст");
    // What was left out is said beside the calendar, not in it.
    const std::string notes = calendarNotes(tally);
    // Each line of the notes goes to `note` on its own, so each one gets the program's prefix on
    // stderr; empty notes write nothing.
    for (size_t from = 0, to; from < notes.size(); from = to + 1) {
        to = notes.find('\n', from);
        note(std::string_view(notes).substr(from, to - from));
    }
    return 0;
}

}  // namespace

// Gives a null runner for any other name, so that `run` goes on to try the next group of commands.
CommandRunner exchangeCommand(const std::string& name)
{
    if (name == "import-vcard")
        return importVCard;
    if (name == "export-vcard")
        return exportVCard;
    if (name == "export-ics")
        return exportIcs;
    return nullptr;
}

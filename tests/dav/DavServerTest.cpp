// kalvena-db account and sync against a real CardDAV and CalDAV server: Radicale on 127.0.0.1 at a
// free port, with a user and password, filled by real PUT requests.
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseLoad.h"
#include "store/DavSync.h"
#include "store/RecordStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char User[] = "anna";
constexpr char Password[] = "s3cret-Пароль";

// Binds a loopback socket to port 0 so the kernel picks an unused port, reads the chosen number
// back with getsockname, closes the socket and returns the port in host byte order.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// A program started in the background, stopped by its process id.
class Background {
public:
    // Forks. The child builds a null-terminated argv from args, sends its stdout to outputFile and
    // replaces itself with argv[0]. That must be a full path, since execv does not search PATH. If
    // exec fails, the child leaves with status 127. The parent only keeps the process id.
    explicit Background(const std::vector<std::string>& args, const std::string& outputFile = "/dev/null")
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            // Redirecting stdout lets a helper script write its port into a file, which the test
            // polls.
            std::freopen(outputFile.c_str(), "w", stdout);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    // Leaving scope ends the program, so each test's servers go away with it.
    ~Background() { stop(); }
    // Sends SIGTERM, then waits so the process is reaped before returning. Setting pid_ to -1
    // makes a second call do nothing, as does a failed fork.
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// curl write callback. It appends the size*count bytes to the std::string given as
// CURLOPT_WRITEDATA and returns that same count, which curl takes as success.
size_t keepBody(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A Radicale of the test's own, its data in a temporary folder.
class Radicale {
public:
    // Writes a plain-text htpasswd file and a config that binds port_ and keeps data in the
    // folder, then starts the server. It then creates /anna/book/ as an address book and
    // /anna/cal/ as a calendar with extended MKCOL requests, each expected to answer 201 Created.
    // The members are initialised before this body, so port_ is already chosen.
    Radicale()
    {
        folder_.write("users", std::string(User) + ":" + Password + "\n");
        folder_.write("config", "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) + "\n[auth]\ntype = htpasswd\n"
                                "htpasswd_filename = " + (folder_ / "users").string() + "\nhtpasswd_encryption = plain\n"
                                "[storage]\nfilesystem_folder = " + (folder_ / "data").string() + "\n[logging]\nlevel = warning\n");
        start();
        EXPECT_EQ(request("MKCOL", "/anna/book/", collectionBody("urn:ietf:params:xml:ns:carddav", "addressbook")), 201);
        EXPECT_EQ(request("MKCOL", "/anna/cal/", collectionBody("urn:ietf:params:xml:ns:caldav", "calendar")), 201);
    }

    // Launches python3 -m radicale and polls accepts every 50 ms, up to 200 times (about 10 s).
    // The ASSERT only returns from start, so a failure here still lets the test body run and fail
    // on its own requests.
    void start()
    {
        server_ = std::make_unique<Background>(std::vector<std::string>{"/usr/bin/python3", "-m", "radicale", "--config",
                                                                        (folder_ / "config").string()});
        for (int i = 0; i < 200 && !accepts(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(accepts(port_)) << "Radicale did not start";
    }
    // Resetting the pointer runs ~Background, which stops and reaps the server. The data stays in
    // the folder.
    void stop() { server_.reset(); }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string book() const { return url("/anna/book/"); }
    std::string calendar() const { return url("/anna/cal/"); }

    // Makes one request with a fresh curl handle, authenticated as User with Password. The method
    // is set through CURLOPT_CUSTOMREQUEST. A body is sent only when non-empty, with its size
    // given explicitly. The response body goes into reply when one is given. Returns the HTTP
    // status, or 0 when the transfer itself failed, for example on a refused connection.
    long request(const char* method, const std::string& path, const std::string& body = {},
                 const char* contentType = "Content-Type: application/xml", std::string* reply = nullptr) const
    {
        CURL* curl = curl_easy_init();
        std::string ignored;
        curl_slist* headers = curl_slist_append(nullptr, contentType);
        curl_easy_setopt(curl, CURLOPT_URL, url(path).c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
        curl_easy_setopt(curl, CURLOPT_USERNAME, User);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, Password);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply ? reply : &ignored);
        if (!body.empty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        long status = 0;
        if (curl_easy_perform(curl) == CURLE_OK)
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        return status;
    }

    // Uses id both as the vCard UID and as the resource name, so a later call with the same id
    // overwrites the card. The first PUT answers 201, while overwrites may answer 201 or 204,
    // hence the tests' "/ 100 == 2". Without a bday the card has no BDAY line. A bday may also be
    // "--MMDD", with no year.
    long putContact(const std::string& id, const std::string& name, const std::string& bday) const
    {
        std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + id + "\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\n";
        if (!bday.empty())
            card += "BDAY:" + bday + "\r\n";
        card += "END:VCARD\r\n";
        return request("PUT", "/anna/book/" + id + ".vcf", card, "Content-Type: text/vcard; charset=utf-8");
    }
    long deleteContact(const std::string& id) const { return request("DELETE", "/anna/book/" + id + ".vcf"); }

private:
    // Extended MKCOL body whose resourcetype is collection plus the given element, for example
    // addressbook in the CardDAV namespace.
    static std::string collectionBody(const char* ns, const char* type)
    {
        return std::string("<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"") + ns
               + "\"><d:set><d:prop><d:resourcetype><d:collection/><c:" + type
               + "/></d:resourcetype></d:prop></d:set></d:mkcol>";
    }

    TemporaryFolder folder_;
    // Chosen once per server, so a restart with start would reuse the same port.
    int port_ = freePort();
    std::unique_ptr<Background> server_;
};

class DavServer : public ::testing::Test {
protected:
    // Every test gets its own folder. It holds the database, the account and state files the
    // program writes, and the password file read by sync.
    DavServer() { data.write("password", std::string(Password) + "\n"); }

    // The database path always goes last, after the subcommand's options.
    ProgramOutput db(std::vector<std::string> args) const
    {
        args.push_back(database());
        return runProgram(KALVENA_DB, args, {data.path(), {}});
    }
    ProgramOutput account(const std::string& book, const std::string& calendar = {}) const
    {
        // Always passes --calendar, empty when none is given, so each account call sets both the
        // address book and the calendar.
        return db({"account", "--address-book", book, "--user", User, "--calendar", calendar});
    }
    ProgramOutput sync() const { return db({"sync", "--password-file", (data / "password").string()}); }

    std::string database() const { return (data / "Kalvena Database v2.dat").string(); }

    // The records as "name dd.mm.yyyy", sorted.
    std::set<std::string> records() const
    {
        // Records are numbered 1..Count. Names are CP1251 and are converted to UTF-8. The year is
        // shown only when YearKnown is set, so "--0229" on the server reads back as "Борис 29.02".
        DataTypeV2 d;
        EXPECT_TRUE(loadDatabase(database(), d).read());
        std::set<std::string> out;
        for (int i = 1; i <= d.Count; ++i) {
            const auto k = static_cast<size_t>(i);
            out.insert(cp1251ToUtf8(d.Names[k]) + " " + formatDateText(d.Dates[k], d.YearKnown[k] != 0));
        }
        return out;
    }

    // What the user changes in the database window, done to the file.
    void byHand(const std::function<void(DataTypeV2&)>& change) const
    {
        // Loads the file, applies change and writes it back with BaseWrite. A failed load or write
        // ends only this helper, and the test carries on.
        DataTypeV2 d;
        ASSERT_TRUE(loadDatabase(database(), d).read());
        change(d);
        ASSERT_TRUE(BaseWrite(database(), d).ok);
    }

    // Returns the 1-based index of the first record with that UTF-8 name, or 0 when there is none.
    static int recordNamed(const DataTypeV2& d, const std::string& name)
    {
        for (int i = 1; i <= d.Count; ++i)
            if (cp1251ToUtf8(d.Names[static_cast<size_t>(i)]) == name)
                return i;
        return 0;
    }

    TemporaryFolder data;
};

// Needs exit code 0 and the report somewhere in stdout. A prefix of the report line is enough.
void expectReport(const ProgramOutput& run, const std::string& report)
{
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(report), std::string::npos) << run.out;
}

// Needs exit code 1 and the words in stderr. It also checks that the password never appears in the
// error text.
void expectFailure(const ProgramOutput& run, const std::string& words)
{
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(Password), std::string::npos) << run.err;
}

// Of three contacts only two have a BDAY, so the first sync adds 2. The second sync then sees one
// overwrite, one delete and one new contact. The third sync finds nothing to do.
TEST_F(DavServer, firstSyncThenAChangeADeletionAndANewContact)
{
    Radicale server;
    ASSERT_EQ(server.putContact("ann", "Анна Петрова", "1980-03-15"), 201);
    ASSERT_EQ(server.putContact("bob", "Борис", "--0229"), 201);
    ASSERT_EQ(server.putContact("nobday", "Без даты", ""), 201);
    ASSERT_EQ(account(server.book()).exitCode, 0);
    expectReport(sync(), "добавлено 2, изменено 0, удалено 0, оставлено как исправлено вручную 0");
    EXPECT_EQ(records(), (std::set<std::string>{"Анна Петрова 15.03.1980", "Борис 29.02"}));

    ASSERT_EQ(server.putContact("ann", "Анна Сидорова", "1980-03-16") / 100, 2);
    ASSERT_EQ(server.deleteContact("bob"), 200);
    ASSERT_EQ(server.putContact("vera", "Вера", "1991-12-31"), 201);
    expectReport(sync(), "добавлено 1, изменено 1, удалено 1, оставлено как исправлено вручную 0");
    EXPECT_EQ(records(), (std::set<std::string>{"Анна Сидорова 16.03.1980", "Вера 31.12.1991"}));

    expectReport(sync(), "добавлено 0, изменено 0, удалено 0, оставлено как исправлено вручную 0");
    // The state names contacts and records; the password is in no file of ours.
    for (const std::string& name : data.entries()) {
        if (name != "password") {
            EXPECT_EQ(data.read(name).find(Password), std::string::npos) << name;
        }
    }
}

// The first record is renamed by hand and Свой is added by hand. When the server then changes both
// contacts, Аня keeps its hand-made name and date and is counted as kept, while Борис takes the
// server's new name. When both contacts are deleted, only the untouched Борис record goes. Аня and
// Свой stay.
TEST_F(DavServer, recordsTypedOrEditedByHandAreKept)
{
    Radicale server;
    ASSERT_EQ(server.putContact("ann", "Анна", "1980-03-15"), 201);
    ASSERT_EQ(server.putContact("bob", "Борис", "1975-07-04"), 201);
    ASSERT_EQ(account(server.book()).exitCode, 0);
    expectReport(sync(), "добавлено 2");

    byHand([](DataTypeV2& d) {
        // The date is read from Анна's record before the change, so only the name differs.
        replaceRecord(d, recordNamed(d, "Анна"), *utf8ToCp1251("Аня"), d.Dates[static_cast<size_t>(recordNamed(d, "Анна"))], true);
        appendRecord(d, *utf8ToCp1251("Свой"), dateToSerial(std::chrono::year{1970} / 1 / 2), true);
        sortByName(d);
    });
    ASSERT_EQ(server.putContact("ann", "Анна", "1980-03-20") / 100, 2);
    ASSERT_EQ(server.putContact("bob", "Борис Иванович", "1975-07-04") / 100, 2);
    expectReport(sync(), "добавлено 0, изменено 1, удалено 0, оставлено как исправлено вручную 1");
    EXPECT_EQ(records(), (std::set<std::string>{"Аня 15.03.1980", "Борис Иванович 04.07.1975", "Свой 02.01.1970"}));

    ASSERT_EQ(server.deleteContact("ann"), 200);
    ASSERT_EQ(server.deleteContact("bob"), 200);
    expectReport(sync(), "добавлено 0, изменено 0, удалено 1, оставлено как исправлено вручную 1");
    EXPECT_EQ(records(), (std::set<std::string>{"Аня 15.03.1980", "Свой 02.01.1970"}));
}

// Replaces the stored sync token with one this server never issued. The next sync must still
// produce the correct difference (one added, one deleted), and the bogus token must be gone from
// the state afterwards.
TEST_F(DavServer, anExpiredSyncTokenBringsTheWholeListingAgain)
{
    Radicale server;
    ASSERT_EQ(server.putContact("ann", "Анна", "1980-03-15"), 201);
    ASSERT_EQ(server.putContact("bob", "Борис", "1975-07-04"), 201);
    ASSERT_EQ(account(server.book()).exitCode, 0);
    expectReport(sync(), "добавлено 2");

    // A token the server never gave (or has forgotten) is refused by it.
    const std::string state = data.read(DavStateFileName);
    // The state file has a line "sync-token<TAB>value". The part after the next newline is kept,
    // so the other lines survive unchanged.
    const size_t token = state.find("sync-token\t");
    ASSERT_NE(token, std::string::npos);
    data.write(DavStateFileName, state.substr(0, token) + "sync-token\thttp://radicale.org/ns/sync/0123456789abcdef"
                                     + state.substr(state.find('\n', token)));
    ASSERT_EQ(server.deleteContact("bob"), 200);
    ASSERT_EQ(server.putContact("vera", "Вера", "1991-12-31"), 201);
    expectReport(sync(), "добавлено 1, изменено 0, удалено 1, оставлено как исправлено вручную 0");
    EXPECT_EQ(records(), (std::set<std::string>{"Анна 15.03.1980", "Вера 31.12.1991"}));
    EXPECT_EQ(data.read(DavStateFileName).find("0123456789abcdef"), std::string::npos);
    expectReport(sync(), "добавлено 0, изменено 0, удалено 0");
}

// The snapshot is taken after Борис is put on the server, so any sync that got through would
// change the database and state. Each failing sync is followed by unchanged(), which compares both
// files byte for byte with that snapshot.
TEST_F(DavServer, failuresSayWhyAndChangeNothing)
{
    Radicale server;
    ASSERT_EQ(server.putContact("ann", "Анна", "1980-03-15"), 201);
    ASSERT_EQ(account(server.book()).exitCode, 0);
    expectReport(sync(), "добавлено 1");
    ASSERT_EQ(server.putContact("bob", "Борис", "1975-07-04"), 201);
    const std::string databaseBefore = fileBytes(database());
    const std::string stateBefore = data.read(DavStateFileName);
    const auto unchanged = [&] {
        EXPECT_EQ(fileBytes(database()), databaseBefore);
        EXPECT_EQ(data.read(DavStateFileName), stateBefore);
    };

    // A wrong password gets a 401, reported in Russian without echoing either password.
    data.write("wrong", "not-the-password\n");
    expectFailure(db({"sync", "--password-file", (data / "wrong").string()}), "не принял имя пользователя или пароль (ошибка 401)");
    unchanged();

    // A collection path that does not exist on the server gives a 404.
    ASSERT_EQ(account(server.url("/anna/nothing/")).exitCode, 0);
    expectFailure(sync(), "ошибка 404");
    unchanged();

    // The calendar collection given as the address book is refused as having no address book.
    ASSERT_EQ(account(server.calendar()).exitCode, 0);
    expectFailure(sync(), "нет адресной книги");
    unchanged();

    // The address book given as the calendar is refused as having no calendar.
    ASSERT_EQ(account(server.book(), server.book()).exitCode, 0);
    expectFailure(sync(), "нет календаря");
    unchanged();

    ASSERT_EQ(account(server.book()).exitCode, 0);
    // With Radicale stopped, the connection is refused.
    server.stop();
    expectFailure(sync(), "Нет связи с сервером");
    unchanged();

    // drop_server.py writes its port to stdout, which lands in the "port" file. The loop waits up
    // to 100 × 50 ms for it. The test expects a response cut off in the middle.
    Background dropping({"/usr/bin/python3", DAV_TEST_DIR "/drop_server.py"}, (data / "port").string());
    for (int i = 0; i < 100 && data.read("port").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Only the first line of the file is the port.
    const std::string port = data.read("port").substr(0, data.read("port").find('\n'));
    ASSERT_FALSE(port.empty());
    ASSERT_EQ(account("http://127.0.0.1:" + port + "/anna/book/").exitCode, 0);
    expectFailure(sync(), "прервалась посреди ответа");
    unchanged();

    // A server whose certificate nobody this machine trusts vouches for.
    data.write("port", "");
    Background tls({"/usr/bin/python3", DAV_TEST_DIR "/drop_server.py", "--tls"}, (data / "port").string());
    for (int i = 0; i < 200 && data.read("port").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string tlsPort = data.read("port").substr(0, data.read("port").find('\n'));
    ASSERT_FALSE(tlsPort.empty());
    ASSERT_EQ(account("https://127.0.0.1:" + tlsPort + "/anna/book/").exitCode, 0);
    // An untrusted certificate must fail the sync, with a message that names the server.
    expectFailure(sync(), "Сертификат сервера «127.0.0.1");
    unchanged();
}

// Needs no server. Plain http to a host other than this machine is refused, and so is a URL
// carrying a user and password. Neither refused call writes the account file. The later https call
// succeeds and saves the extra options, which readDavAccount returns.
TEST_F(DavServer, accountRefusesPlainHttpToOtherMachinesAndALoginInTheUrl)
{
    expectFailure(account("http://dav.example.org/book/"), "Нужен адрес https://");
    expectFailure(account("https://anna:pw@dav.example.org/book/"), "не должно быть имени пользователя и пароля");
    EXPECT_TRUE(data.read(DavAccountFileName).empty());
    ASSERT_EQ(db({"account", "--address-book", "https://dav.example.org/book/", "--user", User, "--sync-at-start", "yes",
                  "--alarm-days", "2"})
                  .exitCode,
              0);
    DavAccount saved;
    ASSERT_TRUE(readDavAccount(data.path(), saved).ok);
    EXPECT_EQ(saved.addressBookUrl, "https://dav.example.org/book/");
    EXPECT_TRUE(saved.syncAtStart);
    EXPECT_EQ(saved.alarmDays, 2);
}

// Every event of the calendar as an independent client reads it: UID, summary, the days it
// falls on in the year asked.
std::vector<std::vector<std::string>> calendarAsRead(const std::string& url, const fs::path& passwordFile, int year)
{
    // read_calendar.py prints one event per line as tab-separated fields: UID, summary, and the
    // dates the event falls on in the given year. The output is split into those fields.
    const ProgramOutput read = runProgram("/usr/bin/python3", {DAV_TEST_DIR "/read_calendar.py", url, User,
                                                                passwordFile.string(), std::to_string(year)});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    std::vector<std::vector<std::string>> events;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        events.push_back(fields);
    }
    return events;
}

// Besides the three contacts, the calendar holds one event the program did not create. The first
// sync writes three birthday events. In the two later rounds the report ends right after the
// contact counts. Reading the calendar back shows each UID once, the foreign event untouched, Лев
// on 28.02 in 2023 and on 29.02 in 2024, and a yearless Борис on 31.12.
TEST_F(DavServer, theCalendarIsReadBackByAnotherClientWithEveryBirthdayOnItsDay)
{
    Radicale server;
    ASSERT_EQ(server.putContact("ann", "Анна", "1980-03-15"), 201);
    ASSERT_EQ(server.putContact("leap", "Лев", "1984-02-29"), 201);
    ASSERT_EQ(server.putContact("bob", "Борис", "--1231"), 201);
    // An event the user keeps in the same calendar, not made by us.
    const std::string foreign = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:own-event\r\n"
                                "DTSTAMP:20230101T000000Z\r\nDTSTART;VALUE=DATE:20230601\r\nSUMMARY:Своё\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    ASSERT_EQ(server.request("PUT", "/anna/cal/own.ics", foreign, "Content-Type: text/calendar"), 201);
    ASSERT_EQ(account(server.book(), server.calendar()).exitCode, 0);
    ASSERT_EQ(db({"account", "--alarm-days", "3"}).exitCode, 0);

    // Later rounds must match the report up to its newline, so nothing may follow on that line.
    for (int round = 0; round < 3; ++round)
        expectReport(sync(), round == 0 ? "в календаре записано событий 3, удалено 0" : "удалено 0, оставлено как исправлено вручную 0\n");
    std::map<std::string, std::string> days;  // summary → days in 2023
    std::set<std::string> uids;
    for (const auto& event : calendarAsRead(server.calendar(), data / "password", 2023)) {
        ASSERT_EQ(event.size(), 3u);
        // A UID seen twice would mean repeated syncs put duplicate events.
        EXPECT_TRUE(uids.insert(event[0]).second) << "twice: " << event[0];
        days[event[1]] = event[2];
    }
    EXPECT_EQ(days, (std::map<std::string, std::string>{{"День рождения: Анна", "2023-03-15"},
                                                       {"День рождения: Лев", "2023-02-28"},
                                                       {"День рождения: Борис", "2023-12-31"},
                                                       {"Своё", "2023-06-01"}}));
    EXPECT_EQ(calendarAsRead(server.calendar(), data / "password", 2024).size(), 4u);
    std::string leap;
    for (const auto& event : calendarAsRead(server.calendar(), data / "password", 2024))
        if (event[1] == "День рождения: Лев")
            leap = event[2];
    EXPECT_EQ(leap, "2024-02-29");

    // A contact gone takes its event with it, and only its event; a renamed record has a new UID,
    // so its event is put anew and the old one removed.
    ASSERT_EQ(server.deleteContact("ann"), 200);
    ASSERT_EQ(server.putContact("bob", "Борис Петрович", "--1231") / 100, 2);
    // Анна's contact is deleted and Борис is renamed. This writes one event (the new Борис) and
    // removes two (Анна's and the old Борис).
    expectReport(sync(), "добавлено 0, изменено 1, удалено 1, оставлено как исправлено вручную 0; в календаре записано событий 1, удалено 2");
    days.clear();
    for (const auto& event : calendarAsRead(server.calendar(), data / "password", 2023))
        days[event[1]] = event[2];
    EXPECT_EQ(days, (std::map<std::string, std::string>{{"День рождения: Лев", "2023-02-28"},
                                                       {"День рождения: Борис Петрович", "2023-12-31"},
                                                       {"Своё", "2023-06-01"}}));
}

// Run by keyring-test.sh inside a private session bus with a keyring daemon of its own.
TEST(DavKeyring, thePasswordIsKeptInTheKeyringAndReadFromIt)
{
    // Skips unless the keyring environment script has set KALVENA_TEST_KEYRING.
    if (!std::getenv("KALVENA_TEST_KEYRING"))
        GTEST_SKIP() << "needs the private keyring of keyring-test.sh";
    Radicale server;
    ASSERT_EQ(server.putContact("ann", "Анна", "1980-03-15"), 201);
    TemporaryFolder data;
    data.write("password", std::string(Password) + "\n");
    const std::string database = (data / "Kalvena Database v2.dat").string();
    // The account is set up with --password-file. The password file is then deleted, so the
    // following sync, given no password option, can only get it from the keyring.
    const ProgramOutput stored = runProgram(KALVENA_DB, {"account", "--address-book", server.book(), "--user", User,
                                                         "--password-file", (data / "password").string(), database});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    fs::remove(data / "password");

    const ProgramOutput synced = runProgram(KALVENA_DB, {"sync", database});
    EXPECT_EQ(synced.exitCode, 0) << synced.err;
    EXPECT_NE(synced.out.find("добавлено 1"), std::string::npos) << synced.out;
    for (const std::string& name : data.entries())
        EXPECT_EQ(data.read(name).find(Password), std::string::npos) << name;

    // Another user on the same address book has no password there.
    const ProgramOutput other = runProgram(KALVENA_DB, {"account", "--user", "boris", database});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    const ProgramOutput refused = runProgram(KALVENA_DB, {"sync", database});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("В связке ключей нет пароля"), std::string::npos) << refused.err;
}

}  // namespace

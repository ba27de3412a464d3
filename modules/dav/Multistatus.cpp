/*
 * Parses a WebDAV multistatus reply with expat into a Multistatus: one DavResponse per response
 * element, a top-level sync token, and whether a valid-sync-token error was named. In namespace
 * mode expat gives each element name as namespace, blank, local name. Reader tracks the open
 * elements in a path and collects text only for the elements it keeps. It folds each propstat's
 * properties into its response only when that propstat's status is 2xx. A DOCTYPE, or more
 * responses than allowed, stops the parse early and makes it fail.
 */
#include "modules/dav/Multistatus.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::string_view Dav = "DAV:";
constexpr std::string_view CardDav = "urn:ietf:params:xml:ns:carddav";
constexpr std::string_view CalDav = "urn:ietf:params:xml:ns:caldav";

// expat gives a name with its namespace as "namespace name".
struct Name {
    std::string_view space;
    std::string_view local;
    bool is(std::string_view s, std::string_view l) const { return space == s && local == l; }
};

// Splits at the last blank, which separates the namespace from the local name; a name with no
// namespace has no blank and comes back with an empty space.
Name split(const XML_Char* full)
{
    const std::string_view text(full);
    const size_t blank = text.rfind(' ');
    if (blank == std::string_view::npos)
        return {{}, text};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

// Reads the three digits after the first blank. A line with no blank or no digits gives 0, which
// no caller counts as success or as 404 or 410.
int statusCode(std::string_view line)
{
    // "HTTP/1.1 404 Not Found"
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return 0;
    return std::atoi(std::string(line.substr(blank + 1, 3)).c_str());
}

// Strips blanks, tabs and line breaks at both ends; all-blank text comes back empty.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// State of one parse, reached from the expat callbacks through the parser's user data.
struct Reader {
    XML_Parser parser = nullptr;
    Multistatus* out = nullptr;
    size_t maxResponses = 0;
    bool tooMany = false;
    bool declaresTypes = false;

    std::vector<std::string> path;  // local names of the open elements, with a mark for DAV:
    bool inResponse = false;
    bool inPropstat = false;
    DavResponse response;
    DavResponse found;  // the properties of the propstat being read
    // Raw text of the propstat's status, judged only when the propstat closes, because the status
    // comes after the properties.
    std::string propstatStatus;
    std::string text;
    // True only from the start of a kept element until another element opens or one closes, so
    // only text that sits directly in a kept element is collected.
    bool keepText = false;

    void stop()
    {
        // Stops for good rather than suspending, which makes the running XML_Parse return an
        // error.
        XML_StopParser(parser, XML_FALSE);
    }

    bool parentIs(std::string_view local) const { return path.size() >= 2 && path[path.size() - 2] == local; }

    void start(const XML_Char* raw)
    {
        const Name name = split(raw);
        const bool dav = name.space == Dav;
        if (dav && name.local == "response") {
            // The limit is checked as each response opens, so with a limit of 2 the third response
            // stops the parse before any of it is read.
            if (out->responses.size() >= maxResponses) {
                tooMany = true;
                stop();
                return;
            }
            inResponse = true;
            response = {};
        } else if (dav && name.local == "propstat" && inResponse) {
            inPropstat = true;
            found = {};
            propstatStatus.clear();
        } else if (dav && name.local == "valid-sync-token") {
            // Noted wherever it appears, since a refused sync token is named in an error body
            // rather than in a response.
            out->validSyncTokenError = true;
        } else if (inPropstat && !path.empty() && path.back() == "resourcetype") {
            if (name.is(Dav, "collection"))
                found.collection = true;
            else if (name.is(CardDav, "addressbook"))
                found.addressBook = true;
            else if (name.is(CalDav, "calendar"))
                found.calendar = true;
        }
        // Elements outside DAV, CardDAV and CalDAV are pushed as "?", so their names never match
        // the checks here, while the path keeps one entry per open element for end to pop.
        path.emplace_back(dav || name.space == CardDav || name.space == CalDav ? name.local : std::string_view("?"));
        const std::string& local = path.back();
        keepText = local == "href" || local == "status" || local == "getetag" || local == "displayname"
                   || local == "address-data" || local == "sync-token";
        text.clear();
    }

    void end()
    {
        if (path.empty())
            return;
        // Copied, because the entry is popped before the propstat and response checks below.
        const std::string local = path.back();
        if (keepText) {
            if (local == "href" && inResponse && path.size() >= 2) {
                const std::string& parent = path[path.size() - 2];
                if (parent == "response")
                    response.href = trimmed(text);
                else if (parent == "current-user-principal")
                    found.principal = trimmed(text);
                else if (parent == "addressbook-home-set")
                    found.addressBookHome = trimmed(text);
                else if (parent == "calendar-home-set")
                    found.calendarHome = trimmed(text);
            } else if (local == "status" && inPropstat && parentIs("propstat")) {
                propstatStatus = text;
            } else if (local == "status" && inResponse && parentIs("response")) {
                response.status = statusCode(trimmed(text));
            } else if (local == "getetag" && inPropstat) {
                found.etag = trimmed(text);
            } else if (local == "displayname" && inPropstat) {
                found.displayName = trimmed(text);
            } else if (local == "address-data" && inPropstat) {
                // Moved rather than trimmed: the card text is kept exactly as the server sent it.
                found.addressData = std::move(text);
            } else if (local == "sync-token") {
                // A sync-token inside a propstat is a collection's property; outside any response
                // it is the token of a sync report.
                if (inPropstat)
                    found.syncToken = trimmed(text);
                else if (!inResponse)
                    out->syncToken = trimmed(text);
            }
        }
        keepText = false;
        text.clear();
        path.pop_back();
        // A propstat that is not 2xx, such as a 404 for properties the server lacks, adds nothing.
        // Non-empty values of a later 2xx propstat replace earlier ones, while the flags only ever
        // turn on.
        if (local == "propstat" && inPropstat) {
            inPropstat = false;
            const int code = statusCode(trimmed(propstatStatus));
            if (code >= 200 && code < 300) {
                const auto take = [](std::string& to, std::string& from) {
                    if (!from.empty())
                        to = std::move(from);
                };
                take(response.etag, found.etag);
                take(response.displayName, found.displayName);
                take(response.addressData, found.addressData);
                take(response.syncToken, found.syncToken);
                take(response.principal, found.principal);
                take(response.addressBookHome, found.addressBookHome);
                take(response.calendarHome, found.calendarHome);
                response.collection |= found.collection;
                response.addressBook |= found.addressBook;
                response.calendar |= found.calendar;
            }
        } else if (local == "response" && inResponse) {
            inResponse = false;
            out->responses.push_back(std::move(response));
        }
    }
};

}  // namespace

Result parseMultistatus(std::string_view xml, size_t maxResponses, Multistatus& out)
{
    out = {};
    // The separator ' ' gives names as namespace, blank, local name, the form split relies on.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS(nullptr, ' '),
                                                                                         &XML_ParserFree);
    if (!parser)
        return Result::failure("Не хватило памяти для ответа сервера");
    Reader reader;
    reader.parser = parser.get();
    reader.out = &out;
    reader.maxResponses = maxResponses;
    XML_SetUserData(parser.get(), &reader);
    // Parameter entities are never read, and any DOCTYPE stops and fails the parse, so no entity
    // declarations of a reply are ever used.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(parser.get(), [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* r = static_cast<Reader*>(self);
        r->declaresTypes = true;
        r->stop();
    });
    XML_SetElementHandler(
        parser.get(), [](void* self, const XML_Char* name, const XML_Char**) { static_cast<Reader*>(self)->start(name); },
        [](void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); });
    XML_SetCharacterDataHandler(parser.get(), [](void* self, const XML_Char* s, int length) {
        auto* r = static_cast<Reader*>(self);
        if (r->keepText)
            r->text.append(s, static_cast<size_t>(length));
    });

    // Fed a piece at a time, as expat is made to read.
    constexpr size_t Piece = 1 << 16;
    bool ok = true;
    // Feeds 64 KiB at a time: 150000 bytes go as 65536, 65536 and then 18928 flagged final, and an
    // empty reply is a single empty final call.
    for (size_t at = 0; ok; at += Piece) {
        const bool last = at + Piece >= xml.size();
        const size_t length = last ? xml.size() - std::min(at, xml.size()) : Piece;
        ok = XML_Parse(parser.get(), xml.data() + std::min(at, xml.size()), static_cast<int>(length), last ? XML_TRUE : XML_FALSE)
             == XML_STATUS_OK;
        if (last)
            break;
    }
    // Checked before ok, because stopping the parser also makes XML_Parse report failure.
    if (reader.tooMany)
        return Result::failure("В ответе сервера больше " + std::to_string(maxResponses) + " записей: он не принят");
    if (!ok || reader.declaresTypes)
        return Result::failure("Сервер прислал ответ, который не удалось прочитать (повреждённый XML)");
    return Result::success();
}

#pragma once

#include "store/Result.h"

#include <string>
#include <string_view>
#include <vector>

// The XML replies of a CardDAV or CalDAV server (a multistatus, or an error), read by expat as a
// stream. No document type is taken: a reply that declares one (and with it entities that could
// swell it or reach for files) is refused as malformed.

// One response of a multistatus: its href as the server wrote it, a status of its own (a
// contact gone since a sync token says 404 here), and the properties the server found.
struct DavResponse {
    std::string href;
    int status = 0;  // of the response itself; 0 when it carries properties instead
    std::string etag;
    std::string displayName;
    std::string addressData;
    std::string syncToken;
    std::string principal;         // current-user-principal's href
    std::string addressBookHome;   // addressbook-home-set's href
    std::string calendarHome;      // calendar-home-set's href
    bool collection = false;
    bool addressBook = false;
    bool calendar = false;
};

struct Multistatus {
    std::vector<DavResponse> responses;
    std::string syncToken;  // a sync-collection report's new token
    bool validSyncTokenError = false;  // an error reply: the token given is no longer valid
};

// Reads xml; more than maxResponses responses is an error, as is anything that is not XML.
// what names the request for the message.
Result parseMultistatus(std::string_view xml, size_t maxResponses, Multistatus& out);

#pragma once

#include "store/Result.h"
#include "store/WorkProgress.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// HTTP as a sync needs it, over libcurl: TLS with the system's certificates, Basic or Digest
// login, redirects followed only within the same server, no reply larger than MaxReplySize, and
// a server that says nothing for 30 seconds given up. The password is handed to libcurl alone:
// it is never part of a URL, a message or anything written.

inline constexpr size_t MaxReplySize = size_t{64} << 20;
inline constexpr long TimeoutSeconds = 30;

struct HttpReply {
    long status = 0;
    std::string body;
    std::string etag;  // the ETag header, as sent
};

// The server a URL names, as messages show it: its host, and its port when one is given.
std::string serverOf(const std::string& url);

// Why url cannot be used, or success: only http and https; plain http only to this machine
// (127.0.0.1, ::1, localhost), since anything else would send the login across the network in
// the clear; no login inside the URL.
Result checkDavUrl(const std::string& url);

// href (a path, or a full URL) as a full URL against base.
std::string resolveUrl(const std::string& base, const std::string& href);

// The path of a URL, for comparing it with the hrefs of a reply.
std::string pathOf(const std::string& url);

class DavHttp {
public:
    DavHttp(std::string user, std::string password, WorkProgress* progress);
    ~DavHttp();
    DavHttp(const DavHttp&) = delete;
    DavHttp& operator=(const DavHttp&) = delete;

    // One request; a reply of any status is success here (the caller judges the status), a
    // failure is a connection, certificate, time-out, size or redirect problem, in Russian.
    Result request(const char* method, const std::string& url, std::string_view body,
                   const std::vector<std::string>& headers, HttpReply& reply);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A status that is no success, as the user is told it: 401, 403, 404, 5xx and the rest.
std::string statusMessage(long status, const std::string& url);

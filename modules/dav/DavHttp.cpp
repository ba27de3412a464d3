/*
 * Sends the sync's HTTP requests through libcurl and turns URLs, curl errors and HTTP statuses
 * into Russian messages. The free functions parse URLs with curl's URL API, each through a handle
 * that frees itself, and checkDavUrl is the check every request target passes. DavHttp owns one
 * easy handle in its State, together with the login, the progress object, the login scheme learned
 * so far and the reply being filled. The body and header callbacks write into that reply through
 * the State pointer, so request points it at the caller's reply before each transfer and follows
 * redirects itself, within one origin only.
 */
#include "modules/dav/DavHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

// A part of a URL, empty when it has none.
std::string urlPart(CURLU* url, CURLUPart part)
{
    // curl_url_get allocates the text; it is copied and then released with curl_free. A part the
    // URL lacks makes the call fail and yields an empty string.
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string value = text;
    curl_free(text);
    return value;
}

UrlHandle parsedUrl(const std::string& url)
{
    // A null handle stands both for an allocation failure and for a URL curl cannot parse; callers
    // check only for null.
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return nullptr;
    return handle;
}

std::string lowered(std::string text)
{
    // Each char is widened through unsigned char so bytes above 127 never reach tolower as
    // negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool thisMachine(const std::string& host)
{
    // The host is compared as curl returns it; the IPv6 loopback is listed both bracketed and
    // bare.
    return host == "127.0.0.1" || host == "[::1]" || host == "::1" || lowered(host) == "localhost";
}

// scheme://host:port, to tell whether a redirect stays on the same server.
std::string originOf(const std::string& url)
{
    const UrlHandle u = parsedUrl(url);
    if (!u)
        return {};
    std::string port = urlPart(u.get(), CURLUPART_PORT);
    const std::string scheme = lowered(urlPart(u.get(), CURLUPART_SCHEME));
    if (port.empty())
        port = scheme == "https" ? "443" : "80";
    return scheme + "://" + lowered(urlPart(u.get(), CURLUPART_HOST)) + ":" + port;
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string serverOf(const std::string& url)
{
    // A URL curl cannot parse comes back unchanged, so messages still name something; the port is
    // added only when the URL spells one out.
    const UrlHandle u = parsedUrl(url);
    if (!u)
        return url;
    const std::string port = urlPart(u.get(), CURLUPART_PORT);
    return urlPart(u.get(), CURLUPART_HOST) + (port.empty() ? "" : ":" + port);
}

Result checkDavUrl(const std::string& url)
{
    // The checks run in order: present, parseable, no user or password inside, then the scheme.
    // Plain http passes only for this machine's own host names; any other scheme gets the same
    // text as an unparseable URL.
    if (url.empty())
        return Result::failure("Адрес не указан");
    const UrlHandle u = parsedUrl(url);
    if (!u)
        return Result::failure("Адрес " + inQuotes(url) + " не похож на адрес сервера (нужен https://…)");
    if (!urlPart(u.get(), CURLUPART_USER).empty() || !urlPart(u.get(), CURLUPART_PASSWORD).empty())
        return Result::failure("В адресе не должно быть имени пользователя и пароля: укажите их отдельно");
    const std::string scheme = lowered(urlPart(u.get(), CURLUPART_SCHEME));
    if (scheme == "https")
        return Result::success();
    if (scheme == "http") {
        if (thisMachine(urlPart(u.get(), CURLUPART_HOST)))
            return Result::success();
        return Result::failure("Адрес " + inQuotes(url)
                               + " начинается с http://: пароль ушёл бы по сети открытым текстом. Нужен адрес https://");
    }
    return Result::failure("Адрес " + inQuotes(url) + " не похож на адрес сервера (нужен https://…)");
}

std::string resolveUrl(const std::string& base, const std::string& href)
{
    const UrlHandle u = parsedUrl(base);
    // Setting href on a handle that already holds base makes curl resolve it against base, so
    // "/dav/x" keeps base's scheme and host. If either step fails, href is returned as given.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, href.c_str(), 0) != CURLUE_OK)
        return href;
    return urlPart(u.get(), CURLUPART_URL);
}

std::string pathOf(const std::string& url)
{
    const UrlHandle u = parsedUrl(url);
    return u ? urlPart(u.get(), CURLUPART_PATH) : url;
}

std::string statusMessage(long status, const std::string& url)
{
    const std::string where = inQuotes(url);
    // 401 and codes of 500 and up name only the server; the other codes name the whole URL, and
    // 404 and 410 share one text with the code filled in.
    switch (status) {
    case 401:
        return "Сервер " + inQuotes(serverOf(url)) + " не принял имя пользователя или пароль (ошибка 401)";
    case 403:
        return "Сервер запретил доступ к " + where + " (ошибка 403)";
    case 404:
    case 410:
        return "На сервере нет " + where + " (ошибка " + std::to_string(status) + "): проверьте адрес";
    case 405:
        return "По адресу " + where + " нет ни адресной книги, ни календаря (ошибка 405)";
    default:
        break;
    }
    if (status >= 500)
        return "Ошибка на сервере " + inQuotes(serverOf(url)) + " (код " + std::to_string(status)
               + "); попробуйте позже";
    return "Сервер ответил на запрос к " + where + " кодом " + std::to_string(status);
}

struct DavHttp::State {
    CURL* curl = nullptr;
    std::string user;
    std::string password;
    WorkProgress* progress = nullptr;
    // Starts as Basic and Digest together and is narrowed to one scheme after the first reply
    // other than 401; reply points at the caller's reply only while request runs.
    long auth = CURLAUTH_BASIC | CURLAUTH_DIGEST;
    HttpReply* reply = nullptr;
    bool tooLarge = false;

    ~State()
    {
        // The password's bytes are not left behind in freed memory.
        std::fill(password.begin(), password.end(), '\0');
        if (curl)
            curl_easy_cleanup(curl);
    }

    static size_t takeBody(char* data, size_t size, size_t count, void* self)
    {
        // Returning fewer bytes than curl handed over makes curl end the transfer with an error,
        // and tooLarge lets request report the size instead. Example: with 10 bytes left under
        // MaxReplySize, a 16-byte piece is refused whole.
        auto* state = static_cast<State*>(self);
        const size_t bytes = size * count;
        if (state->reply->body.size() + bytes > MaxReplySize) {
            state->tooLarge = true;
            return 0;
        }
        state->reply->body.append(data, bytes);
        return bytes;
    }

    static size_t takeHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* state = static_cast<State*>(self);
        const std::string_view line(data, size * count);
        // A new status line starts the headers of another reply (after a login's challenge).
        if (line.starts_with("HTTP/")) {
            state->reply->etag.clear();
        } else if (line.size() > 5 && lowered(std::string(line.substr(0, 5))) == "etag:") {
            // Only the last reply's ETag survives; the header name is matched regardless of case,
            // and leading blanks and the trailing line end and spaces are stripped from the value.
            std::string_view value = line.substr(5);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            state->reply->etag = value;
        }
        return size * count;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        // A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which request turns
        // into the cancelled message.
        return stopping(static_cast<State*>(self)->progress) ? 1 : 0;
    }
};

DavHttp::DavHttp(std::string user, std::string password, WorkProgress* progress)
    : state_(std::make_unique<State>())
{
    initCurlOnce();
    state_->user = std::move(user);
    state_->password = std::move(password);
    state_->progress = progress;
    // curl_easy_init can return null; request then fails at once with its own message.
    state_->curl = curl_easy_init();
}

DavHttp::~DavHttp() = default;

Result DavHttp::request(const char* method, const std::string& url, std::string_view body,
                        const std::vector<std::string>& headers, HttpReply& reply)
{
    CURL* curl = state_->curl;
    if (!curl)
        return Result::failure("Не удалось начать работу с сетью");
    std::string target = url;
    // A redirect is followed by hand, a few times at most, and only to the same server: the login
    // must never go to a server the user did not name.
    for (int hop = 0; hop < 5; ++hop) {
        // Every hop's target passes checkDavUrl, so a redirect cannot lead to plain http away from
        // this machine or carry credentials in its URL.
        if (Result usable = checkDavUrl(target); !usable)
            return usable;
        // The reply is cleared and the callbacks pointed at it before each transfer, so a
        // redirect's body and headers never mix into the final reply.
        reply = {};
        state_->reply = &reply;
        state_->tooLarge = false;

        // The list is built afresh each hop and freed by headerList when the iteration ends, after
        // curl_easy_perform has used it.
        curl_slist* list = nullptr;
        for (const std::string& h : headers)
            list = curl_slist_append(list, h.c_str());
        // No waiting for "100 Continue" before a body.
        list = curl_slist_append(list, "Expect:");
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(list, &curl_slist_free_all);

        curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // The handle is reused across requests, so each hop first resets it to GET, then sets a
        // body when there is one or the method is PUT (an empty PUT still sends a zero-length
        // body), and names the method for anything but GET; a null CUSTOMREQUEST clears the one
        // the previous request left.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        if (!body.empty() || std::strcmp(method, "PUT") == 0) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, std::strcmp(method, "GET") == 0 ? nullptr : method);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
        curl_easy_setopt(curl, CURLOPT_USERNAME, state_->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, state_->password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, state_->auth);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &State::takeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, state_.get());
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &State::takeHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, state_.get());
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &State::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state_.get());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, TimeoutSeconds);
        // A reply that stalls for the whole time-out is given up; a large one that keeps coming is not.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, TimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxReplySize));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // An empty string lets curl offer every encoding it supports and decode the reply itself.
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kalvena/2.0");

        const CURLcode code = curl_easy_perform(curl);
        const std::string server = inQuotes(serverOf(target));
        // tooLarge is checked before the code, since a body refused by takeBody ends the transfer
        // with a write error of its own.
        if (state_->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return Result::failure("Ответ сервера " + server + " больше 64 МиБ: он не принят");
        switch (code) {
        case CURLE_OK:
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            return Result::failure("Синхронизация отменена");
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Result::failure("Сервер " + server + " не найден: нет связи с сетью или адрес указан неверно");
        case CURLE_COULDNT_CONNECT:
            return Result::failure("Нет связи с сервером " + server + ": он не отвечает на соединение");
        case CURLE_OPERATION_TIMEDOUT:
            return Result::failure("Сервер " + server + " не ответил за " + std::to_string(TimeoutSeconds) + " секунд");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return Result::failure("Сертификат сервера " + server
                                   + " не принят: соединение может быть небезопасным, синхронизация не выполнена");
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return Result::failure("Связь с сервером " + server + " прервалась посреди ответа");
        default:
            return Result::failure("Не удалось связаться с сервером " + server + " (ошибка сети " + std::to_string(code) + ")");
        }
        // Reached only on CURLE_OK: 4xx and 5xx statuses are not failures here, they are left in
        // reply.status for the caller.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        // Once the server has said how it takes the login, it is sent at once with every later
        // request instead of after a refusal each time.
        if (reply.status != 401 && state_->auth == (CURLAUTH_BASIC | CURLAUTH_DIGEST)) {
            long used = 0;
            if (curl_easy_getinfo(curl, CURLINFO_HTTPAUTH_AVAIL, &used) == CURLE_OK && used != 0)
                state_->auth = (used & CURLAUTH_DIGEST) ? CURLAUTH_DIGEST : CURLAUTH_BASIC;
        }
        // Any status outside 3xx, and 304, is the final reply; a 3xx without a redirect URL also
        // ends here with its status.
        if (reply.status < 300 || reply.status >= 400 || reply.status == 304)
            return Result::success();
        char* location = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
            return Result::success();
        const std::string next = location;
        if (originOf(next) != originOf(target))
            return Result::failure("Сервер " + server + " перенаправляет на другой сервер, " + inQuotes(serverOf(next))
                                   + "; укажите адрес того сервера, если доверяете ему");
        // curl gives the redirect URL already made absolute, so it can be the next target as it
        // is.
        target = next;
    }
    // Reached only after five hops that each ended in a same-origin redirect.
    return Result::failure("Сервер " + inQuotes(serverOf(url)) + " перенаправляет запрос по кругу");
}

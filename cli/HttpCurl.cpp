/*
 * Fetches byte ranges through a libcurl that is opened at run time. LoadCurl opens the library
 * once and fills a table of function pointers, which the clients share read-only. GetRange sets up
 * the client's own handle, runs the transfer while TakeHeader and TakeBody fill the answer, then
 * adds status and file time. HttpStartUp has to run before threads start, so that libcurl's global
 * set-up happens on one thread.
 */
#include <curl/curl.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstring>
#include <ctime>

#include "HttpClient.h"

namespace zmi {
namespace {

// libcurl and the dozens of libraries it brings (TLS, HTTP/2, Kerberos,
// LDAP ...) are loaded only when an input is a URL: linked, they cost every
// start of the command several milliseconds. Loaded by its full path, the
// one the build found (ZAN_CURL_PATH).
struct Curl {
    // decltype does not evaluate its operand, so the signatures come from curl.h without making
    // the program link to libcurl.
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;

    // A symbol the library lacks leaves its pointer null; LoadCurl then refuses the whole table,
    // so callers need no check per function.
    bool Complete() const {
        return globalInit && easyInit && easyCleanup && easyReset && easySetopt && easyPerform && easyGetinfo &&
               easyStrerror;
    }
};

template <class Fn>
void Bind(void* module, const char* name, Fn* fn) {
    *fn = reinterpret_cast<Fn>(::dlsym(module, name));
}

// Null when the library cannot be loaded (the URL inputs then fail with a
// message, the rest of the command works).
const Curl* LoadCurl() {
    // The initialiser runs once, and a failure is remembered too: later calls return the same null
    // without trying again.
    static const Curl* loaded = [] () -> const Curl* {
        // RTLD_NOW makes unresolved symbols fail here, where null can be returned, and not in the
        // middle of a transfer. The module is never closed, as the pointers stay in use.
        void* module = ::dlopen(ZAN_CURL_PATH, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) return nullptr;
        static Curl curl;
        Bind(module, "curl_global_init", &curl.globalInit);
        Bind(module, "curl_easy_init", &curl.easyInit);
        Bind(module, "curl_easy_cleanup", &curl.easyCleanup);
        Bind(module, "curl_easy_reset", &curl.easyReset);
        Bind(module, "curl_easy_setopt", &curl.easySetopt);
        Bind(module, "curl_easy_perform", &curl.easyPerform);
        Bind(module, "curl_easy_getinfo", &curl.easyGetinfo);
        Bind(module, "curl_easy_strerror", &curl.easyStrerror);
        if (!curl.Complete()) return nullptr;
        curl.globalInit(CURL_GLOBAL_DEFAULT);
        return &curl;
    }();
    return loaded;
}

// Shared by both callbacks for one easyPerform; it lives on GetRange's stack.
struct Transfer {
    HttpAnswer* answer;
    size_t maxBody;
    bool tooLong = false;
};

// A chunk is taken whole or not at all: with maxBody 65536 and 65000 bytes held, 1000 more would
// make 66000 and are refused. A body of exactly maxBody passes.
size_t TakeBody(char* data, size_t size, size_t count, void* context) {
    auto* t = static_cast<Transfer*>(context);
    const size_t n = size * count;
    if (t->answer->body.size() + n > t->maxBody) {
        t->tooLong = true;
        return 0;  // ends the transfer
    }
    t->answer->body.insert(t->answer->body.end(), data, data + n);
    return n;
}

// "Content-Range: bytes 0-65535/1234567" gives the size.
size_t TakeHeader(char* data, size_t size, size_t count, void* context) {
    auto* t = static_cast<Transfer*>(context);
    const size_t n = size * count;
    static constexpr char kName[] = "content-range:";
    // The data has no terminating zero, so each test is bounded by n. The name is compared without
    // regard to case, as HTTP header names may come in either.
    if (n > sizeof kName && strncasecmp(data, kName, sizeof kName - 1) == 0) {
        const char* slash = static_cast<const char*>(std::memchr(data, '/', n));
        if (slash != nullptr && slash + 1 < data + n && slash[1] >= '0' && slash[1] <= '9') {
            uint64_t total = 0;
            for (const char* c = slash + 1; c < data + n && *c >= '0' && *c <= '9'; ++c) {
                total = total * 10 + static_cast<uint64_t>(*c - '0');
            }
            t->answer->total = total;
            t->answer->hasTotal = true;
        }
    }
    // A new answer (after a redirect) starts its headers again.
    if (n >= 5 && std::strncmp(data, "HTTP/", 5) == 0) {
        // Only the flag is cleared, so total means something only while hasTotal is set.
        t->answer->hasTotal = false;
        t->answer->body.clear();
    }
    return n;
}

class CurlClient final : public HttpClient {
public:
    // With a null api the handle is null as well, and that one test guards both the destructor and
    // GetRange.
    explicit CurlClient(const Curl* api) : api_(api), curl_(api != nullptr ? api->easyInit() : nullptr) {}
    ~CurlClient() override {
        if (curl_ != nullptr) api_->easyCleanup(curl_);
    }

    bool GetRange(const std::string& url, uint64_t first, uint64_t last, size_t maxBody,
                  HttpAnswer* answer) override {
        *answer = HttpAnswer{};
        if (curl_ == nullptr) {
            answer->error = "the HTTP library could not start";
            return false;
        }
        // The same handle for every range of an input: the connection stays
        // open between them.
        api_->easyReset(curl_);
        // The reset above drops the previous call's options, which pointed at that call's transfer
        // and message, but keeps the open connection.
        Transfer transfer{answer, maxBody};
        // Both ends are inclusive: 0 and 65535 ask for 65536 bytes.
        const std::string range = std::to_string(first) + "-" + std::to_string(last);
        char message[CURL_ERROR_SIZE] = {};
        api_->easySetopt(curl_, CURLOPT_URL, url.c_str());
        api_->easySetopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        api_->easySetopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        api_->easySetopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
        api_->easySetopt(curl_, CURLOPT_MAXREDIRS, 8L);
        api_->easySetopt(curl_, CURLOPT_RANGE, range.c_str());
        // Keeps libcurl from using signals for its timeouts, which would not go well with several
        // threads.
        api_->easySetopt(curl_, CURLOPT_NOSIGNAL, 1L);
        api_->easySetopt(curl_, CURLOPT_CONNECTTIMEOUT, 30L);
        // A server that stalls for a minute ends the request.
        api_->easySetopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        api_->easySetopt(curl_, CURLOPT_LOW_SPEED_TIME, 60L);
        // Without this request the file time read after the transfer would be -1.
        api_->easySetopt(curl_, CURLOPT_FILETIME, 1L);
        api_->easySetopt(curl_, CURLOPT_USERAGENT, "zanmediainfo/" ZAN_VERSION);
        api_->easySetopt(curl_, CURLOPT_ERRORBUFFER, message);
        api_->easySetopt(curl_, CURLOPT_WRITEFUNCTION, &TakeBody);
        api_->easySetopt(curl_, CURLOPT_WRITEDATA, &transfer);
        api_->easySetopt(curl_, CURLOPT_HEADERFUNCTION, &TakeHeader);
        api_->easySetopt(curl_, CURLOPT_HEADERDATA, &transfer);
        const CURLcode result = api_->easyPerform(curl_);
        // Tested before result, since the refused chunk also ends the transfer with a write error
        // that would hide the real reason.
        if (transfer.tooLong) {
            answer->error = "the server sent more than was asked for";
            return false;
        }
        if (result != CURLE_OK) {
            // The buffer stays empty when libcurl has no detail to give; the general text for the
            // code is used then.
            answer->error = message[0] != 0 ? message : api_->easyStrerror(result);
            return false;
        }
        // easyGetinfo writes through an untyped pointer, so the variable must be exactly a long
        // here and a curl_off_t below.
        long status = 0;
        api_->easyGetinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        answer->status = static_cast<int>(status);
        curl_off_t filetime = -1;
        // -1 means the server gave no time; modifiedUs then keeps its INT64_MIN.
        if (api_->easyGetinfo(curl_, CURLINFO_FILETIME_T, &filetime) == CURLE_OK && filetime >= 0) {
            answer->modifiedUs = static_cast<int64_t>(filetime) * 1000000;
        }
        return true;
    }

private:
    const Curl* api_;
    CURL* curl_;
};

}  // namespace

// Not null even when libcurl failed to load: the client is made all the same and its GetRange
// reports the error.
std::unique_ptr<HttpClient> MakeHttpClient() { return std::make_unique<CurlClient>(LoadCurl()); }

void HttpStartUp() { LoadCurl(); }

}  // namespace zmi

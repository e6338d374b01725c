#include <curl/curl.h>
#include <strings.h>

#include <cstring>
#include <ctime>

#include "HttpClient.h"

namespace zmi {
namespace {

struct Transfer {
    HttpAnswer* answer;
    size_t maxBody;
    bool tooLong = false;
};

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
        t->answer->hasTotal = false;
        t->answer->body.clear();
    }
    return n;
}

class CurlClient final : public HttpClient {
public:
    CurlClient() : curl_(curl_easy_init()) {}
    ~CurlClient() override {
        if (curl_ != nullptr) curl_easy_cleanup(curl_);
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
        curl_easy_reset(curl_);
        Transfer transfer{answer, maxBody};
        const std::string range = std::to_string(first) + "-" + std::to_string(last);
        char message[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 30L);
        // A server that stalls for a minute ends the request.
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(curl_, CURLOPT_FILETIME, 1L);
        curl_easy_setopt(curl_, CURLOPT_USERAGENT, "zanmediainfo/" ZAN_VERSION);
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, message);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &TakeBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &TakeHeader);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &transfer);
        const CURLcode result = curl_easy_perform(curl_);
        if (transfer.tooLong) {
            answer->error = "the server sent more than was asked for";
            return false;
        }
        if (result != CURLE_OK) {
            answer->error = message[0] != 0 ? message : curl_easy_strerror(result);
            return false;
        }
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        answer->status = static_cast<int>(status);
        curl_off_t filetime = -1;
        if (curl_easy_getinfo(curl_, CURLINFO_FILETIME_T, &filetime) == CURLE_OK && filetime >= 0) {
            answer->modifiedUs = static_cast<int64_t>(filetime) * 1000000;
        }
        return true;
    }

private:
    CURL* curl_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() { return std::make_unique<CurlClient>(); }

void HttpStartUp() { curl_global_init(CURL_GLOBAL_DEFAULT); }

}  // namespace zmi

// Range requests over HTTP and HTTPS, for the command's URL inputs: libcurl
// on Linux (HttpCurl.cpp), WinHTTP on Windows (HttpWin.cpp), none where the
// build found neither (HttpNone.cpp). A URL is data: it goes to the HTTP
// library as it is, never to a shell, and only http and https are followed,
// redirects included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zmi {

struct HttpAnswer {
    int status = 0;                 // 206 for a range, 200 for the whole file
    std::vector<uint8_t> body;
    bool hasTotal = false;          // Content-Range named the file's size
    uint64_t total = 0;
    int64_t modifiedUs = INT64_MIN;  // Last-Modified, microseconds since 1970
    std::string error;              // why there is no answer (network, TLS ...)
};

// One client per input; not shared between threads.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GET url with "Range: bytes=first-last". At most maxBody bytes of body
    // are taken: a longer body fails the request. False with answer->error
    // set when no HTTP answer came; any HTTP status is an answer.
    virtual bool GetRange(const std::string& url, uint64_t first, uint64_t last, size_t maxBody,
                          HttpAnswer* answer) = 0;
};

// Null when the command was built without an HTTP library.
std::unique_ptr<HttpClient> MakeHttpClient();

// Called once by main before any thread starts when an input is a URL
// (loads the HTTP library and runs its global set-up).
void HttpStartUp();

}  // namespace zmi

/*
 * Fetches byte ranges through WinHTTP with blocking calls. A client keeps one session for its
 * lifetime; GetRange splits the URL, opens a connection and a request under that session, sends
 * the range header, and reads status, size, time and body in that order. Handle closes what was
 * opened on every way out, so the error paths can simply return.
 */
#include <windows.h>
#include <winhttp.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "HttpClient.h"

namespace zmi {
namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminating zero is counted.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Has to be called right after the failing function, as another API call may replace the thread's
// last error.
std::string LastErrorText(const char* what) { return std::string(what) + " (error " + std::to_string(::GetLastError()) + ")"; }

struct Handle {
    HINTERNET h = nullptr;
    ~Handle() {
        if (h != nullptr) ::WinHttpCloseHandle(h);
    }
};

// Microseconds since 1970 of a SYSTEMTIME in UTC.
int64_t UnixMicros(const SYSTEMTIME& t) {
    // 11644473600 is the number of seconds from 1601 to 1970. For example, 116444736000000010
    // ticks are 11644473600000001 microseconds since 1601, which gives 1. A date that cannot be
    // converted gives INT64_MIN, the same value as no date.
    FILETIME f;
    if (!::SystemTimeToFileTime(&t, &f)) return INT64_MIN;
    const uint64_t ticks = (uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime;  // 100 ns since 1601
    return static_cast<int64_t>(ticks / 10) - int64_t{11644473600} * 1000000;
}

class WinHttpClient final : public HttpClient {
public:
    WinHttpClient() {
        session_.h = ::WinHttpOpen(L"zanmediainfo/" ZAN_VERSION, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        // In milliseconds: 30 seconds each to resolve and to connect, 60 each to send and to
        // receive.
        if (session_.h != nullptr) ::WinHttpSetTimeouts(session_.h, 30000, 30000, 60000, 60000);
    }

    bool GetRange(const std::string& url, uint64_t first, uint64_t last, size_t maxBody,
                  HttpAnswer* answer) override {
        *answer = HttpAnswer{};
        if (session_.h == nullptr) {
            answer->error = LastErrorText("WinHTTP could not start");
            return false;
        }
        const std::wstring wide = Wide(url);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        wchar_t host[256] = {};
        // No part can be longer than the whole URL, so a buffer of its size plus the terminating
        // zero is enough for the path, and likewise for extra below.
        std::wstring path(wide.size() + 1, L'\0');
        parts.lpszHostName = host;
        parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
        parts.lpszUrlPath = path.data();
        parts.dwUrlPathLength = static_cast<DWORD>(path.size());
        std::wstring extra(wide.size() + 1, L'\0');
        parts.lpszExtraInfo = extra.data();
        parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
        if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
            answer->error = "not an http or https URL";
            return false;
        }
        // The query comes back apart from the path and must be joined on again: "/a.mkv" and
        // "?x=1" make "/a.mkv?x=1". The lengths now hold what was written, no longer the buffer
        // sizes.
        const std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                                    std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        // Destroyed in reverse order, so the request is closed before the connection it belongs
        // to.
        Handle connection, request;
        connection.h = ::WinHttpConnect(session_.h, std::wstring(host, parts.dwHostNameLength).c_str(), parts.nPort, 0);
        if (connection.h == nullptr) {
            answer->error = LastErrorText("cannot connect");
            return false;
        }
        // The secure flag turns on TLS; the scheme alone does not, because only host, port and
        // path are passed on.
        request.h = ::WinHttpOpenRequest(connection.h, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
        if (request.h == nullptr) {
            answer->error = LastErrorText("cannot make the request");
            return false;
        }
        const std::wstring range = L"Range: bytes=" + std::to_wstring(first) + L"-" + std::to_wstring(last);
        // A length of -1 tells WinHTTP that the header text ends at its zero. Both calls block,
        // and the answer's headers can be queried only after the second.
        if (!::WinHttpSendRequest(request.h, range.c_str(), static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0,
                                  0) ||
            !::WinHttpReceiveResponse(request.h, nullptr)) {
            answer->error = LastErrorText("no answer");
            return false;
        }
        DWORD status = 0, size = sizeof status;
        ::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                              &size, nullptr);
        answer->status = static_cast<int>(status);
        wchar_t contentRange[128] = {};
        // size is the buffer's length in bytes on the way in and is overwritten by the query, so
        // it is set again before every query.
        size = sizeof contentRange;
        if (::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_CUSTOM, L"Content-Range", contentRange, &size, nullptr)) {
            const wchar_t* slash = wcschr(contentRange, L'/');
            if (slash != nullptr && slash[1] >= L'0' && slash[1] <= L'9') {
                uint64_t total = 0;
                for (const wchar_t* c = slash + 1; *c >= L'0' && *c <= L'9'; ++c) total = total * 10 + (*c - L'0');
                answer->total = total;
                answer->hasTotal = true;
            }
        }
        SYSTEMTIME modified{};
        size = sizeof modified;
        // WinHTTP parses the HTTP date itself. Without the header the query fails and modifiedUs
        // keeps INT64_MIN.
        if (::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_LAST_MODIFIED | WINHTTP_QUERY_FLAG_SYSTEMTIME, nullptr,
                                  &modified, &size, nullptr)) {
            answer->modifiedUs = UnixMicros(modified);
        }
        for (;;) {
            char chunk[65536];
            DWORD got = 0;
            if (!::WinHttpReadData(request.h, chunk, sizeof chunk, &got)) {
                answer->error = LastErrorText("the answer broke off");
                return false;
            }
            // A successful read of 0 bytes marks the end of the body.
            if (got == 0) break;
            // Checked before the bytes are added, so the body never exceeds maxBody. On failure
            // the status and the bytes taken so far stay in the answer; callers must go by the
            // return value.
            if (answer->body.size() + got > maxBody) {
                answer->error = "the server sent more than was asked for";
                return false;
            }
            answer->body.insert(answer->body.end(), chunk, chunk + got);
        }
        return true;
    }

private:
    // Must outlive the connections and requests made from it, which it does because those are
    // local to GetRange.
    Handle session_;
};

}  // namespace

// Never null: a session that could not be opened is reported by GetRange.
std::unique_ptr<HttpClient> MakeHttpClient() { return std::make_unique<WinHttpClient>(); }

// There is no library to load by hand here; each client opens its own session.
void HttpStartUp() {}

}  // namespace zmi

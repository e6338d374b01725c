// Inputs that are not files: an http:// or https:// URL, read with range
// requests, and standard input ("-"), read into memory. Each is handed to
// the library as a reader (the reader exports), and keeps what it read, so
// that a second call for the same input (a description larger than the
// first buffer, the reason of a failure) asks the server for nothing again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HttpClient.h"
#include "zanMediaInfo.h"

namespace zmi {

// Bytes read from standard input at most, unless ZANMEDIAINFO_STDIN_LIMIT
// says otherwise; more is refused (save the data to a file).
constexpr uint64_t kStdinLimit = uint64_t{256} << 20;
// The first range asked of a server: the library's first read.
constexpr uint32_t kFirstRead = ZAN_READER_FIRST_READ;

class RemoteInput {
public:
    virtual ~RemoteInput() = default;
    const ZanReader* Reader() const { return &reader_; }
    // Requests sent (URLs) and bytes received, for the tests.
    uint64_t Requests() const { return requests_; }

protected:
    RemoteInput() = default;
    void SetUp(uint64_t size, const std::u16string& name, int64_t modifiedUs);
    virtual int32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) = 0;
    uint64_t requests_ = 0;

private:
    static int32_t ZAN_STDCALL Call(void* context, uint64_t offset, void* buffer, uint32_t count);
    std::u16string name_;
    ZanReader reader_{};
};

// The URL's reader after its first range request; null with *error set
// when the server cannot be reached or refuses the file.
std::unique_ptr<RemoteInput> OpenUrl(const std::string& url, std::string* error, std::string* reason);

// Standard input, read whole (binary) up to the limit; name (may be empty)
// stands for its file name. Null with *error set when it is too large or
// cannot be read.
std::unique_ptr<RemoteInput> ReadStandardInput(const std::string& name, std::string* error);

// True for "http://..." and "https://..." (the scheme in any case).
bool IsHttpUrl(const std::string& text);
// True for any "scheme://..." text.
bool LooksLikeUrl(const std::string& text);
// The URL as shown and as the reader's name: without credentials, query
// and fragment.
std::string UrlForDisplay(const std::string& url);

}  // namespace zmi

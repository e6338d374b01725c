/*
 * Turns a URL or standard input into a ZanReader through which the library asks for bytes. SetUp
 * fills in the reader's size, name, time and callback; a read then arrives at the static Call,
 * which passes it to the ReadAt of the object behind it. BytesInput answers from one buffer, while
 * UrlInput answers from what it already holds and otherwise asks the server. OpenUrl runs Start
 * before handing the object out, because the size comes from the first answer.
 */
#include "RemoteInput.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Utf.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace zmi {
namespace {

// A server that ignores range requests sends the whole file: up to this
// much is taken, and the file is then read from memory.
constexpr size_t kWholeBodyLimit = size_t{256} << 20;

// Only the text is lowered, so the prefix has to be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The last part of the URL's path has an extension (which then tells the
// media type, as a file name's does).
bool PathHasExtension(const std::string& display) {
    const size_t scheme = display.find("://");
    const size_t pathStart = display.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart == std::string::npos) return false;
    const std::string path = display.substr(pathStart);
    const size_t slash = path.find_last_of('/');
    const std::string last = path.substr(slash + 1);
    const size_t dot = last.find_last_of('.');
    // Neither a leading dot (".mp3") nor a trailing one ("song.") makes an extension.
    return dot != std::string::npos && dot != 0 && dot + 1 < last.size();
}

class BytesInput final : public RemoteInput {
public:
    BytesInput(std::vector<uint8_t> bytes, const std::u16string& name) : bytes_(std::move(bytes)) {
        // The size is read from the member, since the parameter has already been moved from.
        SetUp(bytes_.size(), name, INT64_MIN);
    }

protected:
    int32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override {
        if (offset >= bytes_.size()) return 0;
        // The smaller value is chosen in 64 bits, before anything is narrowed. With 10 bytes held,
        // a read of 8 at offset 6 returns 4.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - offset));
        std::memcpy(buffer, bytes_.data() + offset, n);
        return static_cast<int32_t>(n);
    }

private:
    std::vector<uint8_t> bytes_;
};

// Works in one of two ways, settled by Start: the whole body in whole_, or separate ranges in
// kept_, keyed by the file offset of their first byte. The reader is not filled in until Start has
// succeeded.
class UrlInput final : public RemoteInput {
public:
    UrlInput(std::unique_ptr<HttpClient> client, std::string url) : client_(std::move(client)), url_(std::move(url)) {}

    // The first range: the size from Content-Range, the first bytes kept.
    bool Start(std::string* error, std::string* reason) {
        HttpAnswer answer;
        ++requests_;
        // Both ends of a range are inclusive, hence the minus one. The limit is far larger than
        // the range because a server may answer with the whole file.
        if (!client_->GetRange(url_, 0, kFirstRead - 1, kWholeBodyLimit, &answer)) {
            *error = answer.error;
            *reason = "open_failed";
            return false;
        }
        uint64_t size = 0;
        // A 206 without a total, or with more bytes than were asked for, falls through to the
        // error branch below.
        if (answer.status == 206 && answer.hasTotal && answer.body.size() <= kFirstRead) {
            size = answer.total;
            kept_[0] = std::move(answer.body);
        } else if (answer.status == 200) {
            whole_ = std::move(answer.body);
            // A flag of its own, because an empty whole_ can also be a complete, empty file.
            haveWhole_ = true;
            size = whole_.size();
        } else if (answer.status == 416) {
            size = 0;  // an empty file has no first byte
        } else {
            *error = "HTTP " + std::to_string(answer.status);
            *reason = answer.status == 404 || answer.status == 410     ? "not_found"
                      : answer.status == 401 || answer.status == 403 ? "access_denied"
                                                                       : "open_failed";
            if (answer.status == 206) *error = "the server's answer to a range request has no usable Content-Range";
            return false;
        }
        const std::string display = UrlForDisplay(url_);
        // Without an extension the name stays empty, and SetUp then gives the reader a null name.
        SetUp(size, PathHasExtension(display) ? Utf8ToUtf16(display) : std::u16string(), answer.modifiedUs);
        return true;
    }

protected:
    int32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override {
        if (haveWhole_) {
            if (offset >= whole_.size()) return 0;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(count, whole_.size() - offset));
            std::memcpy(buffer, whole_.data() + offset, n);
            return static_cast<int32_t>(n);
        }
        // Held from an earlier call for the same input.
        auto it = kept_.upper_bound(offset);
        // upper_bound found the first range starting beyond the offset, so the one before it is
        // the nearest that can hold it. With ranges at 0 (1000 bytes) and 5000, offset 900 steps
        // back to 0 and gets at most 100 bytes; offset 2000 lies past that range's end and goes to
        // the server.
        if (it != kept_.begin()) {
            --it;
            if (offset < it->first + it->second.size()) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(count, it->first + it->second.size() - offset));
                std::memcpy(buffer, it->second.data() + (offset - it->first), n);
                return static_cast<int32_t>(n);
            }
        }
        HttpAnswer answer;
        ++requests_;
        // A 200 is an error here, unlike in Start: its body would begin at byte 0 of the file, not
        // at the offset.
        if (!client_->GetRange(url_, offset, offset + count - 1, count, &answer) || answer.status != 206) return -1;
        const size_t n = answer.body.size();
        if (n == 0) return 0;
        std::memcpy(buffer, answer.body.data(), n);
        // Stored after the copy to the caller, since the move empties the body.
        kept_[offset] = std::move(answer.body);
        return static_cast<int32_t>(n);
    }

private:
    std::unique_ptr<HttpClient> client_;
    std::string url_;
    bool haveWhole_ = false;
    std::vector<uint8_t> whole_;
    std::map<uint64_t, std::vector<uint8_t>> kept_;
};

// The variable counts only when all of it parses as a decimal number: "1000" is taken, while
// "10MB" leaves strtoull short of the end and the default applies.
uint64_t StdinLimit() {
    const char* env = std::getenv("ZANMEDIAINFO_STDIN_LIMIT");
    if (env == nullptr || *env == '\0') return kStdinLimit;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(env, &end, 10);
    return end != nullptr && *end == '\0' ? value : kStdinLimit;
}

}  // namespace

void RemoteInput::SetUp(uint64_t size, const std::u16string& name, int64_t modifiedUs) {
    name_ = name;
    reader_.structSize = sizeof(ZanReader);
    reader_.firstRead = kFirstRead;
    reader_.context = this;
    reader_.size = size;
    reader_.readAt = &RemoteInput::Call;
    reader_.name = name_.empty() ? nullptr : reinterpret_cast<const zan_char*>(name_.c_str());
    // INT64_MIN is this code's own mark for an unknown time and is translated to the library's.
    reader_.modified = modifiedUs == INT64_MIN ? ZAN_READER_NO_TIME : modifiedUs;
}

// Static, so that it fits a plain function pointer; SetUp stored the object as the context that is
// cast back here.
int32_t ZAN_STDCALL RemoteInput::Call(void* context, uint64_t offset, void* buffer, uint32_t count) {
    return static_cast<RemoteInput*>(context)->ReadAt(offset, static_cast<uint8_t*>(buffer), count);
}

bool IsHttpUrl(const std::string& text) {
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

bool LooksLikeUrl(const std::string& text) {
    const size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

std::string UrlForDisplay(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t hostStart = scheme + 3;
    size_t end = url.find_first_of("?#", hostStart);
    if (end == std::string::npos) end = url.size();
    // A missing slash gives npos, the largest value, so the minimum is then the end. The same
    // minimum ignores a slash inside the query.
    const size_t pathStart = std::min(url.find('/', hostStart), end);
    const size_t at = url.rfind('@', pathStart == std::string::npos ? end : pathStart);
    const size_t host = at != std::string::npos && at >= hostStart ? at + 1 : hostStart;
    return url.substr(0, hostStart) + url.substr(host, end - host);
}

std::unique_ptr<RemoteInput> OpenUrl(const std::string& url, std::string* error, std::string* reason) {
    std::unique_ptr<HttpClient> client = MakeHttpClient();
    if (client == nullptr) {
        *error = "this zanmediainfo was built without an HTTP library";
        *reason = "open_failed";
        return nullptr;
    }
    auto input = std::make_unique<UrlInput>(std::move(client), url);
    if (!input->Start(error, reason)) return nullptr;
    return input;
}

std::unique_ptr<RemoteInput> ReadStandardInput(const std::string& name, std::string* error) {
#if defined(_WIN32)
    // In text mode Windows would turn CR LF into LF and take a Ctrl-Z byte for the end, which
    // would damage media data.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    const uint64_t limit = StdinLimit();
    std::vector<uint8_t> bytes;
    char chunk[65536];
    // A pipe may answer less than asked before its end: read until nothing
    // more comes.
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
        if (got == 0) break;
        // Checked before the chunk is added, so the buffer does not grow past the limit; input of
        // exactly the limit is accepted.
        if (bytes.size() + got > limit) {
            *error = "standard input holds more than " + std::to_string(limit) +
                     " bytes (ZANMEDIAINFO_STDIN_LIMIT); save it to a file";
            return nullptr;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end and on failure, so only this check keeps a broken read from
    // passing as a complete input.
    if (std::ferror(stdin)) {
        *error = "cannot read standard input";
        return nullptr;
    }
    return std::make_unique<BytesInput>(std::move(bytes), Utf8ToUtf16(name));
}

}  // namespace zmi

#include "Examine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <system_error>

#include "Describe.h"
#include "KnownSet.h"
#include "Os.h"
#include "OsFolders.h"
#include "RemoteInput.h"
#include "Utf.h"

namespace zmi {
namespace {

namespace fs = std::filesystem;

const zan_char* Wide(const std::u16string& text) { return reinterpret_cast<const zan_char*>(text.c_str()); }

// Stops at the first zero or at capacity, so an array filled to the last unit without a terminator
// is not read past its end.
std::u16string Terminated(const uint16_t* units, size_t capacity) {
    size_t n = 0;
    while (n < capacity && units[n] != 0) ++n;
    return std::u16string(reinterpret_cast<const char16_t*>(units), n);
}

// The number of bytes to copy for a value of fixed size. Strings, blobs and unknown types give 0,
// so a copy of that length does nothing.
size_t FixedSize(uint32_t type) {
    switch (type) {
        case ZAN_ATTR_BOOL:
        case ZAN_ATTR_U32: return 4;
        case ZAN_ATTR_U16: return 2;
        case ZAN_ATTR_DOUBLE:
        case ZAN_ATTR_U64: return 8;
        case ZAN_ATTR_GUID: return 16;
        default: return 0;
    }
}

// The stderr line for a file the library did not describe, from the
// reason and message of its JSON description.
std::string FailureText(const Description& d) {
    if (IsOpenFailure(d.reason)) return "cannot open: " + d.message;
    if (d.reason == "not_recognised" && d.message == "not recognised") {
        return "not recognised (code " + std::to_string(d.code) + ")";
    }
    return d.message;
}

void TakeFailure(const Description& d, FileReport& report) {
    report.reason = d.reason;
    report.error = FailureText(d);
    report.looksLike = d.looksLike;
}

void ReadStreams(IMediaInfo* media, IInfoAttributes* attrs, FileReport& report) {
    uint32_t infoCount = 0;
    // A failed count is treated as no entries, so the format list can still supply the streams.
    if (media->GetStreamCount(&infoCount) != ZAN_OK) infoCount = 0;
    const uint32_t formatCount = attrs != nullptr ? attrs->GetFormatCount() : 0;
    // Both lists have one entry per stream; a host still reads what is there.
    const uint32_t count = std::min<uint32_t>(std::max(infoCount, formatCount), 4096);
    for (uint32_t i = 0; i < count; ++i) {
        StreamReport stream;
        ZanStreamInfo info{};
        const bool hasInfo = i < infoCount && media->GetStreamInfo(i, &info) == ZAN_OK;
        ZanStreamFormat format{};
        // The lists may differ in length: with 2 infos and 3 formats, stream 2 is described by its
        // format alone.
        stream.hasFormat = attrs != nullptr && i < formatCount && attrs->GetStreamFormat(i, &format) == ZAN_OK;
        // A stream that neither call describes is dropped, so later ones move up and their
        // position in the report can be lower than i.
        if (!hasInfo && !stream.hasFormat) continue;
        stream.kind = stream.hasFormat ? format.kind : info.kind;
        if (hasInfo) stream.codecName = Terminated(info.codecName, std::size(info.codecName));
        if (stream.hasFormat) {
            stream.codecId = format.codecId;
            stream.format = format.format;
            // Names are short; the buffer is far larger than any of them.
            uint16_t name[512] = {};
            // The zeroed buffer reads as an empty name if the call writes nothing.
            attrs->GetCodecName(format.codecId, reinterpret_cast<zan_char*>(name), static_cast<uint32_t>(std::size(name)));
            stream.codecIdName = Terminated(name, std::size(name) - 1);
        } else {
            stream.format = info.format;
        }
        report.streams.push_back(std::move(stream));
    }
}

void ReadAttribute(IMediaInfo* media, uint32_t key, FileReport& report) {
    uint32_t type = 0;
    void* data = nullptr;
    uint32_t size = 0;
    if (media->GetItem(key, &type, &data, &size) != ZAN_OK) return;
    AttributeReport attr;
    attr.key = key;
    attr.type = type;
    attr.size = size;
    if (data != nullptr) {
        if (type == ZAN_ATTR_STRING) {
            attr.text.assign(static_cast<const char16_t*>(data), size);
        } else if (type == ZAN_ATTR_BLOB) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            attr.blobHead.assign(bytes, bytes + std::min<size_t>(size, kBlobHeadBytes));
        } else {
            std::memcpy(attr.fixed, data, FixedSize(type));
        }
    }
    report.attributes.push_back(std::move(attr));
}

uint32_t NumberAt(const FileReport& report, uint32_t key) {
    for (const AttributeReport& attr : report.attributes) {
        if (attr.key == key && attr.type == ZAN_ATTR_U32) {
            uint32_t value = 0;
            std::memcpy(&value, attr.fixed, sizeof value);
            return value;
        }
    }
    return 0;
}

// The original catalogue by probing every key below 256, then the facts
// from 300 upward: the file's own, and those of each stream, subtitle
// track and chapter there is.
void ReadAttributes(IMediaInfo* media, FileReport& report) {
    for (uint32_t key = 1; key <= kLastProbedKey; ++key) ReadAttribute(media, key, report);
#define ZMI_READ_FACT(name, key, type) ReadAttribute(media, key, report);
    ZAN_FILE_FACT_KEYS(ZMI_READ_FACT)
#undef ZMI_READ_FACT
    const uint32_t count[] = {
        static_cast<uint32_t>(std::min<size_t>(report.streams.size(), ZAN_MAX_ITEMS)),
        std::min(NumberAt(report, ZAN_KeySubtitleCount), ZAN_MAX_ITEMS),
        std::min(NumberAt(report, ZAN_KeyChapterCount), ZAN_MAX_ITEMS),
    };
    enum { Stream, Subtitle, Chapter };
#define ZMI_READ_ITEM_FACT(name, key, type, list) \
    for (uint32_t i = 0; i < count[list]; ++i) ReadAttribute(media, ZAN_ITEM_KEY(key, i), report);
    ZAN_ITEM_FACT_KEYS(ZMI_READ_ITEM_FACT)
#undef ZMI_READ_ITEM_FACT
}

// The earlier line of a file that has not changed since: same path as
// printed, same size, same modification time. A name that the library
// would print otherwise than the command (not valid UTF-8 or UTF-16)
// cannot be matched by its printed path, and is always described again.
bool Reuse(const InputFile& input, const std::u16string& path, const KnownSet& known, Description* d) {
    if (Utf8ToUtf16(Utf16ToUtf8(path)) != path) return false;
    FileStamp stamp;
    if (!ReadFileStamp(input.path, &stamp)) return false;
    std::string line;
    int code = 0;
    if (!known.Find(input.display, stamp, &line, &code)) return false;
    *d = DescriptionOfLine(code, std::move(line));
    return true;
}

// The object of a file or a reader, read out and released.
void ReadObject(IMediaInfo* media, FileReport& report) {
    report.hasObject = true;
    media->GetDuration(&report.durationMs);
    IInfoAttributes* attrs = nullptr;
    if (media->QueryInterface(&ZAN_IID_IInfoAttributes, reinterpret_cast<void**>(&attrs)) != ZAN_OK) attrs = nullptr;
    ReadStreams(media, attrs, report);
    ReadAttributes(media, report);
    if (attrs != nullptr) attrs->Release();
    media->Release();
}

// A URL or standard input, through the reader exports.
void InspectRemote(const InputFile& input, Mode mode, FileReport& report) {
    std::string error, reason = "open_failed";
    std::unique_ptr<RemoteInput> remote;
    if (input.error.empty()) {
        remote = input.kind == InputFile::Kind::Url ? OpenUrl(input.url, &error, &reason)
                                                    : ReadStandardInput(input.name, &error);
    } else {
        error = input.error;
        reason = "not_a_file";
    }
    if (remote == nullptr) {
        // Still one JSON line for it: what the library says of that name.
        if (mode == Mode::Json) report.json = DescribeFile(Utf8ToUtf16(input.display)).json;
        report.reason = reason;
        report.error = "cannot open: " + error;
        return;
    }
    const ZanReader* reader = remote->Reader();
    if (mode == Mode::Json) {
        Description d = DescribeReader(reader);
        report.code = d.code;
        report.hasObject = d.reason.empty();
        if (!report.hasObject) TakeFailure(d, report);
        report.json = std::move(d.json);
        return;
    }
    if (mode == Mode::Check) {
        report.code = zan_CheckMediaTypeFromReader(reader);
        if (report.code == 0) TakeFailure(DescribeReader(reader), report);
        return;
    }
    void* object = nullptr;
    report.code = zan_GetMediaInfoFromReader(reader, &ZAN_IID_IMediaInfo, &object);
    if (object == nullptr) {
        TakeFailure(DescribeReader(reader), report);
        return;
    }
    ReadObject(static_cast<IMediaInfo*>(object), report);
}

}  // namespace

FileReport Inspect(const InputFile& input, Mode mode, const KnownSet* known) {
    FileReport report;
    report.display = input.display;
    report.checkOnly = mode == Mode::Check;
    report.fromWalk = input.fromWalk;
    if (input.kind != InputFile::Kind::File) {
        InspectRemote(input, mode, report);
        return report;
    }
    bool exact = true;
    const std::u16string path = LibraryPath(input.path, &exact);
    if (!input.error.empty() || !exact) {
        // Still one JSON line for it: what the library says of that path.
        if (mode == Mode::Json) report.json = DescribeFile(path).json;
        report.reason = !input.error.empty() ? "not_a_file" : "not_found";
        report.error = !input.error.empty() ? input.error : "cannot open: the file name is not valid UTF-8";
        return report;
    }

    if (mode == Mode::Json) {
        Description d;
        report.reused = known != nullptr && Reuse(input, path, *known, &d);
        if (!report.reused) d = DescribeFile(path);
        report.code = d.code;
        report.hasObject = d.reason.empty();
        if (!report.hasObject) TakeFailure(d, report);
        report.json = std::move(d.json);
        return report;
    }
    if (mode == Mode::Check) {
        report.code = zan_CheckMediaType(Wide(path));
        if (report.code == 0) TakeFailure(DescribeFile(path), report);
        return report;
    }
    IMediaInfo* media = nullptr;
    report.code = zan_GetMediaInfo(Wide(path), &media);
    if (media == nullptr) {
        // Only then is the file described again, for the reason.
        TakeFailure(DescribeFile(path), report);
        return report;
    }
    ReadObject(media, report);
    return report;
}

}  // namespace zmi

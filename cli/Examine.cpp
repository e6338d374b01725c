/*
 * Turns one input into a FileReport that the formatters can print without the library. An input
 * that already carries an error comes back unexamined; otherwise the path is converted and passed
 * to the export that only checks the type or to the one that returns a media object. From that
 * object, streams and attributes are copied into the report before its interfaces are released. A
 * result code of 0 leads to one more open of the file, to word the error. No state is kept between
 * calls.
 */
#include "Examine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <system_error>

#include "Os.h"
#include "platform/Platform.h"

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

// The library answers 0 both for a file it cannot open and for one it does
// not recognise; only in that case is the file opened here, the way the
// library opens it, to tell which, and why an open fails.
std::string WhyNotRecognised(const std::u16string& path, int code) {
    zan::platform::OpenError why = zan::platform::OpenError::None;
    if (zan::platform::File::Open(path, zan::platform::File::Mode::ReadShared, &why) == nullptr) {
        return std::string("cannot open: ") + zan::platform::OpenErrorText(why);
    }
    return "not recognised (code " + std::to_string(code) + ")";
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

void ReadAttributes(IMediaInfo* media, FileReport& report) {
    // Keys are probed one by one, the last included; a key the file does not set fails here and
    // leaves no entry.
    for (uint32_t key = 1; key <= kLastProbedKey; ++key) {
        uint32_t type = 0;
        void* data = nullptr;
        uint32_t size = 0;
        if (media->GetItem(key, &type, &data, &size) != ZAN_OK) continue;
        AttributeReport attr;
        attr.key = key;
        attr.type = type;
        attr.size = size;
        // A null pointer still gives an entry with key, type and size, only without a value.
        if (data != nullptr) {
            if (type == ZAN_ATTR_STRING) {
                // For a string, size counts 16-bit units, not bytes.
                attr.text.assign(static_cast<const char16_t*>(data), size);
            } else if (type == ZAN_ATTR_BLOB) {
                const auto* bytes = static_cast<const uint8_t*>(data);
                // Only the first kBlobHeadBytes are kept, while attr.size still holds the full
                // length.
                attr.blobHead.assign(bytes, bytes + std::min<size_t>(size, kBlobHeadBytes));
            } else {
                // The length follows from the type, not from the reported size.
                std::memcpy(attr.fixed, data, FixedSize(type));
            }
        }
        report.attributes.push_back(std::move(attr));
    }
}

}  // namespace

FileReport Inspect(const InputFile& input, bool checkOnly) {
    FileReport report;
    report.display = input.display;
    report.checkOnly = checkOnly;
    if (!input.error.empty()) {
        report.error = input.error;
        return report;
    }
    bool exact = true;
    const std::u16string path = LibraryPath(input.path, &exact);
    // A name that does not convert exactly could point the library at another file, so it is
    // refused before any call.
    if (!exact) {
        report.error = "cannot open: the file name is not valid UTF-8";
        return report;
    }

    if (checkOnly) {
        report.code = zan_CheckMediaType(Wide(path));
    } else {
        IMediaInfo* media = nullptr;
        report.code = zan_GetMediaInfo(Wide(path), &media);
        if (media != nullptr) {
            report.hasObject = true;
            media->GetDuration(&report.durationMs);
            IInfoAttributes* attrs = nullptr;
            if (media->QueryInterface(&ZAN_IID_IInfoAttributes, reinterpret_cast<void**>(&attrs)) != ZAN_OK) {
                // Without this interface, ReadStreams works from the stream infos alone.
                attrs = nullptr;
            }
            // Both readers call through these pointers, so they must run before the releases
            // below.
            ReadStreams(media, attrs, report);
            ReadAttributes(media, report);
            if (attrs != nullptr) attrs->Release();
            media->Release();
        }
    }
    if (report.code == 0) report.error = WhyNotRecognised(path, report.code);
    return report;
}

}  // namespace zmi

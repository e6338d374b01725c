/*
 * Answers the three reader exports by running the host's reader through the same type check,
 * loading and description code that paths use. Each call first refuses an unusable reader, then
 * builds a ReaderRoad on the stack, which owns the source, its handle and a copy of the name.
 * After the work, Report copies the read counters out and the source is asked whether a read
 * failed. A failed read overrides whatever was found, because detectors and parsers may have
 * judged incomplete data.
 */
#include "api/ReaderRequest.h"

#include <string>

#include "api/FamilyTable.h"
#include "api/MediaInfoRequest.h"
#include "api/SourceDescription.h"
#include "api/TypeCheck.h"
#include "core/Description.h"
#include "io/ReaderSource.h"
#include "io/SourceHandle.h"
#include "platform/ComponentCache.h"

namespace zan {
namespace {

// Longer names are cut here: only the extension is used.
constexpr size_t kMaxNameUnits = 32767;

// One call's source over the host's reader.
struct ReaderRoad {
    // The name is copied up to its NUL or the limit, whichever comes first. A null or empty name
    // leaves the string empty, and the type then has to come from the content.
    explicit ReaderRoad(const ZanReader& reader) : source(reader, ReaderSource::Plan::Remote) {
        if (reader.name != nullptr) {
            size_t n = 0;
            while (n < kMaxNameUnits && reader.name[n] != 0) ++n;
            const auto* units = reinterpret_cast<const char16_t*>(reader.name);
            name.assign(units, units + n);
        }
        typeFrom = name.empty() ? TypeFrom::Content : TypeFrom::Name;
    }

    // Sets failure only for a failed read. Other reasons are filled in by the caller, which knows
    // what the load returned.
    void Report(ReaderOutcome* outcome) const {
        if (outcome == nullptr) return;
        outcome->calls = source.Calls();
        outcome->bytes = source.BytesRead();
        if (source.Failed()) outcome->failure = ZAN_FAILURE_ReadFailed;
    }

    // Declared before handle, which takes its address: members are built in this order and
    // destroyed in reverse.
    ReaderSource source;
    SourceHandle handle{&source};
    std::u16string name;
    TypeFrom typeFrom = TypeFrom::Name;
};

void Refuse(ReaderOutcome* outcome) {
    if (outcome != nullptr) outcome->failure = ZAN_FAILURE_InvalidReader;
}

}  // namespace

// Without out or iid the call returns 0 before the reader is looked at, and outcome stays
// untouched.
int GetMediaInfoFromReader(const ZanReader* reader, const ZanGuid* iid, void** out, ReaderOutcome* outcome) {
    if (out == nullptr) return 0;
    *out = nullptr;
    if (iid == nullptr) return 0;
    if (!ReaderSource::Usable(reader)) {
        Refuse(outcome);
        return 0;
    }
    ReaderRoad road(*reader);
    int code = 0;
    IMediaInfo* media = nullptr;
    const MediaTypeCode start = StartingType(road.handle, road.name.c_str(), road.typeFrom);
    if (start != MediaUnknown) {
        road.handle.Seek(0, SeekBegin);
        // Loads as IMediaInfo rather than as iid, so that the object can be released after a read
        // error and a refused interface can be told from a failed load.
        code = LoadSource(road.handle, road.name.c_str(), start, &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&media));
    }
    road.Report(outcome);
    if (road.source.Failed()) {
        // What was read may be only part of the answer: none is given.
        if (media != nullptr) media->Release();
        return 0;
    }
    if (media == nullptr) {
        // Code 0 covers both an unknown starting type and a load that recognised nothing. A
        // nonzero code without an object means the type was known but could not be parsed.
        if (outcome != nullptr) outcome->failure = code == 0 ? ZAN_FAILURE_NotRecognised : ZAN_FAILURE_Unreadable;
        return code;
    }
    // The interface asked for, holding the only reference (as the path
    // exports hand it over).
    const bool offered = static_cast<int32_t>(media->QueryInterface(iid, out)) >= 0;
    media->Release();
    if (!offered) {
        *out = nullptr;
        return 0;
    }
    return code;
}

int CheckMediaTypeFromReader(const ZanReader* reader, ReaderOutcome* outcome) {
    if (!ReaderSource::Usable(reader)) {
        Refuse(outcome);
        return 0;
    }
    ReaderRoad road(*reader);
    MediaTypeCode code;
    if (road.typeFrom == TypeFrom::Content) {
        code = StartingType(road.handle, road.name.c_str(), TypeFrom::Content);
    } else {
        const MediaTypeCode extensionCode = MediaTypeFromExtension(road.name.c_str());
        const FamilyRow* family = FindFamily(extensionCode);
        // Families known by name alone are answered without reading. For the others the
        // extension's code is also the result when no detector claims the content.
        code = family != nullptr && family->byNameOnly ? extensionCode
                                                       : DetectContent(road.handle, extensionCode, road.name.c_str());
    }
    road.Report(outcome);
    return road.source.Failed() ? 0 : static_cast<int>(code);
}

size_t DescribeReaderJson(const ZanReader* reader, char* buffer, size_t capacity, int* code,
                          ReaderOutcome* outcome) {
    Description d;
    platform::MissingComponentWatch watch;
    if (!ReaderSource::Usable(reader)) {
        Refuse(outcome);
        d.failure = ZAN_FAILURE_InvalidReader;
        *code = 0;
        return WriteDescription(d, watch, buffer, capacity);
    }
    ReaderRoad road(*reader);
    if (!road.name.empty()) {
        d.name = road.name;
        d.hasName = true;
    }
    d.hasSize = true;
    d.size = reader->size;
    if (reader->modified != ZAN_READER_NO_TIME) {
        d.hasModified = true;
        // Microseconds since 1970, split with the remainder non-negative.
        int64_t seconds = reader->modified / 1000000;
        int64_t micros = reader->modified % 1000000;
        // For -1500000 the division gives -1 and -500000, which becomes -2 seconds and 500000
        // microseconds, still -1.5 seconds in total.
        if (micros < 0) {
            micros += 1000000;
            seconds -= 1;
        }
        d.modified.seconds = seconds;
        d.modified.microseconds = static_cast<uint32_t>(micros);
    }
    DescribeSource(road.handle, road.name.c_str(), road.typeFrom, d);
    road.Report(outcome);
    if (road.source.Failed()) {
        // The pointer must be cleared after this Release, because WriteDescription releases any
        // object it still finds. The fields below are reset so that nothing derived from partial
        // data reaches the JSON.
        if (d.object != nullptr) d.object->AsMediaInfo()->Release();
        d.object = nullptr;
        d.code = 0;
        d.failure = ZAN_FAILURE_ReadFailed;
        d.looksLike = 0;
        d.looksLikeExtension = {};
    }
    *code = d.code;
    return WriteDescription(d, watch, buffer, capacity);
}

}  // namespace zan

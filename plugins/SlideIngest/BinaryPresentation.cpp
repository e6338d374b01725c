#include "plugins/SlideIngest/BinaryPresentation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "plugins/Ingest/CompoundFile.h"

namespace zan::ingest {
namespace {

constexpr uint16_t kDocumentContainer = 1000;
constexpr uint16_t kDocumentAtom = 1001;
constexpr uint16_t kSlidePersistAtom = 1011;
constexpr uint16_t kSlideListWithText = 4080;
constexpr uint16_t kContainerVersion = 0xF;
constexpr uint32_t kMasterUnitsPerInch = 576;
constexpr size_t kFirstRead = size_t{64} << 10;

struct RecordHeader {
    uint16_t version = 0;
    uint16_t instance = 0;
    uint16_t type = 0;
    uint32_t length = 0;
};

bool ReadHeader(ByteView& v, RecordHeader* h) {
    const uint16_t versionAndInstance = v.LE16();
    h->type = v.LE16();
    h->length = v.LE32();
    h->version = versionAndInstance & 0xF;
    h->instance = versionAndInstance >> 4;
    return !v.RanOut();
}

uint32_t MasterUnitsToPixels(int32_t units) {
    return static_cast<uint32_t>((int64_t{units} * 96 + kMasterUnitsPerInch / 2) / kMasterUnitsPerInch);
}

uint32_t CountSlides(ByteView list) {
    uint32_t slides = 0;
    RecordHeader h;
    while (!list.AtEnd() && ReadHeader(list, &h)) {
        if (h.type == kSlidePersistAtom) ++slides;
        list.Skip(h.length);  // every record moves the walk on by its 8-byte header at least
    }
    return slides;
}

// The document container's body: the slide size and the slide count.
bool ReadDocument(ByteView document, SlideDeck* deck) {
    bool sized = false, counted = false;
    RecordHeader h;
    while (!document.AtEnd() && ReadHeader(document, &h)) {
        ByteView body = document.Child(h.length);
        if (h.type == kDocumentAtom && !sized) {
            const int32_t x = body.SLE32();
            const int32_t y = body.SLE32();
            if (body.RanOut() || x <= 0 || y <= 0) return false;
            deck->width = MasterUnitsToPixels(x);
            deck->height = MasterUnitsToPixels(y);
            sized = true;
        } else if (h.type == kSlideListWithText && h.version == kContainerVersion && h.instance == 0 && !counted) {
            deck->slides = CountSlides(body);
            counted = true;
        }
        document.Seek(body.End());
    }
    return sized;
}

enum class Walk { Found, NeedMore, Missing };

// Walks the top-level records of the stream's first bytes for the document
// container. NeedMore (with *need, the bytes the walk must see) when the
// bytes end before it does.
Walk FindDocument(const std::vector<uint8_t>& bytes, SlideDeck* deck, uint64_t* need) {
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    ByteView stream(handle);
    uint64_t at = 0;
    RecordHeader h;
    while (true) {
        if (at + 8 > bytes.size()) {
            *need = at + 8;
            return Walk::NeedMore;
        }
        stream.Seek(at);
        if (!ReadHeader(stream, &h)) return Walk::Missing;
        const uint64_t end = at + 8 + h.length;
        if (h.type == kDocumentContainer && h.version == kContainerVersion) {
            if (end > bytes.size()) {
                *need = end;
                return Walk::NeedMore;
            }
            return ReadDocument(stream.Child(h.length), deck) ? Walk::Found : Walk::Missing;
        }
        at = end;
    }
}

}  // namespace

bool ReadBinaryDeck(ByteView file, SlideDeck* deck) {
    CompoundFile compound(file);
    if (!compound.Open()) return false;
    // Encrypted presentations keep their document properties in this
    // stream; their records cannot be read.
    if (compound.FindChild(0, u"EncryptedSummary")) return false;
    const auto id = compound.FindChild(0, u"PowerPoint Document");
    CompoundFile::Entry entry;
    if (!id || !compound.ReadEntry(*id, &entry) || entry.type != CompoundFile::kStream) return false;
    const size_t streamCap = static_cast<size_t>(std::min<uint64_t>(entry.size, kMaxDocumentBytes));
    size_t want = std::min(kFirstRead, streamCap);
    while (true) {
        const std::vector<uint8_t> bytes = compound.ReadStreamOnce(*id, want);
        uint64_t need = 0;
        switch (FindDocument(bytes, deck, &need)) {
            case Walk::Found: return true;
            case Walk::Missing: return false;
            case Walk::NeedMore: break;
        }
        // A short read means the stream or its chain ended.
        if (bytes.size() < want || want >= streamCap || need > streamCap) return false;
        // Straight to the end of the container once its header is seen.
        want = static_cast<size_t>(std::min<uint64_t>(streamCap, std::max<uint64_t>(need, uint64_t{want} * 2)));
    }
}

}  // namespace zan::ingest

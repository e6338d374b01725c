/*
 * Reads the header metadata into a flat list of sets that refer to each other by instance UID;
 * Find follows those references. Read walks the KLV items, ReadPrimer records which label each
 * local tag stands for, and ReadSet cuts a set into tagged items. Dynamic tags are resolved while
 * a set is being read, with no second pass, so the primer pack must come before the sets that use
 * it.
 */
#include "parsers/mxf/MxfMetadata.h"

#include <algorithm>

namespace zan::mxf {
namespace {

constexpr uint32_t kPrimerEntry = 18;  // local tag and label
constexpr uint16_t kFirstDynamicTag = 0x8000;

template <size_t N>
void ReadArray(ByteView& item, std::array<uint8_t, N>& out) {
    // All or nothing: an item that is too short leaves the field as it was.
    if (item.Has(N)) item.Read(out.data(), N);
}

Rational ReadRational(ByteView& item) {
    Rational r;
    r.num = item.SBE32();
    r.den = item.SBE32();
    return item.RanOut() ? Rational{} : r;
}

// A batch of UIDs: u32 count, u32 size of each (16), the items.
std::vector<Uid> ReadBatch(ByteView& item, uint32_t cap) {
    std::vector<Uid> out;
    const uint32_t count = item.BE32();
    const uint32_t size = item.BE32();
    // With another item size the 16-byte steps would cut the UIDs in the wrong places, so the
    // batch counts as empty.
    if (item.RanOut() || size != 16) return out;
    // The count comes from the file and is not trusted: a count of 1000 with 40 bytes left yields
    // two UIDs.
    for (uint32_t i = 0; i < count && i < cap && item.Has(16); ++i) {
        Uid uid{};
        item.Read(uid.data(), uid.size());
        out.push_back(uid);
    }
    return out;
}

// UTF-16BE text up to a NUL.
std::u16string ReadText(ByteView& item) {
    std::u16string text;
    while (item.Has(2) && text.size() < 1024) {
        const char16_t c = item.BE16();
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// An unsigned value of 1, 2, 4 or 8 bytes, as long as the item is.
uint64_t ReadUnsigned(ByteView& item) {
    switch (item.Size()) {
        case 1: return item.U8();
        case 2: return item.BE16();
        case 4: return item.BE32();
        case 8: return item.BE64();
        // Any other width, such as 3 bytes, reads as 0.
        default: return 0;
    }
}

// Clamps instead of cutting off high bits: an 8-byte 0x100000000 becomes 0xFFFFFFFF, not 0.
uint32_t ReadU32(ByteView& item) { return static_cast<uint32_t>(std::min<uint64_t>(ReadUnsigned(item), UINT32_MAX)); }

int64_t ReadLength(ByteView& item) {
    const uint64_t v = item.BE64();
    // Eight bytes of 0xFF turn into -1 through the cast; an item that is too short gives
    // kUnknownLength.
    return item.RanOut() ? kUnknownLength : static_cast<int64_t>(v);
}

}  // namespace

void MxfMetadata::Read(ByteView& view) {
    // 17 bytes are the shortest item: the key and one length byte.
    while (view.Has(17) && sets_.size() < kMaxSets) {
        const auto klv = ReadKlv(view);
        if (!klv) return;
        ByteView value = view.Child(klv->length);
        const SetType type = MetadataSetType(klv->key);
        if (IsPrimerPack(klv->key)) {
            ReadPrimer(value);
        } else if (type != SetType::None) {
            // An oversized set is passed over, and the walk goes on with the next item.
            if (klv->length <= kMaxSetBytes) ReadSet(type, value);
        } else if (!IsFill(klv->key) && !LabelIs(klv->key, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53})) {
            // Fill and other keys starting with 02 53, index table segments among them, are
            // stepped over. Any other key, such as a partition pack or essence, marks the end of
            // the metadata.
            return;
        }
        // Tested before the skip, so a length reaching past the end of the view stops the walk.
        if (klv->length > view.Left()) return;
        view.Skip(klv->length);
    }
}

void MxfMetadata::ReadPrimer(ByteView& value) {
    const uint32_t count = value.BE32();
    const uint32_t size = value.BE32();
    if (value.RanOut() || size != kPrimerEntry) return;
    for (uint32_t i = 0; i < count && value.Has(kPrimerEntry); ++i) {
        const uint16_t tag = value.BE16();
        Ul label{};
        value.Read(label.data(), label.size());
        // A tag listed twice keeps its later label. Once the map is full, further entries are read
        // but dropped.
        if (primer_.size() < kMaxSets) primer_[tag] = label;
    }
}

void MxfMetadata::ReadSet(SetType type, ByteView& value) {
    MetadataSet set;
    set.type = type;
    while (value.Has(4)) {
        const uint16_t tag = value.BE16();
        const uint16_t length = value.BE16();
        // Moves past the whole item at once, so the next tag is found even if the item's reader
        // uses only some of the bytes or none.
        ByteView item = value.Take(length);
        if (tag >= kFirstDynamicTag) {
            ReadDynamicItem(set, tag, item);
        } else {
            ReadItem(set, tag, item);
        }
    }
    // The size before push_back is the index the new set will get. When two sets share an instance
    // UID the first one stays the target of Find; the later one is still kept in the list.
    if (byInstance_.count(set.instance) == 0) byInstance_[set.instance] = sets_.size();
    sets_.push_back(std::move(set));
}

void MxfMetadata::ReadItem(MetadataSet& set, uint16_t tag, ByteView& item) {
    switch (tag) {
        case 0x3C0A: ReadArray(item, set.instance); break;
        case 0x4401: ReadArray(item, set.packageUid); break;
        case 0x4402: set.name = ReadText(item); break;
        case 0x4403: set.tracks = ReadBatch(item, kMaxBatch); break;
        case 0x4701: ReadArray(item, set.descriptor); break;
        case 0x4801: set.trackId = ReadU32(item); break;
        case 0x4B01: set.editRate = ReadRational(item); break;
        case 0x4803: ReadArray(item, set.sequence); break;
        case 0x0201: ReadArray(item, set.dataDefinition); break;
        case 0x0202: set.duration = ReadLength(item); break;
        case 0x1001: set.components = ReadBatch(item, kMaxBatch); break;
        case 0x1101: ReadArray(item, set.sourcePackage); break;
        case 0x1102: set.sourceTrack = ReadU32(item); break;
        case 0x3F01: set.subDescriptors = ReadBatch(item, kMaxBatch); break;
        case 0x3006: set.linkedTrackId = ReadU32(item); break;
        case 0x3001: set.sampleRate = ReadRational(item); break;
        case 0x3002: set.containerDuration = ReadLength(item); break;
        case 0x3004: ReadArray(item, set.essenceContainer); break;
        // This tag and 0x3D06 fill the same field, so the set's type has to tell whether it goes
        // to PictureCodec or SoundCodec.
        case 0x3201: ReadArray(item, set.coding); break;
        case 0x3D06: ReadArray(item, set.coding); break;
        case 0x3203: set.storedWidth = ReadU32(item); break;
        case 0x3202: set.storedHeight = ReadU32(item); break;
        case 0x3205: set.sampledWidth = ReadU32(item); break;
        case 0x3204: set.sampledHeight = ReadU32(item); break;
        case 0x3209: set.displayWidth = ReadU32(item); break;
        case 0x3208: set.displayHeight = ReadU32(item); break;
        case 0x320C: set.frameLayout = item.U8(); break;
        case 0x320E: set.aspectRatio = ReadRational(item); break;
        case 0x3301: set.componentDepth = ReadU32(item); break;
        case 0x3302: set.horizontalSubsampling = ReadU32(item); break;
        case 0x3308: set.verticalSubsampling = ReadU32(item); break;
        case 0x3D03: set.audioSamplingRate = ReadRational(item); break;
        case 0x3D07: set.channels = ReadU32(item); break;
        case 0x3D01: set.quantizationBits = ReadU32(item); break;
        // Clamped to 65535 before narrowing, so 65536 does not turn into 0.
        case 0x3D0A: set.blockAlign = static_cast<uint16_t>(std::min<uint32_t>(ReadU32(item), UINT16_MAX)); break;
        case 0x3D09: set.avgBytesPerSecond = ReadU32(item); break;
        case 0x3C01: set.companyName = ReadText(item); break;
        case 0x3C02: set.productName = ReadText(item); break;
        case 0x3C04: set.versionString = ReadText(item); break;
        default: break;
    }
}

// Items whose tags the writer chose: known by the label the primer gives.
void MxfMetadata::ReadDynamicItem(MetadataSet& set, uint16_t tag, ByteView& item) {
    const auto it = primer_.find(tag);
    if (it == primer_.end()) return;
    // If the primer maps tag 0x8001 to the bit rate label, item 0x8001 lands here; in another file
    // the same tag may mean something else.
    if (IsBitRateItem(it->second)) set.bitRate = ReadU32(item);
}

const MetadataSet* MxfMetadata::Find(const Uid& instance) const {
    const auto it = byInstance_.find(instance);
    // A reference may name a set that was skipped or not reached, so callers must expect null.
    return it == byInstance_.end() ? nullptr : &sets_[it->second];
}

}  // namespace zan::mxf

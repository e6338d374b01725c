// Builders of MXF fixtures: KLV items with BER lengths, partition packs,
// the primer pack, local sets, and a small operational pattern 1a file
// (material package, file source package, multiple descriptor) whose parts
// a test can change.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/TestSupport.h"

namespace zan::mxftest {

using zantest::Bytes;
using Label = std::vector<uint8_t>;

// Puts together the bytes of MXF files from the bottom up. Klv() wraps a value in its key and
// length, and the partition packs, the primer, the local sets and the random index pack go through
// it. Sets refer to one another by small instance numbers, which LocalSet turns into 16-byte UIDs,
// so a reference and its target must use the same number. Op1a gives out these numbers for a
// complete set tree, and File() lays the metadata out with partitions, fill and essence and
// computes the offsets between them.
inline Bytes& PutLabel(Bytes& b, const Label& l) {
    for (uint8_t x : l) b.U8(x);
    return b;
}

// Key, BER length (four bytes after 0x83 when long is set or the value
// needs it), value.
inline Bytes Klv(const Label& key, const Bytes& value, bool longLength = true) {
    Bytes b;
    PutLabel(b, key);
    // The short form holds lengths up to 0x7F, because the high bit of the first byte marks the
    // long form. Sizes from 0x80 take the long form even when the short one is asked for.
    if (!longLength && value.size() < 0x80) {
        b.U8(static_cast<uint8_t>(value.size()));
    } else {
        // With the default, key and length take 16 + 4 = 20 bytes whatever the value, and tests
        // that patch bytes at fixed offsets count on this. Three length bytes limit a value to
        // 16777215 bytes.
        b.U8(0x83).BE24(static_cast<uint32_t>(value.size()));
    }
    return b.Append(value);
}

// Kind and status are bytes 13 and 14 of the key, so a test can change the kind of a finished file
// by writing byte 13.
inline Label PartitionKey(uint8_t kind, uint8_t status) {
    return {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, kind, status, 0x00};
}
inline const Label kPrimerKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                 0x0D, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};
inline const Label kFillKey = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02,
                               0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
inline const Label kIndexSegmentKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                       0x0D, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};
inline const Label kRipKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                              0x0D, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00};
inline const Label kEssenceKey = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01,
                                  0x0D, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};
// The keys of local sets differ in byte 14 alone, the set type.
inline Label SetKey(uint8_t type) {
    return {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, type, 0x00};
}

constexpr uint8_t kHeader = 2, kBody = 3, kFooter = 4;
constexpr uint8_t kOpenIncomplete = 1, kClosedComplete = 4;

// The pack fields that vary between fixtures. They are written with fixed width, so a pack built
// with zeros has the same size as the final one.
struct PackFields {
    uint64_t thisPartition = 0;
    uint64_t footerPartition = 0;
    uint64_t headerByteCount = 0;
    uint64_t indexByteCount = 0;
};

// Gives a pack of 108 bytes: 20 for key and length and 88 for the value.
inline Bytes PartitionPack(uint8_t kind, uint8_t status, const PackFields& f) {
    Bytes v;
    // Within the value, this partition's offset starts at byte 8, the previous partition's at 16
    // and the footer's at 24. Tests overwrite these places directly, so a field inserted before
    // them would break those tests.
    v.BE16(1).BE16(3).BE32(512).BE64(f.thisPartition).BE64(0).BE64(f.footerPartition);
    v.BE64(f.headerByteCount).BE64(f.indexByteCount).BE32(0).BE64(0).BE32(1);
    PutLabel(v, {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00});
    // The list of essence containers is empty but keeps its header: a count of 0 and an item size
    // of 16.
    v.BE32(0).BE32(16);
    return Klv(PartitionKey(kind, status), v);
}

// Writes the table that maps two-byte local tags to full labels: a count, the entry size of 18 (2
// for the tag, 16 for the label) and the entries. An empty list gives a valid primer with a count
// of 0.
inline Bytes Primer(std::initializer_list<std::pair<uint16_t, Label>> entries) {
    Bytes v;
    v.BE32(static_cast<uint32_t>(entries.size())).BE32(18);
    for (const auto& [tag, label] : entries) PutLabel(v.BE16(tag), label);
    return Klv(kPrimerKey, v);
}

// A local set: items of tag, length and value.
class LocalSet {
public:
    explicit LocalSet(uint8_t type) : type_(type) {}
    // The other setters end up here. Items are appended and not replaced, so setting a tag twice
    // leaves both in the set in call order. The length field has 16 bits, so a value must be
    // shorter than 64 KiB.
    LocalSet& Item(uint16_t tag, const Bytes& value) {
        items_.BE16(tag).BE16(static_cast<uint16_t>(value.size())).Append(value);
        return *this;
    }
    LocalSet& U8(uint16_t tag, uint8_t v) { return Item(tag, Bytes().U8(v)); }
    LocalSet& U16(uint16_t tag, uint16_t v) { return Item(tag, Bytes().BE16(v)); }
    LocalSet& U32(uint16_t tag, uint32_t v) { return Item(tag, Bytes().BE32(v)); }
    LocalSet& I64(uint16_t tag, int64_t v) { return Item(tag, Bytes().BE64(static_cast<uint64_t>(v))); }
    LocalSet& Rate(uint16_t tag, int32_t num, int32_t den) {
        return Item(tag, Bytes().BE32(static_cast<uint32_t>(num)).BE32(static_cast<uint32_t>(den)));
    }
    LocalSet& Ul(uint16_t tag, const Label& l) {
        Bytes b;
        return Item(tag, PutLabel(b, l));
    }
    LocalSet& Ref(uint16_t tag, uint32_t id) { return Item(tag, Uid(id)); }
    // Writes a batch: count, item size 16, then the UIDs. With no ids the 8-byte header remains,
    // which is a present but empty list and differs from leaving the item out.
    LocalSet& Refs(uint16_t tag, std::initializer_list<uint32_t> ids) {
        Bytes b;
        b.BE32(static_cast<uint32_t>(ids.size())).BE32(16);
        for (uint32_t id : ids) b.Append(Uid(id));
        return Item(tag, b);
    }
    // UTF-16 with the high byte first and a closing zero, so "FFmpeg" takes 7 * 2 = 14 bytes.
    LocalSet& Text(uint16_t tag, std::u16string_view text) {
        Bytes b;
        for (char16_t c : text) b.BE16(c);
        return Item(tag, b.BE16(0));
    }
    // Uses the same UID as Ref(), which is what makes Ref(tag, 30) point at the set built with
    // Id(30).
    LocalSet& Id(uint32_t id) { return Ref(0x3C0A, id); }

    // A UID built from a number, for the references between sets.
    static Bytes Uid(uint32_t id) { return Bytes().BE32(0xABCD0000u).BE32(id).Zeros(8); }

    // Leaves the items as they are, so a set can be built, extended and built again.
    Bytes Build() const { return Klv(SetKey(type_), items_); }

private:
    uint8_t type_;
    Bytes items_;
};

// Set types.
constexpr uint8_t kSequence = 0x0F, kSourceClip = 0x11, kTimecode = 0x14, kContentStorage = 0x18;
constexpr uint8_t kCdci = 0x28, kRgba = 0x29, kPreface = 0x2F, kMaterialPackage = 0x36, kSourcePackage = 0x37;
constexpr uint8_t kTrack = 0x3B, kGenericSound = 0x42, kMultiple = 0x44, kAes3 = 0x47, kWave = 0x48;
constexpr uint8_t kMpeg2Descriptor = 0x51, kIdentification = 0x30;

inline Label DataDefinition(uint8_t kind) {  // 1 picture, 2 sound; timecode 0x01 0x01
    return {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x01, 0x03, 0x02, 0x02, kind, 0x00, 0x00, 0x00};
}
inline const Label kTimecodeDefinition = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                          0x01, 0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00};
// The 11 fixed bytes leave room for a tail of up to five; shorter tails are padded with zeros to
// 16. A longer tail would give a label of the wrong size. The version goes into byte 7.
inline Label Coding(uint8_t version, std::initializer_list<uint8_t> tail) {
    Label l = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, version, 0x04, 0x01, 0x02};
    for (uint8_t b : tail) l.push_back(b);
    while (l.size() < 16) l.push_back(0);
    return l;
}
// Here 13 bytes are fixed, so the tail has at most three.
inline Label Container(std::initializer_list<uint8_t> tail) {
    Label l = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0D, 0x01, 0x03, 0x01, 0x02};
    for (uint8_t b : tail) l.push_back(b);
    while (l.size() < 16) l.push_back(0);
    return l;
}
inline const Label kMpeg2Coding = Coding(0x03, {0x02, 0x01, 0x01, 0x11});
// Metadata() binds this label to tag 0x8000 in the primer and puts the bit rate under that tag in
// the picture descriptor.
inline const Label kBitRateItem = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05,
                                   0x04, 0x01, 0x06, 0x02, 0x01, 0x0B, 0x00, 0x00};

// 4 + 24 + 4 = 32 bytes, the size of a package identifier, with the number in the last four.
inline Bytes Umid(uint32_t id) { return Bytes().BE32(0x060A2B34).Zeros(24).BE32(id); }

// Picture and sound descriptors with the fields of a small PAL file.
inline LocalSet Picture(uint32_t id, uint32_t linkedTrack, const Label& coding, uint8_t type = kCdci) {
    LocalSet s(type);
    s.Id(id).U32(0x3006, linkedTrack).Rate(0x3001, 25, 1).Ul(0x3201, coding);
    s.U32(0x3203, 720).U32(0x3202, 576).U32(0x3205, 720).U32(0x3204, 576).U32(0x3209, 720).U32(0x3208, 576);
    s.U8(0x320C, 0).Rate(0x320E, 4, 3).U32(0x3301, 8).U32(0x3302, 2).U32(0x3308, 2);
    return s;
}
// The sampling rate is a ratio, 48000/1, like the edit rate.
inline LocalSet Sound(uint32_t id, uint32_t linkedTrack, uint8_t type = kWave) {
    LocalSet s(type);
    s.Id(id).U32(0x3006, linkedTrack).Rate(0x3001, 25, 1).Rate(0x3D03, 48000, 1).U32(0x3D07, 2).U32(0x3D01, 24);
    // Block align and bytes per second are written for the wave descriptor alone, in line with 2
    // channels of 24 bits: 2 * 3 = 6 bytes and 48000 * 6 = 288000.
    if (type == kWave) s.U16(0x3D0A, 6).U32(0x3D09, 288000);
    return s;
}

// A track with its sequence (and the sequence's one component).
inline std::vector<Bytes> TrackSets(uint32_t trackSet, uint32_t trackId, const Label& definition, int64_t length,
                                    int32_t rateNum = 25, int32_t rateDen = 1) {
    std::vector<Bytes> out;
    out.push_back(LocalSet(kTrack)
                      .Id(trackSet)
                      .U32(0x4801, trackId)
                      .Rate(0x4B01, rateNum, rateDen)
                      .Ref(0x4803, trackSet + 1)
                      .Build());
    // The length is written here and again in the clip, so -1 makes both unknown and no usable
    // value is left in the track.
    out.push_back(LocalSet(kSequence)
                      .Id(trackSet + 1)
                      .Ul(0x0201, definition)
                      .I64(0x0202, length)
                      .Refs(0x1001, {trackSet + 2})
                      .Build());
    out.push_back(LocalSet(kSourceClip).Id(trackSet + 2).Ul(0x0201, definition).I64(0x0202, length).Build());
    return out;
}

// The description of one file, with defaults that give an MPEG-2 picture and PCM sound lasting two
// seconds. Tests change fields before calling Metadata(), which builds the sets anew from their
// current values.
struct Op1a {
    Label pictureCoding = kMpeg2Coding;
    uint8_t pictureType = kCdci;
    // Goes into the timecode, picture and sound tracks of both packages. -1 stands for a length
    // not yet known.
    int64_t length = 50;  // edit units of 1/25 s
    bool withSound = true;
    std::u16string name = u"Clip 7";
    // Appended after the regular sets. Nothing refers to them unless a test adds the reference
    // itself.
    std::vector<Bytes> extraSets;
    // The sound descriptor (instance 32, linked to track 3), when not the
    // default one.
    Bytes soundSet;

    // The header metadata: primer, then the sets.
    Bytes Metadata() const {
        std::vector<Bytes> sets;
        // The preface is the root: it leads to content storage 2 and identification 3. From there
        // the references run to packages 10 and 20, and from package 20 to the multiple descriptor
        // 30 with descriptors 31 and 32.
        sets.push_back(LocalSet(kPreface).Id(1).Ref(0x3B03, 2).Refs(0x3B06, {3}).Build());
        sets.push_back(LocalSet(kIdentification)
                           .Id(3)
                           .Text(0x3C01, u"FFmpeg")
                           .Text(0x3C02, u"OP1a Muxer")
                           .Text(0x3C04, u"59.27.100")
                           .Build());
        sets.push_back(LocalSet(kContentStorage).Id(2).Refs(0x1901, {10, 20}).Build());
        sets.push_back(LocalSet(kMaterialPackage)
                           .Id(10)
                           .Item(0x4401, Umid(1))
                           .Text(0x4402, name)
                           .Refs(0x4403, withSound ? std::initializer_list<uint32_t>{100, 110, 120}
                                                   : std::initializer_list<uint32_t>{100, 110})
                           .Build());
        // The sound track sets are written even without sound. They then have no effect through
        // the packages, because the reference to instance 120 is left out above.
        for (const auto& t : {TrackSets(100, 1, kTimecodeDefinition, length), TrackSets(110, 2, DataDefinition(1), length),
                              TrackSets(120, 3, DataDefinition(2), length)})
            sets.insert(sets.end(), t.begin(), t.end());
        // This package holds the descriptor reference. Its track numbers 2 and 3 are the ones that
        // the picture and sound descriptors link to.
        sets.push_back(LocalSet(kSourcePackage)
                           .Id(20)
                           .Item(0x4401, Umid(2))
                           .Refs(0x4403, withSound ? std::initializer_list<uint32_t>{210, 220}
                                                   : std::initializer_list<uint32_t>{210})
                           .Ref(0x4701, 30)
                           .Build());
        for (const auto& t : {TrackSets(210, 2, DataDefinition(1), length), TrackSets(220, 3, DataDefinition(2), length)})
            sets.insert(sets.end(), t.begin(), t.end());
        sets.push_back(LocalSet(kMultiple)
                           .Id(30)
                           .Rate(0x3001, 25, 1)
                           .Refs(0x3F01, withSound ? std::initializer_list<uint32_t>{31, 32}
                                                   : std::initializer_list<uint32_t>{31})
                           .Build());
        sets.push_back(Picture(31, 2, pictureCoding, pictureType).Item(0x8000, Bytes().BE32(5000000)).Build());
        // A soundSet from a test takes the place of the default, so it needs instance number 32 to
        // be found through the multiple descriptor.
        if (withSound) sets.push_back(soundSet.empty() ? Sound(32, 3).Build() : soundSet);
        for (const Bytes& s : extraSets) sets.push_back(s);
        // The primer goes first because the sets after it use tag 0x8000, which it defines.
        Bytes b = Primer({{0x8000, kBitRateItem}});
        for (const Bytes& s : sets) b.Append(s);
        return b;
    }
};

// A header partition with the metadata, fill, some essence and, when
// footer is set, a footer partition after it (the header pointing at it).
inline Bytes File(const Bytes& metadata, uint8_t headerStatus = kClosedComplete, const Bytes& footerMetadata = {},
                  bool withFooter = false, const Bytes& footerIndex = {}, bool footerOffsetInHeader = true) {
    // 60 bytes with key and length. The fill lies between pack and metadata, so a reader has to
    // step over it to reach the primer.
    const Bytes fill = Klv(kFillKey, Bytes().Zeros(40));
    const Bytes essence = Klv(kEssenceKey, Bytes().Fill(3000, 0x11));
    PackFields h;
    h.headerByteCount = metadata.size();
    // Measured before the footer offset is known. This works because the offset has a fixed width,
    // so filling it in later does not move anything.
    const size_t packSize = PartitionPack(kHeader, headerStatus, h).size();
    // With a pack of 108 bytes, fill of 60 and essence of 3020, the footer starts at 3188 plus the
    // metadata size.
    const uint64_t footerAt = packSize + fill.size() + metadata.size() + essence.size();
    // Otherwise the field stays 0, and the random index pack is what leads to the footer.
    if (withFooter && footerOffsetInHeader) h.footerPartition = footerAt;
    Bytes file = PartitionPack(kHeader, headerStatus, h).Append(fill).Append(metadata).Append(essence);
    if (withFooter) {
        PackFields f;
        f.thisPartition = footerAt;
        f.footerPartition = footerAt;
        f.headerByteCount = footerMetadata.size();
        f.indexByteCount = footerIndex.size();
        // The index follows the metadata, and the two byte counts in the pack tell a reader where
        // one ends and the other begins.
        file.Append(PartitionPack(kFooter, kClosedComplete, f)).Append(footerMetadata).Append(footerIndex);
        // The random index pack: body SID and offset per partition, its length.
        Bytes rip;
        // Two entries of 12 bytes, for the header at offset 0 and the footer.
        rip.BE32(0).BE64(0).BE32(0).BE64(footerAt);
        Bytes pack = Klv(kRipKey, rip.BE32(0));
        // The last field counts the whole pack with its key and length, 20 + 24 + 4 = 48, so it is
        // filled in once the pack is complete. A reader at the end of the file can step back by
        // it.
        pack.PutBE32(pack.size() - 4, static_cast<uint32_t>(pack.size()));
        file.Append(pack);
    }
    return file;
}

inline Bytes IndexSegment(int32_t rateNum, int32_t rateDen, int64_t duration) {
    // The type does not matter, since the key made from it is dropped below.
    LocalSet s(0);
    // The start position is 0 whatever the duration, so several segments from this helper do not
    // continue one another.
    s.Rate(0x3F0B, rateNum, rateDen).I64(0x3F0C, 0).I64(0x3F0D, duration).U32(0x3F06, 2).U32(0x3F07, 1);
    Bytes items = s.Build();
    // Same items under the index table segment key.
    const Bytes value = Bytes().Append(std::vector<uint8_t>(items.vec().begin() + 20, items.vec().end()));
    return Klv(kIndexSegmentKey, value);
}

}  // namespace zan::mxftest

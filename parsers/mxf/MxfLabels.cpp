/*
 * Sorts 16-byte labels into the few kinds the reader acts on, by comparing them with constant
 * prefixes through LabelIs, which passes over byte 7. Where a label carries a variable part, the
 * prefix stops short of it and the function reads the remaining bytes itself. Labels that match
 * nothing come back as an empty optional, None, Other or false, so callers can skip them. Nothing
 * here keeps state.
 */
#include "parsers/mxf/MxfLabels.h"

#include "io/CodecIds.h"

namespace zan::mxf {
namespace {

// Stops after byte 12, because bytes 13 and 14 hold the kind and status, which AsPartitionKey
// checks itself.
constexpr uint8_t kPartitionPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01};
constexpr uint8_t kPrimer[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                               0x0D, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};
constexpr uint8_t kFill[] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                             0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t kIndexSegment[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                     0x0D, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};
constexpr uint8_t kRandomIndex[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                    0x0D, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00};
// Stops before byte 14, the set type.
constexpr uint8_t kSetPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01};

// Data definitions: 06 0E 2B 34 04 01 01 01 01 03 02 02 01 picture, ... 02
// sound; and the labels of older files, in the byte order they store.
constexpr uint8_t kPictureTrack[] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x01, 0x03, 0x02, 0x02, 0x01};
constexpr uint8_t kSoundTrack[] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x01, 0x03, 0x02, 0x02, 0x02};
// These do not begin with 06 0E 2B 34 and are compared whole with ==, so here byte 7 counts as
// well.
constexpr Ul kLegacyPicture = {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F,
                               0x6F, 0x3C, 0x8C, 0xE1, 0x6C, 0xEF, 0x11, 0xD2};
constexpr Ul kLegacySound = {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F,
                             0x78, 0xE1, 0xEB, 0xE1, 0x6C, 0xEF, 0x11, 0xD2};

constexpr uint8_t kCodingPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x01, 0x02};
constexpr uint8_t kSoundCodingPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x02, 0x02};
constexpr uint8_t kD10Container[] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                     0x0D, 0x01, 0x03, 0x01, 0x02, 0x01};
constexpr uint8_t kBitRateItem[] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                    0x04, 0x01, 0x06, 0x02, 0x01, 0x0B};

// Picture coding labels by bytes 11 and up (after 04 01 02): the longest
// prefix that matches names the codec.
struct PictureRow {
    uint8_t bytes[4];
    // How many of the bytes are compared; the zeros that fill up the rest take no part in the
    // match.
    uint8_t count;
    CodecName codec;
};

// PictureCodec takes the first row that matches, so longer prefixes must stand above the shorter
// ones they extend. Bytes 02 01 30 stop at H.264, while 02 01 02 passes the longer rows and ends
// at the two-byte MPEG-2 row. Were that row moved to the top, every H.264 label would be reported
// as MPEG-2.
constexpr PictureRow kPictures[] = {
    {{0x01}, 1, {u"Uncompressed", kCodecNone}},
    {{0x02, 0x01, 0x10}, 3, {u"MPEG-1", kCodecMpeg1}},
    {{0x02, 0x01, 0x20}, 3, {u"MPEG-4", kCodecMpeg4}},
    {{0x02, 0x01, 0x30}, 3, {u"H.264", kCodecH264}},
    {{0x02, 0x01, 0x31}, 3, {u"H.264", kCodecH264}},
    {{0x02, 0x01, 0x32}, 3, {u"AVC-Intra", kCodecH264}},
    {{0x02, 0x01}, 2, {u"MPEG-2", kCodecMpeg2}},
    {{0x02, 0x02}, 2, {u"DV", kCodecDv}},
    {{0x02, 0x03, 0x01}, 3, {u"JPEG 2000", kCodecNone}},
    {{0x02, 0x03, 0x02}, 3, {u"DNxHD", kCodecNone}},
    {{0x02, 0x03, 0x03}, 3, {u"VC1", kCodecVc1}},
    {{0x02, 0x03, 0x06}, 3, {u"ProRes", kCodecNone}},
    // VC-3 under the labels its maker registered: byte 13 tells the
    // compression, 0x24 to 0x28 being the DNxHR family.
    {{0x02, 0x71, 0x24}, 3, {u"DNxHR", kCodecNone}},
    {{0x02, 0x71, 0x25}, 3, {u"DNxHR", kCodecNone}},
    {{0x02, 0x71, 0x26}, 3, {u"DNxHR", kCodecNone}},
    {{0x02, 0x71, 0x27}, 3, {u"DNxHR", kCodecNone}},
    {{0x02, 0x71, 0x28}, 3, {u"DNxHR", kCodecNone}},
    {{0x02, 0x71}, 2, {u"DNxHD", kCodecNone}},
};

}  // namespace

std::optional<PartitionKey> AsPartitionKey(const Ul& key) {
    if (!LabelIs(key, kPartitionPrefix) || key[15] != 0x00) return std::nullopt;
    const uint8_t kind = key[13];
    const uint8_t status = key[14];
    // The primer pack and random index pack share the 13-byte prefix and the final zero, with 0x05
    // and 0x11 in byte 13. The limit on the kind is what keeps them from passing as partitions.
    if (kind < 2 || kind > 4 || status < 1 || status > 4) return std::nullopt;
    return PartitionKey{static_cast<PartitionKind>(kind), static_cast<PartitionStatus>(status)};
}

bool IsPrimerPack(const Ul& key) { return LabelIs(key, kPrimer); }
bool IsFill(const Ul& key) { return LabelIs(key, kFill); }
bool IsIndexTableSegment(const Ul& key) { return LabelIs(key, kIndexSegment); }
bool IsRandomIndexPack(const Ul& key) { return LabelIs(key, kRandomIndex); }

SetType MetadataSetType(const Ul& key) {
    if (!LabelIs(key, kSetPrefix) || key[15] != 0x00) return SetType::None;
    // Byte 14 is cast without a lookup: 0x2F gives Preface, but a type missing from the enum comes
    // back as an unnamed value that is not None. Callers therefore treat such sets as metadata
    // too, and a switch over SetType needs a default.
    return static_cast<SetType>(key[14]);
}

bool IsPictureDescriptor(SetType type) {
    // MultipleDescriptor counts as neither picture nor sound; it has to be followed to its
    // sub-descriptors.
    return type == SetType::GenericPictureDescriptor || type == SetType::CdciDescriptor ||
           type == SetType::RgbaDescriptor || type == SetType::Mpeg2VideoDescriptor;
}

bool IsSoundDescriptor(SetType type) {
    return type == SetType::GenericSoundDescriptor || type == SetType::Aes3Descriptor ||
           type == SetType::WaveDescriptor;
}

TrackKind TrackKindOf(const Ul& dataDefinition) {
    if (LabelIs(dataDefinition, kPictureTrack) || dataDefinition == kLegacyPicture) return TrackKind::Picture;
    if (LabelIs(dataDefinition, kSoundTrack) || dataDefinition == kLegacySound) return TrackKind::Sound;
    return TrackKind::Other;
}

std::optional<CodecName> PictureCodec(const Ul& coding) {
    if (!LabelIs(coding, kCodingPrefix)) return std::nullopt;
    for (const PictureRow& row : kPictures) {
        bool match = true;
        // A row compares at most three bytes, so the index stays within 11 to 13. A row using all
        // four bytes would still fit in the label.
        for (uint8_t i = 0; i < row.count; ++i) match = match && coding[11 + i] == row.bytes[i];
        if (match) return row.codec;
    }
    return std::nullopt;
}

// Sound compression labels (04 02 02 ...): 01 uncompressed PCM; 02 03 01
// A-law; 02 03 02 AC-3 and MPEG audio families.
std::optional<CodecName> SoundCodec(const Ul& compression) {
    if (compression == Ul{}) return CodecName{u"PCM", kCodecPcm};
    if (!LabelIs(compression, kSoundCodingPrefix)) return std::nullopt;
    // Byte 11 alone decides here, so every label of the uncompressed branch is reported as PCM
    // whatever follows.
    if (compression[11] == 0x01) return CodecName{u"PCM", kCodecPcm};
    // Bytes 11 to 14 as 02 03 02 01 give AC3, and 02 03 02 05 gives MPEG. Other values in this
    // branch fall through to the empty result rather than to a guess.
    if (compression[11] == 0x02 && compression[12] == 0x03) {
        if (compression[13] == 0x01 && compression[14] == 0x01) return CodecName{u"aLaw 2:1", kCodecAlaw21};
        if (compression[13] == 0x02 && compression[14] == 0x01) return CodecName{u"AC3", kCodecAc3};
        if (compression[13] == 0x02 && (compression[14] == 0x04 || compression[14] == 0x05))
            return CodecName{u"MPEG", kCodecMpeg};
    }
    return std::nullopt;
}

// Only the first 14 bytes are compared, so labels that differ in the last two all count as D-10.
bool IsD10Container(const Ul& container) { return LabelIs(container, kD10Container); }

bool IsBitRateItem(const Ul& item) { return LabelIs(item, kBitRateItem); }

}  // namespace zan::mxf

// The SMPTE labels an MXF reader tells apart: the keys of partition packs,
// the primer pack, header metadata sets, index table segments, fill items
// and the random index pack; the data definitions of tracks; and the
// coding labels of picture and sound essence, which name the codec.
#pragma once

#include <cstdint>
#include <optional>

#include "parsers/mxf/MxfKlv.h"

namespace zan::mxf {

// Partition packs: 06 0E 2B 34 02 05 01 01 0D 01 02 01 01 kk ss 00, kk the
// kind, ss the status.
enum class PartitionKind : uint8_t { Header = 2, Body = 3, Footer = 4 };
// Open partitions may still change, incomplete ones lack values (a
// duration of -1, a missing descriptor field); only "closed complete"
// header metadata is final.
enum class PartitionStatus : uint8_t { OpenIncomplete = 1, ClosedIncomplete = 2, OpenComplete = 3, ClosedComplete = 4 };

struct PartitionKey {
    PartitionKind kind;
    PartitionStatus status;
};
std::optional<PartitionKey> AsPartitionKey(const Ul& key);

bool IsPrimerPack(const Ul& key);
bool IsFill(const Ul& key);
bool IsIndexTableSegment(const Ul& key);
bool IsRandomIndexPack(const Ul& key);

// The structural metadata sets: 06 0E 2B 34 02 53 01 01 0D 01 01 01 01 01
// tt 00, tt the set type.
enum class SetType : uint8_t {
    None = 0,
    Sequence = 0x0F,
    SourceClip = 0x11,
    TimecodeComponent = 0x14,
    ContentStorage = 0x18,
    EssenceContainerData = 0x23,
    GenericPictureDescriptor = 0x27,
    CdciDescriptor = 0x28,
    RgbaDescriptor = 0x29,
    Preface = 0x2F,
    Identification = 0x30,
    MaterialPackage = 0x36,
    SourcePackage = 0x37,
    EventTrack = 0x39,
    StaticTrack = 0x3A,
    TimelineTrack = 0x3B,
    GenericSoundDescriptor = 0x42,
    GenericDataDescriptor = 0x43,
    MultipleDescriptor = 0x44,
    Aes3Descriptor = 0x47,
    WaveDescriptor = 0x48,
    Mpeg2VideoDescriptor = 0x51,
};
SetType MetadataSetType(const Ul& key);
bool IsPictureDescriptor(SetType type);
bool IsSoundDescriptor(SetType type);

enum class TrackKind { Picture, Sound, Other };
// From a track's data definition (SMPTE 377 labels, and the older ones of
// files from editing systems).
TrackKind TrackKindOf(const Ul& dataDefinition);

struct CodecName {
    const char16_t* name;
    uint32_t codecId;
};

// The codec of a picture coding label (04 01 02 01 uncompressed, 04 01 02
// 02 compressed: MPEG, H.264, DV, JPEG 2000, VC-3, ProRes ...); empty for
// a label this table does not know.
std::optional<CodecName> PictureCodec(const Ul& coding);
// The codec of a sound compression label; PCM when none is given.
std::optional<CodecName> SoundCodec(const Ul& compression);
// D-10 essence containers carry their sound as AES3 subframes.
bool IsD10Container(const Ul& container);

// Dynamic items of MPEG and AVC picture descriptors, found through the
// primer: the bit rate of the stream.
bool IsBitRateItem(const Ul& item);

}  // namespace zan::mxf

// The header metadata of an MXF partition: the primer pack, which maps the
// two-byte local tags of the sets to the labels of their items, then the
// sets, each a local set (items of a u16 tag, a u16 length and a value)
// identified by its instance UID (tag 3C0A) and linked to others by strong
// references (UIDs, or batches of them: u32 count, u32 item size, items):
//
//   Preface -> Content Storage -> Material Package, Source Packages
//   Package (4403 tracks, 4401 UMID; a Source Package 4701 its descriptor)
//   Track (4801 track ID, 4B01 edit rate, 4803 sequence)
//   Sequence (0201 data definition, 0202 duration, 1001 components)
//   Source Clip (1101 source package UMID, 1102 source track ID)
//   Multiple Descriptor (3F01 sub-descriptors), picture and sound
//   descriptors (3006 linked track ID, 3001 sample rate, 3002 container
//   duration, 3004 essence container; 32xx picture, 33xx CDCI, 3Dxx sound)
//
// Only the items this library uses are kept; the values are big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "io/ByteView.h"
#include "parsers/mxf/MxfKlv.h"
#include "parsers/mxf/MxfLabels.h"

namespace zan::mxf {

using Uid = std::array<uint8_t, 16>;
using Umid = std::array<uint8_t, 32>;

struct Rational {
    int32_t num = 0;
    int32_t den = 0;
    bool Valid() const { return num > 0 && den > 0; }
    double Value() const { return Valid() ? static_cast<double>(num) / den : 0.0; }
};

// A length in edit units that a set does not give, or gives as -1 (still
// being written).
inline constexpr int64_t kUnknownLength = -1;

struct MetadataSet {
    SetType type = SetType::None;
    Uid instance{};
    // Packages
    Umid packageUid{};
    std::vector<Uid> tracks;
    Uid descriptor{};
    std::u16string name;
    // Tracks
    uint32_t trackId = 0;
    Rational editRate;
    Uid sequence{};
    // Sequences and components
    Ul dataDefinition{};
    int64_t duration = kUnknownLength;
    std::vector<Uid> components;
    Umid sourcePackage{};
    uint32_t sourceTrack = 0;
    // Descriptors
    std::vector<Uid> subDescriptors;
    uint32_t linkedTrackId = 0;
    Rational sampleRate;
    int64_t containerDuration = kUnknownLength;
    Ul essenceContainer{};
    Ul coding{};  // picture essence coding, or sound essence compression
    uint32_t storedWidth = 0, storedHeight = 0;
    uint32_t sampledWidth = 0, sampledHeight = 0;
    uint32_t displayWidth = 0, displayHeight = 0;
    uint8_t frameLayout = 0;
    Rational aspectRatio;
    uint32_t componentDepth = 0;
    uint32_t horizontalSubsampling = 0, verticalSubsampling = 0;
    uint32_t bitRate = 0;
    Rational audioSamplingRate;
    uint32_t channels = 0;
    uint32_t quantizationBits = 0;
    uint16_t blockAlign = 0;
    uint32_t avgBytesPerSecond = 0;
    // Identification
    std::u16string companyName;
    std::u16string productName;
    std::u16string versionString;
};

class MxfMetadata {
public:
    // Reads the primer and the sets from the view's position to its end;
    // anything that is neither (an index table segment, essence, the next
    // partition) ends the header metadata.
    void Read(ByteView& view);

    bool Empty() const { return sets_.empty(); }
    const std::vector<MetadataSet>& Sets() const { return sets_; }
    // The set with that instance UID, null when none.
    const MetadataSet* Find(const Uid& instance) const;

    static constexpr size_t kMaxSets = 8192;
    static constexpr uint32_t kMaxBatch = 1024;
    // Sets larger than this are skipped (real ones are a few hundred bytes).
    static constexpr uint64_t kMaxSetBytes = 1 << 20;

private:
    void ReadPrimer(ByteView& value);
    void ReadSet(SetType type, ByteView& value);
    void ReadItem(MetadataSet& set, uint16_t tag, ByteView& item);
    void ReadDynamicItem(MetadataSet& set, uint16_t tag, ByteView& item);

    std::map<uint16_t, Ul> primer_;
    std::vector<MetadataSet> sets_;
    std::map<Uid, size_t> byInstance_;
};

}  // namespace zan::mxf

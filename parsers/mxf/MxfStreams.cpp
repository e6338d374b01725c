/*
 * Turns the linked metadata sets into stream records, a title, an encoder name and a duration.
 * Describe starts from the source packages, whose descriptors AddPackageStreams pairs with their
 * tracks; AddRecord then builds a picture or sound record for each. Material packages give the
 * title and the duration, with fallbacks when the links or lengths are missing. References are
 * resolved through MxfMetadata::Find, and one that leads nowhere is passed over or makes a length
 * unknown, without failing the whole description.
 */
#include "parsers/mxf/MxfStreams.h"

#include <algorithm>
#include <cmath>

#include "io/CodecIds.h"

namespace zan::mxf {
namespace {

// Frame layouts that store each field as a picture of half the height.
constexpr uint8_t kSeparateFields = 1;
constexpr uint8_t kSegmentedFrame = 4;

constexpr uint16_t kWavePcm = 0x0001;
constexpr uint16_t kWaveAlaw = 0x0006;
constexpr uint16_t kWaveMpeg = 0x0050;
constexpr uint16_t kWaveAc3 = 0x2000;

// A track with its sequence resolved. The pointer leads into the sets of the MxfMetadata, which
// must outlive it unchanged; the length is in units of the track's edit rate, or kUnknownLength.
struct Track {
    const MetadataSet* track;
    TrackKind kind;
    int64_t length;
};

// The length of a track's sequence: its own duration, else the sum of its
// components' when each is known.
int64_t SequenceLength(const MxfMetadata& m, const MetadataSet& sequence) {
    // A duration of 0 counts as known; a negative one leads to the sum.
    if (sequence.duration >= 0) return sequence.duration;
    int64_t sum = 0;
    for (const Uid& uid : sequence.components) {
        const MetadataSet* c = m.Find(uid);
        // One missing or open component makes the whole length unknown, since a partial sum would
        // pass for a real one: 250 and 500 give 750, but 250 and -1 give kUnknownLength. A sum
        // that would overflow is unknown too.
        if (c == nullptr || c->duration < 0 || c->duration > INT64_MAX - sum) return kUnknownLength;
        sum += c->duration;
    }
    return sequence.components.empty() ? kUnknownLength : sum;
}

// Keeps the package's track order. Timeline tracks whose sequence is missing or carries neither
// picture nor sound are dropped, so a kind of Other does not reach the matching.
std::vector<Track> TracksOf(const MxfMetadata& m, const MetadataSet& package) {
    std::vector<Track> out;
    for (const Uid& uid : package.tracks) {
        const MetadataSet* track = m.Find(uid);
        if (track == nullptr || track->type != SetType::TimelineTrack) continue;
        const MetadataSet* sequence = m.Find(track->sequence);
        if (sequence == nullptr) continue;
        const TrackKind kind = TrackKindOf(sequence->dataDefinition);
        if (kind == TrackKind::Other) continue;
        out.push_back({track, kind, SequenceLength(m, *sequence)});
    }
    return out;
}

// The essence descriptors of a source package: its descriptor, or the
// sub-descriptors of a multiple descriptor.
std::vector<const MetadataSet*> DescriptorsOf(const MxfMetadata& m, const MetadataSet& package) {
    std::vector<const MetadataSet*> out;
    const MetadataSet* d = m.Find(package.descriptor);
    if (d == nullptr) return out;
    if (d->type != SetType::MultipleDescriptor) {
        out.push_back(d);
        return out;
    }
    // Sub-descriptors are taken one level deep, and those that cannot be found are left out.
    for (const Uid& uid : d->subDescriptors) {
        if (const MetadataSet* sub = m.Find(uid)) out.push_back(sub);
    }
    return out;
}

// An invalid rate has the value 0 and so rounds to 0; 48000000/1001 gives 47952.
uint32_t RoundedRate(const Rational& r) {
    return static_cast<uint32_t>(std::min<long long>(std::llround(r.Value()), UINT32_MAX));
}

StreamRecord PictureRecord(const MetadataSet& d, const Track* track) {
    StreamRecord record(StreamVideo);
    CodecName codec{u"Unknown", kCodecNone};
    // A recognized coding label wins over the descriptor's type. A label that is present but not
    // recognized stays "Unknown" on a CDCI or RGBA descriptor; "Uncompressed" is for those that
    // give no label.
    if (const auto named = PictureCodec(d.coding)) {
        codec = *named;
    } else if (d.type == SetType::Mpeg2VideoDescriptor) {
        codec = {u"MPEG-2", kCodecMpeg2};
    } else if (d.coding == Ul{} && (d.type == SetType::CdciDescriptor || d.type == SetType::RgbaDescriptor)) {
        codec = {u"Uncompressed", kCodecNone};
    }
    record.SetCodecName(codec.name);
    record.format.codecId = codec.codecId;

    // The sampled picture: the coded one (stored) may be padded to whole
    // macroblocks (1088 lines for 1080), the displayed one leaves out the
    // lines of the vertical interval that D-10 keeps.
    VideoFormat v{};
    // Width and height fall back separately, so each may come from a different pair of items.
    v.width = d.sampledWidth != 0 ? d.sampledWidth : d.storedWidth != 0 ? d.storedWidth : d.displayWidth;
    v.height = d.sampledHeight != 0 ? d.sampledHeight : d.storedHeight != 0 ? d.storedHeight : d.displayHeight;
    // Here the height is that of one field, so 540 becomes 1080. A height too large to double is
    // set to the maximum instead of wrapping.
    if (d.frameLayout == kSeparateFields || d.frameLayout == kSegmentedFrame) v.height = v.height > UINT32_MAX / 2 ? UINT32_MAX : v.height * 2;
    v.bitRate = d.bitRate;
    if (d.aspectRatio.Valid()) {
        v.aspectX = static_cast<uint32_t>(d.aspectRatio.num);
        v.aspectY = static_cast<uint32_t>(d.aspectRatio.den);
    }
    // The descriptor's own rate comes first, then the edit rate of the matched track. With
    // neither, the frame rate is 0.
    const Rational rate = d.sampleRate.Valid() ? d.sampleRate : track != nullptr ? track->track->editRate : Rational{};
    v.frameRate = rate.Value();
    record.SetVideo(v);
    return record;
}

StreamRecord SoundRecord(const MetadataSet& d) {
    StreamRecord record(StreamAudio);
    CodecName codec{u"PCM", kCodecPcm};
    uint16_t tag = kWavePcm;
    // Three cases set the name and the format tag: AES3 sound, stated by its type or implied by a
    // D-10 container, is named apart but keeps the PCM tag; a wave descriptor keeps the PCM
    // defaults whatever its coding label; the others go by that label, with tag 0 when no format
    // tag fits.
    if (d.type == SetType::Aes3Descriptor || (d.type == SetType::GenericSoundDescriptor && d.coding == Ul{} &&
                                              IsD10Container(d.essenceContainer))) {
        codec = {u"AES3", kCodecPcm};
    } else if (d.type != SetType::WaveDescriptor) {
        const auto named = SoundCodec(d.coding);
        codec = named ? *named : CodecName{u"Unknown", kCodecNone};
        tag = codec.codecId == kCodecPcm ? kWavePcm
              : codec.codecId == kCodecAc3 ? kWaveAc3
              : codec.codecId == kCodecAlaw21 ? kWaveAlaw
              : codec.codecId == kCodecMpeg ? kWaveMpeg
                                            : 0;
    }
    record.SetCodecName(codec.name);
    record.format.codecId = codec.codecId;

    AudioFormat a{};
    a.formatTag = tag;
    a.channels = static_cast<uint16_t>(std::min<uint32_t>(d.channels, UINT16_MAX));
    // The sample rate of the descriptor may count edit units of the container instead of audio
    // samples, so it is the second choice.
    a.samplesPerSec = RoundedRate(d.audioSamplingRate.Valid() ? d.audioSamplingRate : d.sampleRate);
    a.bitsPerSample = static_cast<uint16_t>(std::min<uint32_t>(d.quantizationBits, UINT16_MAX));
    // Bits are rounded up to whole bytes per sample: 2 channels of 20 or 24 bits both take 2 * 3 =
    // 6 bytes.
    const uint32_t frameBytes = a.channels * ((a.bitsPerSample + 7u) / 8u);
    a.blockAlign = d.blockAlign != 0 ? d.blockAlign : static_cast<uint16_t>(std::min<uint32_t>(frameBytes, UINT16_MAX));
    if (tag == kWavePcm) {
        // The product is formed in 64 bits because it can pass 32: 48,000 samples of 6 bytes give
        // 288,000 bytes per second.
        const uint64_t perSecond = d.avgBytesPerSecond != 0 ? d.avgBytesPerSecond : uint64_t{a.samplesPerSec} * a.blockAlign;
        // The cap of UINT32_MAX / 8 keeps the bit rate below, 8 times this value, within 32 bits.
        a.avgBytesPerSec = static_cast<uint32_t>(std::min<uint64_t>(perSecond, UINT32_MAX / 8));
    }
    record.SetAudio(a);
    record.FormatAudio().bitRate = a.avgBytesPerSec * 8;
    return record;
}

// The chroma sampling of a CDCI descriptor's subsampling factors.
std::u16string ChromaOf(const MetadataSet& d) {
    if (d.type == SetType::RgbaDescriptor) return {};
    const uint32_t h = d.horizontalSubsampling;
    const uint32_t v = d.verticalSubsampling;
    // The factors say how many luma samples share a chroma sample across and down. Pairs not
    // listed, such as the 0 and 0 of a set without these items, give an empty text.
    if (h == 1 && v == 1) return u"4:4:4";
    if (h == 2 && v == 1) return u"4:2:2";
    if (h == 2 && v == 2) return u"4:2:0";
    if (h == 4 && v == 1) return u"4:1:1";
    return {};
}

// Streams, depths and chromas must grow together, since Publish reads them by one index; sound
// adds a 0 and an empty text to keep step. Whatever is not a picture is treated as sound, so
// callers filter out other descriptors first.
void AddRecord(const MetadataSet& d, const Track* track, Description& out) {
    const bool picture = IsPictureDescriptor(d.type);
    out.streams.push_back(picture ? PictureRecord(d, track) : SoundRecord(d));
    out.bitDepths.push_back(picture ? d.componentDepth : 0);
    out.chromas.push_back(picture ? ChromaOf(d) : std::u16string());
}

// Matches the descriptors of one source package to its tracks.
void AddPackageStreams(const MxfMetadata& m, const MetadataSet& package, Description& out) {
    const std::vector<const MetadataSet*> descriptors = DescriptorsOf(m, package);
    std::vector<bool> used(descriptors.size(), false);
    const std::vector<Track> tracks = TracksOf(m, package);
    auto kindOf = [](const MetadataSet& d) {
        return IsPictureDescriptor(d.type) ? TrackKind::Picture : IsSoundDescriptor(d.type) ? TrackKind::Sound : TrackKind::Other;
    };
    auto add = [&](size_t i, const Track* track) {
        used[i] = true;
        AddRecord(*descriptors[i], track, out);
    };
    // Each track first looks for an unused descriptor of its kind that links to its ID, then for
    // one that links to no track. With sound tracks 2 and 3 and descriptors linked to 3 and 0,
    // track 2 takes the unlinked one and track 3 its own. A descriptor linked to a different track
    // is not taken.
    for (const Track& track : tracks) {
        // The size of the list stands for "no match yet" and keeps both searches running.
        size_t match = descriptors.size();
        for (size_t i = 0; i < descriptors.size() && match == descriptors.size(); ++i) {
            if (!used[i] && kindOf(*descriptors[i]) == track.kind && descriptors[i]->linkedTrackId == track.track->trackId) match = i;
        }
        for (size_t i = 0; i < descriptors.size() && match == descriptors.size(); ++i) {
            if (!used[i] && kindOf(*descriptors[i]) == track.kind && descriptors[i]->linkedTrackId == 0) match = i;
        }
        if (match < descriptors.size()) add(match, &track);
    }
    // Descriptors of essence without a track of their own.
    for (size_t i = 0; i < descriptors.size(); ++i) {
        // With no track, a picture's frame rate can come from the descriptor's sample rate alone.
        if (!used[i] && kindOf(*descriptors[i]) != TrackKind::Other) add(i, nullptr);
    }
}

}  // namespace

std::optional<uint64_t> EditUnitsToMs(int64_t length, const Rational& rate) {
    // Rejecting negative lengths keeps kUnknownLength from becoming a time. A length of 0 is valid
    // and gives 0 ms, which callers take as a known duration.
    if (length < 0 || !rate.Valid()) return std::nullopt;
    // 300 units at 30000/1001 are 300 * 1000 * 1001 / 30000 = 10,010 ms.
    const double ms = static_cast<double>(length) * 1000.0 * rate.den / rate.num;
    // The bound lies just below 2^64, beyond which the cast would be undefined.
    if (!(ms < 1.8e19)) return std::nullopt;
    // Whole milliseconds, with a margin for the rounding of the division.
    return static_cast<uint64_t>(ms + 1e-6);
}

Description Describe(const MxfMetadata& m) {
    Description out;
    for (const MetadataSet& set : m.Sets()) {
        // Source packages without a descriptor that can be found add no streams.
        if (set.type == SetType::SourcePackage && m.Find(set.descriptor) != nullptr) AddPackageStreams(m, set, out);
    }
    if (out.streams.empty()) {
        // No package links its essence: every picture and sound descriptor.
        for (const MetadataSet& d : m.Sets()) {
            if (IsPictureDescriptor(d.type) || IsSoundDescriptor(d.type)) AddRecord(d, nullptr, out);
        }
    }
    for (const MetadataSet& set : m.Sets()) {
        if (set.type != SetType::Identification) continue;
        // The last identification is the latest writer's.
        std::u16string encoder;
        // The parts that are present are joined with single spaces, so a missing one leaves no
        // gap. An identification with none of them does not erase an earlier name.
        for (const std::u16string* part : {&set.companyName, &set.productName, &set.versionString}) {
            if (part->empty()) continue;
            if (!encoder.empty()) encoder += u' ';
            encoder += *part;
        }
        if (!encoder.empty()) out.encoder = std::move(encoder);
    }
    for (const MetadataSet& set : m.Sets()) {
        if (set.type != SetType::MaterialPackage) continue;
        // The first material package with a name gives the title.
        if (out.title.empty()) out.title = set.name;
        for (const Track& track : TracksOf(m, set)) {
            const auto ms = EditUnitsToMs(track.length, track.track->editRate);
            // The longest track wins, compared in milliseconds because edit rates differ: 250
            // units at 25/1 are 10,000 ms, but 480,480 at 48000/1 are 10,010 ms, which is kept.
            if (ms && (!out.durationMs || *ms > *out.durationMs)) out.durationMs = ms;
        }
    }
    if (!out.durationMs) {
        // Descriptors of the essence: their container durations.
        for (const MetadataSet& d : m.Sets()) {
            if (!IsPictureDescriptor(d.type) && !IsSoundDescriptor(d.type)) continue;
            // A container duration that is not given is -1 and yields no value, so it cannot
            // displace one found in another descriptor.
            const auto ms = EditUnitsToMs(d.containerDuration, d.sampleRate);
            if (ms && (!out.durationMs || *ms > *out.durationMs)) out.durationMs = ms;
        }
    }
    return out;
}

}  // namespace zan::mxf

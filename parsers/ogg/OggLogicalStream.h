// One logical stream of an Ogg file (one serial number): libogg's packet
// reassembly, libvorbis's header state, what the identification packet
// said, and how its granule positions turn into times.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <optional>

#include "parsers/ogg/OggHeaders.h"

namespace zan::ogg {

enum class LogicalKind : uint8_t {
    Unknown,  // no identification packet decoded yet
    Vorbis,
    Ogm,  // OGM or DirectShow stream header
    Opus,
    Flac,
    Speex,
    Theora,
};

enum class MajorType : uint8_t { None, Audio, Video };

class OggLogicalStream {
public:
    explicit OggLogicalStream(int32_t serial);
    ~OggLogicalStream();
    OggLogicalStream(const OggLogicalStream&) = delete;
    OggLogicalStream& operator=(const OggLogicalStream&) = delete;

    // False when libogg could not set up its state.
    bool Ready() const { return ready_; }
    ogg_stream_state* State() { return &state_; }
    vorbis_info* Info() { return &info_; }
    vorbis_comment* Comment() { return &comment_; }

    // The time in 100 ns at which the page with this granule position ends;
    // nothing for -1 (no packet ends on the page), other negative positions
    // and streams whose divisor is 0 or negative.
    std::optional<uint64_t> TimeOf(int64_t granule) const;

    LogicalKind kind = LogicalKind::Unknown;
    MajorType major = MajorType::None;
    // No further header packets are expected.
    bool done = false;
    // The next packet is the comment header of an Opus, FLAC, Speex or
    // Theora stream, the last header packet read from it but in FLAC.
    bool commentNext = false;
    // FLAC: metadata blocks, one a packet, follow the comment block up to
    // the one marked last; a PICTURE block among them is the cover.
    bool flacMetadataNext = false;
    uint32_t flacMetadataPackets = 0;
    // The index of the stream's record; -1 while it has none.
    int32_t recordIndex = -1;

    // What the identification packet held, by kind.
    OgmHeader ogm;
    OpusHead opus;
    FlacInfo flac;
    SpeexHeader speex;
    TheoraInfo theora;

private:
    ogg_stream_state state_{};
    vorbis_info info_{};
    vorbis_comment comment_{};
    bool ready_ = false;
};

}  // namespace zan::ogg

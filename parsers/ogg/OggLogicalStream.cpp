#include "parsers/ogg/OggLogicalStream.h"

#include "parsers/ogg/OggTime.h"

namespace zan::ogg {
namespace {

constexpr uint64_t kUnitsPerSecond = 10000000;  // 100 ns
// Opus granule positions count samples at 48 kHz whatever the input rate.
constexpr uint64_t kOpusRate = 48000;

std::optional<uint64_t> SamplesToTime(uint64_t samples, int64_t rate) {
    if (rate <= 0) return std::nullopt;
    return MulDivRound(samples, kUnitsPerSecond, static_cast<uint64_t>(rate));
}

}  // namespace

OggLogicalStream::OggLogicalStream(int32_t serial) {
    ready_ = ogg_stream_init(&state_, serial) == 0;
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
}

OggLogicalStream::~OggLogicalStream() {
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
    if (ready_) ogg_stream_clear(&state_);
}

std::optional<uint64_t> OggLogicalStream::TimeOf(int64_t granule) const {
    if (granule < 0) return std::nullopt;
    const uint64_t g = static_cast<uint64_t>(granule);
    switch (kind) {
        case LogicalKind::Vorbis:
            return SamplesToTime(g, info_.rate);
        case LogicalKind::Ogm:
            // Time unit (100 ns) per samples-per-unit granules.
            if (ogm.timeUnit <= 0 || ogm.samplesPerUnit <= 0) return std::nullopt;
            return MulDivRound(g, static_cast<uint64_t>(ogm.timeUnit), static_cast<uint64_t>(ogm.samplesPerUnit));
        case LogicalKind::Opus:
            // The first pre-skip samples are decoder delay, not played.
            return SamplesToTime(g > opus.preSkip ? g - opus.preSkip : 0, kOpusRate);
        case LogicalKind::Flac:
            return SamplesToTime(g, flac.rate);
        case LogicalKind::Speex:
            return SamplesToTime(g, speex.rate);
        case LogicalKind::Theora: {
            // The position of the last key frame shifted left, plus the
            // frames since it.
            if (theora.frameRateNumerator == 0 || theora.granuleShift > 62) return std::nullopt;
            const uint64_t frames = (g >> theora.granuleShift) + (g & ((uint64_t{1} << theora.granuleShift) - 1)) +
                                    (theora.countsFromZero ? 1 : 0);
            return MulDivRound(frames, kUnitsPerSecond * theora.frameRateDenominator, theora.frameRateNumerator);
        }
        case LogicalKind::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace zan::ogg

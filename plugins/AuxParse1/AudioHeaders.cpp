/*
 * Turns the opening bytes of an audio stream into one AudioProperties record, and that record into
 * an 18-byte wave format block. The readers for compressed formats slide over the bytes one
 * position at a time until a header passes their tests, so leading garbage or a chance sync
 * pattern costs only a further step. The two LPCM readers look at fixed positions and do not
 * search. A reader writes to the record only once it has accepted a header, so a failed attempt
 * leaves it untouched and another reader can be tried on it. Fields a format does not supply keep
 * the caller's values.
 */
#include "AudioHeaders.h"

#include <cstring>
#include <optional>

#include "formats/AacConfig.h"
#include "formats/Ac3Header.h"
#include "formats/AdtsHeader.h"
#include "formats/DtsHeader.h"
#include "formats/MpegAudioHeader.h"
#include "io/BitReader.h"
#include "io/Readers.h"

namespace zan::mxpar {

// Lays out a WAVEFORMATEX in little-endian order, with the closing extra-size field zero; out must
// have room for 18 bytes. PCM samples are rounded up to whole bytes: 20-bit stereo at 48000 Hz
// takes 3 bytes a sample, a block of 6 and 288000 bytes per second. Other formats use a block of 1
// and an eighth of the bit rate.
void AudioProperties::WriteWaveFormat(uint8_t* out) const {
    const uint32_t block = formatTag == kWaveTagPcm ? channels * ((bitsPerSample + 7) / 8) : 1;
    const uint32_t bytesPerSecond = formatTag == kWaveTagPcm ? block * sampleRate : bitRate / 8;
    const uint8_t bytes[18] = {
        static_cast<uint8_t>(formatTag),      static_cast<uint8_t>(formatTag >> 8),
        static_cast<uint8_t>(channels),       static_cast<uint8_t>(channels >> 8),
        static_cast<uint8_t>(sampleRate),     static_cast<uint8_t>(sampleRate >> 8),
        static_cast<uint8_t>(sampleRate >> 16), static_cast<uint8_t>(sampleRate >> 24),
        static_cast<uint8_t>(bytesPerSecond), static_cast<uint8_t>(bytesPerSecond >> 8),
        static_cast<uint8_t>(bytesPerSecond >> 16), static_cast<uint8_t>(bytesPerSecond >> 24),
        static_cast<uint8_t>(block),          static_cast<uint8_t>(block >> 8),
        static_cast<uint8_t>(bitsPerSample),  static_cast<uint8_t>(bitsPerSample >> 8),
        0,                                    0};
    std::memcpy(out, bytes, sizeof bytes);
}

bool ReadMpegAudio(std::span<const uint8_t> es, AudioProperties* out) {
    size_t at = 0;
    while ((at = FindMpegAudioFrame(es, at)) != kNoFrame) {
        const MpegAudioHeader h(LoadBE32(es.data() + at));
        const uint32_t length = h.FrameLength();
        const size_t next = at + length;
        // A following header must be of the same layer. With a frame of 417 bytes at 0, the next
        // header is looked for at 417; if fewer than 421 bytes are at hand it cannot be read, and
        // the frame is accepted on its own. A length of zero is refused, as it would lead back to
        // the same header.
        const bool confirmed = length != 0 && (next + 4 > es.size() ||
                                               (IsMpegAudioCandidate(es.data() + next) &&
                                                MpegAudioHeader(LoadBE32(es.data() + next)).LayerBits() == h.LayerBits()));
        if (confirmed) {
            out->channels = h.Channels();
            out->sampleRate = h.SampleRate();
            out->bitRate = h.BitRateKbps() * 1000;
            out->bitsPerSample = 16;
            out->frameSamples = h.SamplesPerFrame();
            out->mpegHeader = h.Value();
            out->formatTag = h.LayerBits() == MpegAudioHeader::Layer3 ? kWaveTagMpegLayer3 : kWaveTagMpeg;
            // Versions other than MPEG-1 share the MPEG-2 subtype, whatever the layer.
            out->subtype = h.VersionBits() == MpegAudioHeader::Mpeg1 ? subtype::kMpeg1AudioPayload
                                                                      : subtype::kMpeg2Audio;
            return true;
        }
        // Without this step the search would find the same rejected header again and never end.
        ++at;
    }
    return false;
}

namespace {

// Channel locations of the independent substream at at and of the
// dependent substreams that follow it (at most eight).
uint16_t ProgramLocations(std::span<const uint8_t> es, size_t at, const Ac3Header& first) {
    uint16_t locations = first.locations;
    size_t next = at + first.frameBytes;
    for (int i = 0; i < 8 && next + Ac3Header::kHeaderBytes <= es.size(); ++i) {
        const auto h = ParseAc3Header(es.data() + next, es.size() - next);
        // Stream type 1 marks a dependent substream; anything else begins another program or the
        // next frame. A frame of zero bytes would keep next where it is.
        if (!h || !h->enhanced || h->streamType != 1 || h->frameBytes == 0) break;
        // The locations are merged as bits, so a speaker carried by both the independent and a
        // dependent substream counts once.
        locations |= h->locations;
        next += h->frameBytes;
    }
    return locations;
}

}  // namespace

bool ReadAc3(std::span<const uint8_t> es, AudioProperties* out) {
    for (size_t at = 0; at + Ac3Header::kHeaderBytes <= es.size(); ++at) {
        if (es[at] != 0x0B || es[at + 1] != 0x77) continue;
        const auto h = ParseAc3Header(es.data() + at, es.size() - at);
        if (!h) continue;
        out->sampleRate = h->sampleRate;
        out->bitRate = h->bitRate;
        out->frameSamples = h->samples;
        if (h->enhanced) {
            // Channels are counted over the whole program, while the sample rate, bit rate and
            // frame length come from the first header alone.
            out->channels = Ac3LocationChannels(ProgramLocations(es, at, *h));
            out->subtype = subtype::kEac3;
        } else {
            out->channels = h->channels;
            out->subtype = subtype::kAc3;
        }
        out->formatTag = kWaveTagAc3;
        out->bitsPerSample = 16;
        return true;
    }
    return false;
}

bool ReadAdts(std::span<const uint8_t> es, AudioProperties* out) {
    for (size_t at = 0; at + AdtsHeader::kSize <= es.size(); ++at) {
        // The mask tests the sync bits and the two layer bits, which must be zero. It leaves the
        // MPEG version and the CRC flag open, so F0, F1, F8 and F9 all pass as second byte.
        if (es[at] != 0xFF || (es[at + 1] & 0xF6) != 0xF0) continue;
        const AdtsHeader first = AdtsHeader::Parse(es.data() + at);
        if (!first.sync || first.SampleRate() == 0 || first.frameLength < AdtsHeader::kSize) continue;
        // The bit rate is the average over the frames at hand.
        uint64_t bytes = 0, blocks = 0;
        size_t frame = at;
        while (frame + AdtsHeader::kSize <= es.size()) {
            const AdtsHeader h = AdtsHeader::Parse(es.data() + frame);
            // Only frames that lie wholly within the bytes are counted. The minimum length also
            // makes sure that each turn moves forward.
            if (!h.sync || h.frameLength < AdtsHeader::kSize || frame + h.frameLength > es.size()) break;
            bytes += h.frameLength;
            blocks += h.rawBlocks;
            frame += h.frameLength;
        }
        if (frame == at && at + first.frameLength < es.size()) continue;  // not followed by a frame
        out->channels = AacChannelCount(first.channelConfig);
        out->sampleRate = first.SampleRate();
        // Each raw block holds 1024 samples. Ten one-block frames of 400 bytes at 48000 Hz give
        // 4000 * 8 * 48000 / 10240 = 150000 bit/s. The sums are 64-bit because the product soon
        // outgrows 32 bits. When the first frame runs past the end, nothing was counted and the
        // rate is 0.
        out->bitRate = blocks == 0 ? 0 : static_cast<uint32_t>(bytes * 8 * out->sampleRate / (blocks * 1024));
        out->frameSamples = 1024 * first.rawBlocks;
        out->bitsPerSample = 16;
        out->formatTag = kWaveTagAac;
        out->subtype = subtype::kAdtsAac;
        return true;
    }
    return false;
}

namespace {

// Reads a number stored behind its own size: two bits give the byte count less one, so 01 means
// that 16 bits follow. ReadLatm calls it only to move past such fields.
uint32_t LatmValue(BitReader* br) {
    const uint32_t bytes = ReadBits(2, br) + 1;
    return ReadBits(static_cast<int32_t>(bytes * 8), br);
}

}  // namespace

bool ReadLatm(std::span<const uint8_t> es, AudioProperties* out) {
    for (size_t at = 0; at + 8 <= es.size(); ++at) {
        // The 11-bit sync fills the first byte and the top three bits of the second. The other 13
        // bits of the three-byte header are the frame length, so the multiplexed data starts at
        // offset 3.
        if (es[at] != 0x56 || (es[at + 1] & 0xE0) != 0xE0) continue;
        BitReader br(es.data() + at + 3, static_cast<int32_t>(es.size() - at - 3));
        if (ReadFlag(&br)) continue;  // useSameStreamMux: the config is in an earlier frame
        const uint32_t version = ReadFlag(&br);
        // This flag is present only when version is 1. The fields have to be read in this order,
        // since each read moves the reader on to the next.
        const uint32_t versionA = version ? ReadFlag(&br) : 0;
        if (versionA) continue;
        if (version) LatmValue(&br);  // taraBufferFullness
        ReadBits(1 + 6, &br);         // allStreamsSameTimeFraming, numSubFrames
        // Both counts are stored less one, so zero stands for a single program and a single layer.
        if (ReadBits(4, &br) != 0 || ReadBits(3, &br) != 0) continue;  // one program, one layer
        if (version) LatmValue(&br);  // AudioSpecificConfig length
        // The configuration is read as far as its core: what follows it is
        // the rest of the StreamMuxConfig.
        AacConfig config;
        if (!ReadAudioSpecificConfig(&br, 0, &config)) continue;
        out->sampleRate = config.samplesPerSec;
        out->channels = config.channels;
        // The configuration gives no bit rate, and none is measured here; 0 stands for unknown.
        out->bitRate = 0;
        out->frameSamples = 1024;
        out->bitsPerSample = 16;
        out->formatTag = kWaveTagAac;
        out->subtype = subtype::kLatmAac;
        return true;
    }
    return false;
}

// The first core frame header the shared reader accepts, in any of its
// four stored forms.
bool ReadDts(std::span<const uint8_t> es, AudioProperties* out) {
    // The parser receives no length, so this bound is what keeps its reads within the span. It is
    // tried at every offset because the stored forms start with different sync bytes.
    for (size_t at = 0; at + DtsHeader::kStoredBytes <= es.size(); ++at) {
        const std::optional<DtsHeader> h = ParseDtsHeader(es.data() + at);
        if (!h) continue;
        out->channels = h->channels;
        out->sampleRate = h->sampleRate;
        out->bitRate = h->nominalBitRate;
        out->frameSamples = h->samples;
        out->bitsPerSample = 16;
        out->formatTag = kWaveTagDts;
        out->subtype = subtype::kDts;
        return true;
    }
    return false;
}

// Bits 7-6 select the sample size, bits 5-4 the rate, and bits 2-0 hold the channels less one.
// 0x91 means 24 bits, 96000 Hz and 2 channels, so 4608000 bit/s. Size code 3 is refused.
bool ReadDvdLpcm(uint8_t infoByte, AudioProperties* out) {
    static constexpr uint32_t kBits[4] = {16, 20, 24, 0};
    static constexpr uint32_t kRates[4] = {48000, 96000, 44100, 32000};
    const uint32_t bits = kBits[infoByte >> 6];
    if (bits == 0) return false;
    out->bitsPerSample = bits;
    out->sampleRate = kRates[(infoByte >> 4) & 3];
    out->channels = (infoByte & 7) + 1;
    out->bitRate = out->sampleRate * out->channels * bits;
    out->formatTag = kWaveTagPcm;
    out->subtype = subtype::kDvdLpcm;
    return true;
}

// The third byte holds the channel layout in its upper half and the rate in its lower; the top two
// bits of the fourth give the sample size. 0x31 followed by 0x40 means 2 channels at 48000 Hz with
// 16 bits, so 1536000 bit/s. The first two bytes are not examined.
bool ReadBdLpcm(std::span<const uint8_t> es, AudioProperties* out) {
    static constexpr uint32_t kChannels[16] = {0, 1, 0, 2, 3, 3, 4, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    if (es.size() < 4) return false;
    const uint32_t channels = kChannels[es[2] >> 4];
    uint32_t rate = 0;
    switch (es[2] & 15) {
    case 1: rate = 48000; break;
    case 4: rate = 96000; break;
    case 5: rate = 192000; break;
    default: return false;
    }
    static constexpr uint32_t kBits[4] = {0, 16, 20, 24};
    const uint32_t bits = kBits[es[3] >> 6];
    // Zero entries in the tables mark codes that are not accepted, which are caught here before
    // out is written.
    if (channels == 0 || bits == 0) return false;
    out->channels = channels;
    out->sampleRate = rate;
    out->bitsPerSample = bits;
    out->bitRate = rate * channels * bits;
    out->formatTag = kWaveTagPcm;
    out->subtype = subtype::kBdLpcm;
    return true;
}

}  // namespace zan::mxpar

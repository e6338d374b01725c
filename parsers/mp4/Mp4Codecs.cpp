#include "parsers/mp4/Mp4Codecs.h"

#include "formats/Ac3Header.h"
#include "formats/FlacStreamInfo.h"
#include "io/CodecIds.h"
#include "io/Readers.h"

namespace zan {
namespace {

constexpr Mp4Codec kCodecs[] = {
    {FourCC("ac-3"), u"AC3", kCodecAc3},
    {FourCC("ec-3"), u"E-AC-3", kCodecNone},
    {FourCC("alac"), u"ALAC", kCodecNone},
    {FourCC("fLaC"), u"FLAC", kCodecFreeLossless},
    {FourCC("Opus"), u"Opus", kCodecNone},
    {FourCC("hvc1"), u"HEVC", kCodecNone},
    {FourCC("hev1"), u"HEVC", kCodecNone},
    {FourCC("vp09"), u"VP9", kCodecNone},
    {FourCC("av01"), u"AV1", kCodecNone},
};

// Sample rates of the 2-bit fscod field; 3 is reserved.
constexpr uint32_t kAc3Rates[4] = {48000, 44100, 32000, 0};

// Bit rates in kbit/s of the frmsizecod / 2 of AC-3 (0 to 18).
constexpr uint32_t kAc3BitRates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                       192, 224, 256, 320, 384, 448, 512, 576, 640};

bool Fill(uint32_t fscod, uint32_t acmod, uint32_t lfeon, Ac3Config* out) {
    if (kAc3Rates[fscod] == 0) return false;
    out->samplesPerSec = kAc3Rates[fscod];
    out->channels = Ac3LocationChannels(Ac3Locations(acmod, lfeon));
    return true;
}

}  // namespace

const Mp4Codec* FindMp4Codec(uint32_t type) {
    for (const Mp4Codec& c : kCodecs) {
        if (c.type == type) return &c;
    }
    return nullptr;
}

// "dac3": fscod (2 bits), bsid (5), bsmod (3), acmod (3), lfeon (1),
// bit_rate_code (5), reserved (5).
bool ReadDac3(const uint8_t* p, size_t size, Ac3Config* out) {
    if (size < 3) return false;
    const uint32_t v = LoadBE24(p);
    const uint32_t rateCode = (v >> 5) & 31;
    if (rateCode < 19) out->bitRate = kAc3BitRates[rateCode] * 1000;
    return Fill(v >> 22, (v >> 11) & 7, (v >> 10) & 1, out);
}

// "dec3": data rate (13 bits), independent substreams - 1 (3), then per
// substream fscod (2), bsid (5), reserved (1), asvc (1), bsmod (3), acmod
// (3), lfeon (1), reserved (3), dependent substreams (4) and, when there
// are any, chan_loc (9): the locations they add (a 7.1 program is 5.1 with
// the back pair in a dependent substream).
bool ReadDec3(const uint8_t* p, size_t size, Ac3Config* out) {
    if (size < 5) return false;
    out->bitRate = (LoadBE16(p) >> 3) * 1000u;
    const uint32_t v = LoadBE24(p + 2);
    if (!Fill(v >> 22, (v >> 9) & 7, (v >> 8) & 1, out)) return false;
    if (size >= 6 && ((v >> 1) & 15) != 0) {
        const uint32_t chanLoc = ((v & 1) << 8) | p[5];
        const uint16_t locations = Ac3Locations((v >> 9) & 7, (v >> 8) & 1) | Eac3ChanLocLocations(chanLoc);
        out->channels = Ac3LocationChannels(locations);
    }
    return true;
}

// Version and flags (4), then the first metadata block: its header (4,
// type 0 STREAMINFO) and the 34-byte STREAMINFO.
bool ReadDfla(const uint8_t* p, size_t size, SoundConfig* out) {
    constexpr size_t kStreamInfoAt = 4 + 4;
    if (size < kStreamInfoAt + FlacStreamInfo::kSize || (p[4] & 0x7F) != 0) return false;
    const auto info = ParseFlacStreamInfo(p + kStreamInfoAt);
    if (!info) return false;
    out->samplesPerSec = info->sampleRate;
    out->channels = info->channels;
    out->bitsPerSample = info->bitsPerSample;
    return true;
}

// ALACSpecificConfig: frame length (4), compatible version (1), bit depth
// (1), pb, mb, kb (1 each), channels (1), maximum run (2), maximum frame
// bytes (4), average bit rate (4), sample rate (4).
bool ReadAlacConfig(const uint8_t* p, size_t size, SoundConfig* out) {
    constexpr size_t kConfig = 4;
    if (size < kConfig + 24) return false;
    const uint8_t depth = p[kConfig + 5];
    const uint8_t channels = p[kConfig + 9];
    const uint32_t rate = LoadBE32(p + kConfig + 20);
    if (rate == 0 || channels == 0 || depth == 0) return false;
    out->samplesPerSec = rate;
    out->channels = channels;
    out->bitsPerSample = depth;
    out->bitRate = LoadBE32(p + kConfig + 16);
    return true;
}

// Version (1), output channel count (1), pre-skip (2), input sample rate
// (4: the source's rate, not the decoder's), output gain (2), channel
// mapping family (1), ...
bool ReadDops(const uint8_t* p, size_t size, SoundConfig* out) {
    if (size < 11 || p[1] == 0) return false;
    out->samplesPerSec = kOpusDecodingRate;
    out->channels = p[1];
    return true;
}

uint32_t ReadBtrtBitRate(const uint8_t* p, size_t size) {
    if (size < 12) return 0;
    const uint32_t average = LoadBE32(p + 8);
    return average != 0 ? average : LoadBE32(p + 4);
}

bool IsPcmEntry(uint32_t type) {
    switch (type) {
        case FourCC("raw "):
        case FourCC("twos"):
        case FourCC("sowt"):
        case FourCC("NONE"):
        case FourCC("lpcm"):
        case FourCC("in24"):
        case FourCC("in32"):
        case FourCC("fl32"):
        case FourCC("fl64"):
        case FourCC("ipcm"):
        case FourCC("fpcm"):
        case FourCC("ulaw"):
        case FourCC("alaw"):
            return true;
        default:
            return false;
    }
}

}  // namespace zan

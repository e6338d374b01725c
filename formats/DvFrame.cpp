/*
 * Recognises the start of a DV frame and reads its system, video type, aspect and sound format
 * from fixed places in the first one or two DIF sequences. ReadFrame relies on IsDifSequenceStart
 * to guarantee the header bytes it indexes, looks up packs by ID in the VAUX and audio blocks, and
 * has ProfileOf turn the codes into picture size and rate. The pack finders return pointers into
 * the caller's bytes, or null.
 */
#include "formats/DvFrame.h"

namespace zan::dv {
namespace {

constexpr uint8_t kHeader = 0, kSubcode = 1, kVaux = 2, kAudio = 3, kVideo = 4;
constexpr size_t kPacksPerVauxBlock = 15;
constexpr size_t kPackSize = 5;
constexpr size_t kAudioBlocks = 9;

uint8_t SectionType(const uint8_t* block) { return block[0] >> 5; }

// A block of that section type in DIF sequence 0 of channel 0 (the ID's
// FSC bit and reserved bits aside).
bool BlockIs(std::span<const uint8_t> bytes, size_t index, uint8_t type) {
    const size_t at = index * kBlockSize;
    if (at + 3 > bytes.size()) return false;
    const uint8_t* b = bytes.data() + at;
    // The mask drops bit 3, the FSC bit, and keeps the sequence number: 0x07 and 0x0F pass, 0x17
    // (sequence 1) does not.
    return SectionType(b) == type && (b[1] & 0xF7) == 0x07;
}

const uint8_t* FindVauxPack(std::span<const uint8_t> sequence, uint8_t id) {
    for (size_t block = 3; block <= 5; ++block) {
        for (size_t p = 0; p < kPacksPerVauxBlock; ++p) {
            const size_t at = block * kBlockSize + 3 + p * kPackSize;
            // Testing the bounds for each slot lets a sequence that is cut short be searched as
            // far as it goes.
            if (at + kPackSize <= sequence.size() && sequence[at] == id) return sequence.data() + at;
        }
    }
    return nullptr;
}

// Audio block i of a sequence is DIF block 6 + 16 i.
const uint8_t* FindAudioPack(std::span<const uint8_t> sequence, uint8_t id) {
    for (size_t i = 0; i < kAudioBlocks; ++i) {
        const size_t at = (6 + 16 * i) * kBlockSize;
        // The size test has to come first, since SectionType reads the block's first byte.
        if (at + 3 + kPackSize > sequence.size() || SectionType(sequence.data() + at) != kAudio) continue;
        if (sequence[at + 3] == id) return sequence.data() + at + 3;
    }
    return nullptr;
}

}  // namespace

uint32_t AudioSource::Pairs() const {
    switch (stype) {
        case 0: return quantization == 1 && sampleRate == 32000 ? 2 : 1;
        case 2: return 2;
        case 3: return 4;
        default: return 0;
    }
}

AudioSource DecodeAudioSource(const uint8_t* pack) { return DecodeAudioSourceFields(pack + 1); }

// pc[0] is PC1, so PC3 and PC4 are pc[2] and pc[3]. A PC4 of 0x11 gives quantization 1 and SMP 2,
// 32000 Hz; with STYPE 0, Pairs() then returns 2.
AudioSource DecodeAudioSourceFields(const uint8_t* pc) {
    AudioSource a;
    a.stype = pc[2] & 0x1F;
    a.quantization = pc[3] & 0x07;
    switch ((pc[3] >> 3) & 0x07) {
        case 0: a.sampleRate = 48000; break;
        case 1: a.sampleRate = 44100; break;
        case 2: a.sampleRate = 32000; break;
        default: a.sampleRate = 0; break;
    }
    return a;
}

Profile ProfileOf(bool system625, uint8_t videoStype, uint8_t applicationId) {
    // 525/60 runs at 30000/1001 frames per second (720-line: 60000/1001).
    const uint32_t num = system625 ? 25 : 30000;
    const uint32_t den = system625 ? 1 : 1001;
    // One channel of DIF sequences: 12 * 150 * 80 = 144000 bytes, or 10 * 150 * 80 = 120000.
    const uint32_t sd = system625 ? 144000 : 120000;
    const uint32_t lines = system625 ? 576 : 480;
    switch (videoStype) {
        case 0x04: return {2 * sd, 720, lines, num, den, 50000000, u"4:2:2"};
        case 0x14: return {4 * sd, system625 ? 1440u : 1280u, 1080, num, den, 100000000, u"4:2:2"};
        // Twice the frame rate with half the frame size of the 1080-line type gives the same bytes
        // per second: 288000 * 50 = 576000 * 25.
        case 0x18: return {2 * sd, 960, 720, 2 * num, den, 100000000, u"4:2:2"};
        default:
            return {sd, 720, lines, num, den, 25000000, system625 && applicationId == 0 ? u"4:2:0" : u"4:1:1"};
    }
}

bool IsDifSequenceStart(std::span<const uint8_t> bytes) {
    // Block 7, the first video block, is the last one tested, so eight blocks must be present.
    if (bytes.size() < 8 * kBlockSize) return false;
    const uint8_t* h = bytes.data();
    // The mask on byte 3 ignores the DSF bit, so both systems pass.
    return BlockIs(bytes, 0, kHeader) && h[2] == 0 && (h[3] & 0x7F) == 0x3F && BlockIs(bytes, 1, kSubcode) &&
           BlockIs(bytes, 3, kVaux) && BlockIs(bytes, 6, kAudio) && BlockIs(bytes, 7, kVideo);
}

std::optional<FrameInfo> ReadFrame(std::span<const uint8_t> bytes) {
    if (!IsDifSequenceStart(bytes)) return std::nullopt;
    FrameInfo info;
    info.system625 = (bytes[3] & 0x80) != 0;
    info.applicationId = bytes[4] & 0x07;
    const std::span<const uint8_t> first = bytes.first(std::min(bytes.size(), kSequenceSize));
    const std::span<const uint8_t> second =
        bytes.size() > kSequenceSize ? bytes.subspan(kSequenceSize, std::min(bytes.size() - kSequenceSize, kSequenceSize))
                                     : std::span<const uint8_t>();
    // The pack pointer includes the ID byte, so index 3 is PC3. Without this pack videoStype stays
    // 0, which ProfileOf takes as 25 Mbit/s.
    if (const uint8_t* source = FindVauxPack(first, kVideoSourcePack)) info.videoStype = source[3] & 0x1F;
    if (const uint8_t* control = FindVauxPack(first, kVideoControlPack)) {
        const uint8_t disp = control[2] & 0x07;
        // DISP 7 (no information) with an application ID of 0 is what
        // 16:9 recordings of some cameras carry.
        info.wide = disp == 2 || (disp == 7 && info.applicationId == 0);
    }
    // The AAUX source pack sits in sequence 0 or 1 depending on the
    // channel; either holds it for the whole frame.
    const uint8_t* audio = FindAudioPack(first, kAudioSourcePack);
    if (audio == nullptr && !second.empty()) audio = FindAudioPack(second, kAudioSourcePack);
    if (audio != nullptr) {
        const AudioSource source = DecodeAudioSource(audio);
        // A reserved rate or STYPE leaves audio empty, so a value present here has a non-zero rate
        // and at least one pair.
        if (source.sampleRate != 0 && source.Pairs() != 0) info.audio = source;
    }
    info.profile = ProfileOf(info.system625, info.videoStype, info.applicationId);
    return info;
}

}  // namespace zan::dv

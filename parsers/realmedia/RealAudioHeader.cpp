#include "parsers/realmedia/RealAudioHeader.h"

#include <cctype>

#include "io/ByteCursor.h"
#include "io/Readers.h"

namespace zan::rm {
namespace {

struct CodecTag {
    uint32_t fourcc;  // upper case
    uint16_t tag;
};

// "LPCJ" is the code RealAudio 1.0 (14.4) streams carry in version 4
// headers; "14_4" is the name of the same codec in older tools.
constexpr CodecTag kCodecTags[] = {
    {FourCC("14_4"), 0x2002}, {FourCC("LPCJ"), 0x2002}, {FourCC("28_8"), 0x2003},
    {FourCC("COOK"), 0x2004}, {FourCC("DNET"), 0x2005}, {FourCC("RAAC"), 0x2006},
    {FourCC("RACP"), 0x2007}, {FourCC("ATRC"), 0x0270}, {FourCC("SIPR"), 0x0130},
};

uint32_t UpperFourcc(uint32_t fourcc) {
    uint32_t upper = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>(fourcc >> shift);
        upper = (upper << 8) | static_cast<uint8_t>(std::toupper(c));
    }
    return upper;
}

// Offset of the first ".ra" in block, or block.size() when there is none.
size_t FindSignature(std::span<const uint8_t> block) {
    for (size_t i = 0; i + 4 <= block.size(); ++i) {
        if (block[i] == '.' && block[i + 1] == 'r' && block[i + 2] == 'a') return i;
    }
    return block.size();
}

// Version 4 codec code: after the u8-counted interleaver id at 56 comes a
// u8 length that must be 4, then the code. Empty when the block ends first.
std::optional<uint32_t> Version4Fourcc(ByteCursor& c) {
    c.SeekTo(56);
    const uint8_t interleaverLength = c.U8();
    c.Skip(interleaverLength);
    const uint8_t fourccLength = c.U8();
    if (c.Failed()) return std::nullopt;
    if (fourccLength != 4) return 0u;
    const uint32_t fourcc = c.BE32();
    if (c.Failed()) return std::nullopt;
    return fourcc;
}

}  // namespace

uint16_t RealAudioFormatTag(uint32_t fourcc) {
    const uint32_t upper = UpperFourcc(fourcc);
    for (const CodecTag& entry : kCodecTags) {
        if (entry.fourcc == upper) return entry.tag;
    }
    return 0;
}

std::optional<RealAudioHeader> ReadRealAudioHeader(std::span<const uint8_t> block) {
    const size_t start = FindSignature(block);
    if (start >= block.size() || block.size() - start < 48) return std::nullopt;
    ByteCursor c(block.data() + start, block.size() - start);
    RealAudioHeader header;
    c.SeekTo(4);
    header.version = c.BE16();
    c.SeekTo(16);
    const uint16_t headerVersion = c.BE16();
    c.SeekTo(42);
    const uint16_t frameSize = c.BE16();
    AudioFormat& wave = header.wave;
    if (headerVersion == 4) {
        c.SeekTo(48);
        wave.samplesPerSec = c.BE16();
        c.SeekTo(52);
        wave.bitsPerSample = c.BE16();
        wave.channels = c.BE16();
        const auto fourcc = Version4Fourcc(c);
        if (!fourcc) return std::nullopt;
        header.fourcc = *fourcc;
    } else if (headerVersion == 5) {
        if (!c.SeekTo(54)) return std::nullopt;
        wave.samplesPerSec = c.BE16();
        c.SeekTo(58);
        wave.bitsPerSample = c.BE16();
        wave.channels = c.BE16();
        c.SeekTo(66);
        header.fourcc = c.BE32();
        if (c.Failed()) return std::nullopt;
    } else {
        return header;
    }
    wave.blockAlign = frameSize;
    wave.formatTag = RealAudioFormatTag(header.fourcc);
    return header;
}

}  // namespace zan::rm

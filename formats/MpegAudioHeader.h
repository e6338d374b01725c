// MPEG-1, MPEG-2 and MPEG-2.5 audio frame headers (Layers I, II and III):
// the field tables, frame length and the search for a header in a buffer.
//
// A header is 4 bytes read as one big-endian value h:
//   31-21 sync (all ones)   20-19 version   18-17 layer   16 protection
//   15-12 bit-rate index    11-10 sample-rate index       9 padding
//   8 private   7-6 channel mode   5-0 mode extension, copyright, original, emphasis
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zan {

class MpegAudioHeader {
public:
    // Version bits: 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1.
    enum : uint32_t { Mpeg25 = 0, MpegReserved = 1, Mpeg2 = 2, Mpeg1 = 3 };
    // Layer bits: 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I.
    enum : uint32_t { LayerReserved = 0, Layer3 = 1, Layer2 = 2, Layer1 = 3 };

    explicit constexpr MpegAudioHeader(uint32_t value) : h(value) {}

    uint32_t Value() const { return h; }
    uint32_t VersionBits() const { return (h >> 19) & 3; }
    uint32_t LayerBits() const { return (h >> 17) & 3; }
    uint32_t BitRateIndex() const { return (h >> 12) & 15; }
    uint32_t SampleRateIndex() const { return (h >> 10) & 3; }
    uint32_t Padding() const { return (h >> 9) & 1; }
    uint32_t ChannelMode() const { return (h >> 6) & 3; }
    bool SingleChannel() const { return ChannelMode() == 3; }

    // kbit/s; 0 for free format, index 15 and reserved version or layer.
    uint32_t BitRateKbps() const;
    // Hz; 0 for reserved entries.
    uint32_t SampleRate() const;
    uint32_t Channels() const { return SingleChannel() ? 1 : 2; }
    // Bytes in the frame, header included; 0 when the bit rate or sample
    // rate is not valid.
    uint32_t FrameLength() const;
    // Frame length = coefficient x bit rate / sample rate (padding aside); it
    // turns an average frame size back into a bit rate.
    uint32_t FrameSizeCoefficient() const;
    // PCM samples one frame decodes to (the coefficient times 8).
    uint32_t SamplesPerFrame() const { return FrameSizeCoefficient() * 8; }
    // Bytes of Layer III side information after the header (and CRC),
    // which is where an encoder puts a Xing header.
    uint32_t SideInfoSize() const;
    // Audio codec id of the version and layer; 0 for reserved bits.
    uint32_t CodecId() const;
    // "MPEG-1 layer 3" and so on: version name followed by layer name.
    std::u16string CodecName() const;

private:
    uint32_t h;
};

// True when the 4 bytes at p can start a frame: sync, a version other than
// the reserved one, a layer, a bit-rate index other than free format and
// 15, and a sample-rate index other than 3.
bool IsMpegAudioCandidate(const uint8_t* p);

// Offset of the first candidate header at or after `from` whose 4 bytes lie
// inside data; npos when there is none.
inline constexpr size_t kNoFrame = static_cast<size_t>(-1);
size_t FindMpegAudioFrame(std::span<const uint8_t> data, size_t from);

}  // namespace zan

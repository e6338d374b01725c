/*
 * Turns a Musepack stream header into the audio summary of a file. ReadStream picks the version by
 * signature and hands over to ReadSv7 or ReadSv8, which both fill the same Stream, so LoadFile
 * needs no version cases. The bit rate is an average, worked out from the bytes between the
 * leading and trailing tags and the sample count in the header.
 */
#include "parsers/musepack/MusepackParser.h"

#include "io/CodecIds.h"
#include "io/Readers.h"
#include "parsers/tags/TagReaders.h"

namespace zan {
namespace {

constexpr uint32_t kRates[4] = {44100, 48000, 37800, 32000};
constexpr uint32_t kSv7FrameSamples = 1152;

// A variable-length number of SV8: at most 9 bytes (63 bits) are taken.
std::optional<uint64_t> ReadVarLen(ByteView& in, uint32_t* bytes = nullptr) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < 9; ++i) {
        const uint8_t b = in.U8();
        if (in.RanOut()) return std::nullopt;
        // Seven bits a byte, highest first: 0x81 0x00 gives (1 << 7) | 0 = 128 and a byte count of
        // 2.
        v = (v << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) {
            if (bytes != nullptr) *bytes = i + 1;
            return v;
        }
    }
    return std::nullopt;
}

std::optional<MusepackParser::Stream> ReadSv7(ByteView& file) {
    const uint8_t version = file.U8();
    if ((version & 0x0F) != 7) return std::nullopt;
    MusepackParser::Stream s;
    s.version = 7;
    const uint32_t frames = file.LE32();
    const uint32_t flags = file.LE32();
    if (file.RanOut()) return std::nullopt;
    s.sampleRate = kRates[(flags >> 16) & 3];
    s.channels = 2;
    // Widened before multiplying: 4,000,000 frames make 4,608,000,000 samples, more than 32 bits
    // hold.
    s.samples = uint64_t{frames} * kSv7FrameSamples;
    return s;
}

std::optional<MusepackParser::Stream> ReadSv8(ByteView& file) {
    for (uint32_t i = 0; i < MusepackParser::kMaxPackets && file.Left() >= 3; ++i) {
        const uint64_t start = file.Position();
        const std::string key = file.Text(2);
        uint32_t sizeBytes = 0;
        const auto size = ReadVarLen(file, &sizeBytes);
        // The size counts the key and its own bytes, so with a one-byte size the least valid value
        // is 3. Anything smaller would send the Seek below back into this packet's header.
        if (!size || *size < 2 + sizeBytes || key[0] < 'A' || key[0] > 'Z' || key[1] < 'A' || key[1] > 'Z') {
            return std::nullopt;
        }
        if (key == "SH") {
            // Ends at the packet's end, so a short header fails instead of reading into the next
            // packet.
            ByteView packet(file.Source(), file.Position(), start + *size);
            packet.Skip(4);  // CRC
            if (packet.U8() != 8) return std::nullopt;
            const auto samples = ReadVarLen(packet);
            // Read only to reach the rate byte; it is not taken off the sample count.
            const auto silence = ReadVarLen(packet);
            const uint8_t rateByte = packet.U8();
            const uint8_t channelByte = packet.U8();
            if (!samples || !silence || packet.RanOut()) return std::nullopt;
            MusepackParser::Stream s;
            s.version = 8;
            s.samples = *samples;
            s.sampleRate = kRates[(rateByte >> 5) & 3];
            // Three bits can say 0 to 7 but the table has four rates: the mask keeps the lookup in
            // range, and this rejects 4 to 7.
            if ((rateByte >> 5) > 3) return std::nullopt;
            s.channels = static_cast<uint16_t>((channelByte >> 4) + 1);
            return s;
        }
        if (key == "AP" || key == "SE") return std::nullopt;  // audio before the stream header
        if (!file.Seek(start + *size)) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

MusepackParser::MusepackParser(SourceHandle* src) : AudioFileParser(src) {}

std::optional<MusepackParser::Stream> MusepackParser::ReadStream(ByteView file) {
    const uint64_t start = file.Position();
    if (file.Text(4) == "MPCK") return ReadSv8(file);
    // The four-byte read also took the version byte of an "MP+" file, which ReadSv7 needs to find
    // next.
    file.Seek(start);
    if (file.Text(3) == "MP+") return ReadSv7(file);
    return std::nullopt;
}

uint32_t MusepackParser::LoadFile() {
    ByteView file(*source);
    const uint64_t audioStart = SkipLeadingId3v2Tags(file);
    const auto stream = ReadStream(file);
    if (!stream) return ZAN_E_FAIL;
    TagWriter tags(attributes);
    const uint64_t audioEnd = ReadFileTags(*source, audioStart, tags);

    AudioSummary audio;
    audio.codecName = u"MPC";
    audio.codecId = kCodecMpc;
    audio.channels = stream->channels;
    audio.sampleRate = stream->sampleRate;
    audio.bitRate = BitRate(audioEnd - audioStart, stream->samples, stream->sampleRate);
    audio.durationMs = DurationMs(stream->samples, stream->sampleRate);
    Report(MediaMusepack, audio);
    return ZAN_OK;
}

}  // namespace zan

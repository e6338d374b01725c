#include "parsers/audio/Mp3Parser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/FactRecorder.h"
#include "formats/MpegAudioHeader.h"
#include "io/ByteView.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "io/SourceReader.h"
#include "parsers/audio/Id3Tags.h"
#include "parsers/tags/TagReaders.h"

namespace zan {
namespace {

// Frames counted by the check that follows the confirmation.
constexpr uint32_t kCheckedFrames = 32;
// The bits of a frame header that stay the same from frame to frame of one
// stream: sync, version, layer, sampling rate and channel mode. The bit
// rate changes in VBR files, the padding bit alternates (in MPEG-2.5 Layer
// III at 16 kbit/s and 11025 Hz, for one, padded and unpadded frames take
// turns), the mode extension follows the stereo coding of each frame, and
// the protection, private, copyright, original and emphasis bits are the
// encoder's to set per frame.
constexpr uint32_t kStableBits = 0xFFFE0CC0;
// Frames that must follow one another from a candidate, each where the one
// before it ends and with the same stable bits, for the candidate to start
// the audio; a chain of at least two that reaches the end of the window or
// a tag that follows the audio is enough.
constexpr uint32_t kChainFrames = 4;
constexpr uint32_t kMinChainFrames = 2;

// A tag that writers put after the last frame: ID3v1 ("TAG"), APEv2
// ("APETAGEX"), an appended ID3v2 tag ("ID3" and a version of 2 to 4).
bool TagStartsAt(std::span<const uint8_t> bytes, size_t at) {
    auto starts = [&](const char* text, size_t n) { return at + n <= bytes.size() && std::memcmp(bytes.data() + at, text, n) == 0; };
    if (starts("TAG", 3) || starts("APETAGEX", 8)) return true;
    return starts("ID3", 3) && at + 3 < bytes.size() && bytes[at + 3] >= 2 && bytes[at + 3] <= 4;
}

// Whether a chain of frames with the same stable bits starts at c.
bool ChainFrom(std::span<const uint8_t> bytes, size_t c) {
    const uint32_t stable = LoadBE32(bytes.data() + c) & kStableBits;
    size_t at = c;
    for (uint32_t frames = 1; frames <= kChainFrames; ++frames) {
        const uint32_t length = MpegAudioHeader(LoadBE32(bytes.data() + at)).FrameLength();
        if (length == 0) return false;
        const size_t next = at + length;
        if (frames == kChainFrames) return true;
        if (next + 4 > bytes.size() || TagStartsAt(bytes, next)) return frames >= kMinChainFrames;
        if (FindMpegAudioFrame(bytes, next) != next || (LoadBE32(bytes.data() + next) & kStableBits) != stable) {
            return false;
        }
        at = next;
    }
    return true;
}

// Big-endian value at an offset of the file; 0 when the offset is past the
// end, and bytes past the end count as 0.
uint32_t BE32At(ByteView file, uint64_t offset) {
    uint8_t b[4] = {};
    if (file.Seek(offset)) file.ReadSome(b, sizeof b);
    return LoadBE32(b);
}

// The encoder a LAME extension names after a Xing or Info header: nine
// characters ("LAME3.100", "Lavc59.37") after the header's fields (flags,
// then the frame count, byte count, 100-byte table of contents and quality
// that the flags announce). Only the names of the encoders that write the
// extension are believed; other bytes there are audio.
std::u16string LameEncoder(ByteView file, uint64_t xing) {
    const uint32_t flags = BE32At(file, xing + 4);
    const uint64_t at = xing + 8 + ((flags & 1) != 0 ? 4 : 0) + ((flags & 2) != 0 ? 4 : 0) +
                        ((flags & 4) != 0 ? 100 : 0) + ((flags & 8) != 0 ? 4 : 0);
    char version[9];
    if (!file.Seek(at) || !file.Read(version, sizeof version)) return {};
    const std::string_view text(version, sizeof version);
    const std::string_view prefix = text.substr(0, 4);
    if (prefix != "LAME" && prefix != "Lavf" && prefix != "Lavc") return {};
    std::u16string out;
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) break;
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

}  // namespace

Mp3Parser::Mp3Parser(SourceHandle* src, const char16_t* filePath) : MediaParser(src) {
    if (filePath != nullptr) {
        const std::u16string_view view(filePath);
        path.assign(view.substr(0, std::min(view.size(), kMaxPath)));
    }
    SetU32(KeyMediaType, 0);
    SetBool(KeySeekable, 1);
    SetBool(KeyHasVideo, 0);
    SetBool(KeyHasAudio, 1);
}

// One or more tags in a row from the start of the file, each "ID3",
// version, flags and a syncsafe body size. audioStart becomes the first
// byte after the last tag.
bool Mp3Parser::ReadId3v2Tags() {
    const Id3v2Run run = WalkId3v2Tags(ByteView(*source), [&](ByteView body, const Id3v2Header& tag) {
        if (firstTagEnd == 0) firstTagEnd = body.End();
        ReadId3v2Frames(body, tag, attributes);
    });
    audioStart = run.end;
    return run.complete;
}

// The tag component reads the first ID3v2 tag only: a cover in a later tag
// (writers that add a tag in front of one already there) is taken from
// there when the component gave none.
void Mp3Parser::ReadCoverOfLaterTags() {
    if (firstTagEnd == 0 || firstTagEnd >= audioStart || attributes.FindValue(KeyPicture) != nullptr) return;
    AttributeStore later;
    TagWriter tags(later);
    ByteView rest(*source, firstTagEnd, audioStart);
    ReadLeadingId3v2Tags(rest, tags);
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    if (later.GetItem(KeyPicture, &type, &data, &size) != ZAN_OK) return;
    SetBlob(KeyPicture, data, size);
    SetU32(KeyPictureValue, later.GetU32(KeyPictureValue));
}

bool Mp3Parser::ReadId3v1Tag() {
    ByteView file(*source);
    uint8_t tag[kId3v1Size];
    if (file.Size() < kId3v1Size || !file.Seek(file.End() - kId3v1Size) || !file.Read(tag, sizeof tag)) return false;
    return ReadId3v1(tag, attributes);
}

// The facts of a music library of a file without an ID3v2 tag: from an
// APEv2 tag at the end, then the ID3v1 tag. With an ID3v2 tag in front they
// are that tag's (through the tag component).
void Mp3Parser::ReadTrailingFacts() {
    if (firstTagEnd != 0) return;
    TagWriter facts(attributes, TagWriter::Keys::FactsOnly);
    ReadTrailingTags(ByteView(*source, audioStart, source->GetSize()), facts);
}

bool Mp3Parser::FindFirstFrame() {
    ByteView audio(*source, audioStart, source->GetSize());
    if (audio.AtEnd()) return false;
    std::vector<uint8_t> window(static_cast<size_t>(std::min<uint64_t>(kWindowSize, audio.Left())));
    window.resize(audio.ReadSome(window.data(), window.size()));
    if (window.size() < 5) return false;
    const std::span<const uint8_t> bytes(window);

    // Confirmation: the first candidate from which a chain of frames
    // follows, each with the same stable bits where the one before it ends.
    // A candidate without one (a chance sync in leading junk, a lone frame)
    // is passed over.
    size_t p = 0;
    for (;;) {
        const size_t c = FindMpegAudioFrame(bytes, p);
        if (c == kNoFrame) return false;
        if (ChainFrom(bytes, c)) {
            // The stream is described by the second frame: the first may be
            // an encoder's information frame (Xing, Info, VBRI) of another
            // bit rate.
            audioStart += c;
            p = c + MpegAudioHeader(LoadBE32(bytes.data() + c)).FrameLength();
            lastHeader = LoadBE32(bytes.data() + p);
            break;
        }
        p = c + 1;
    }

    // Frame check: from the frame after the second, 32 more candidates are
    // stepped through, each frame by its own length where they follow each
    // other and from candidate to candidate across gaps. It fails only when
    // no candidate is left before the end of the window; a tag (ID3v1,
    // APEv2, an appended ID3v2 tag) where a frame would start ends it.
    const size_t length = MpegAudioHeader(lastHeader).FrameLength();
    const size_t size = bytes.size();
    p += length;
    for (uint32_t counted = 0; counted < kCheckedFrames; ++counted) {
        if (p >= size || size - p <= 4) return true;
        // The audio ends where a tag starts.
        if (TagStartsAt(bytes, p)) return true;
        const size_t c = FindMpegAudioFrame(bytes, p);
        if (c == kNoFrame) return false;
        // Each frame by its own length: frames of a VBR stream differ.
        p = c == p ? p + MpegAudioHeader(LoadBE32(bytes.data() + c)).FrameLength() : c;
        if (p < size && size - p == length + kId3v1Size && std::memcmp(bytes.data() + p + length, "TAG", 3) == 0) {
            p = size;
        }
    }
    return true;
}

// Stream description from the confirmed header, then bit rate and duration
// from a VBRI header (36 bytes into the first frame), a Xing header (after
// the side information) or the constant bit rate. Sizes count the audio
// bytes only: ID3v2 tags in front and an ID3v1 tag at the end would
// otherwise stretch a constant-bit-rate duration (a large cover picture by
// many seconds).
void Mp3Parser::Describe(bool hasId3v1) {
    const ByteView file(*source);
    const MpegAudioHeader header(lastHeader);
    const uint64_t fileSize = file.Size();
    const uint64_t tail = hasId3v1 ? kId3v1Size : 0;
    const uint64_t audioBytes = fileSize > audioStart + tail ? fileSize - audioStart - tail : 0;

    StreamRecord stream(StreamAudio);
    AudioFormat audio{};
    audio.channels = static_cast<uint16_t>(header.Channels());
    audio.samplesPerSec = header.SampleRate();
    audio.bitsPerSample = 16;
    stream.info.format.audio = audio;
    const std::u16string name = header.CodecName();
    stream.SetCodecName(name);
    SetU32(KeyMediaType, header.LayerBits() == MpegAudioHeader::Layer3 ? MediaMp3 : MediaMpegAudio);
    SetString(KeyAudioCodecName, name);

    const uint32_t kbps = header.BitRateKbps();
    SetU32(KeyAudioBitRate, kbps * 1000);
    stream.format.codecId = header.CodecId();
    stream.format.format.audio = audio;
    stream.format.format.audio.bitRate = kbps * 1000;

    auto setBitRate = [&](uint32_t bitRate) {
        SetU32(KeyAudioBitRate, bitRate);
        stream.format.format.audio.bitRate = bitRate;
    };
    auto setDuration = [&](uint32_t ms) {
        durationMs = ms;
        SetU32(KeyDuration, ms);
    };

    const uint64_t xing = audioStart + 4 + header.SideInfoSize();
    const uint32_t xingTag = BE32At(file, xing);
    if ((xingTag == FourCC("Xing") || xingTag == FourCC("Info")) && attributes.FindValue(KeyEncoder) == nullptr) {
        // Tags name the encoder first; the LAME extension of the first
        // frame names it otherwise.
        FactRecorder(attributes).Text(KeyEncoder, LameEncoder(file, xing));
    }
    if (BE32At(file, audioStart + 36) == FourCC("VBRI")) {
        // VBRI: byte count at +10 (not used), frame count at +14.
        const uint32_t rate = MpegAudioHeader(BE32At(file, audioStart)).SampleRate();
        if (rate != 0) {
            const uint32_t frames = BE32At(file, audioStart + 50);
            const uint32_t samplesPerFrame = rate < 32000 ? 576 : 1152;
            const float seconds = static_cast<float>(static_cast<double>(samplesPerFrame) * frames / rate);
            if (frames != 0) setBitRate(SaturateToU32(static_cast<double>(audioBytes) * 8 / seconds));
            setDuration(SaturateToU32(static_cast<double>(seconds * 1000.0f)));
        }
    } else if (xingTag == FourCC("Xing")) {
        // Xing: flags, then the frame count (flag bit 0) and byte count (bit
        // 1), each only when its flag is set.
        const uint32_t flags = BE32At(file, xing + 4);
        const uint64_t framesAt = xing + 8;
        const uint32_t frames = (flags & 1) != 0 ? BE32At(file, framesAt) : 0;
        const uint64_t bytesAt = framesAt + ((flags & 1) != 0 ? 4 : 0);
        const uint32_t byteCount = (flags & 2) != 0 ? BE32At(file, bytesAt) : 0;
        const uint32_t rate = header.SampleRate();
        if (frames != 0) {
            const uint64_t averageFrame = (byteCount != 0 ? byteCount : audioBytes) / frames;
            const uint32_t bitRate = SaturateToU32(averageFrame * rate / header.FrameSizeCoefficient());
            setBitRate(bitRate);
            if (bitRate != 0 && byteCount != 0) {
                setDuration(SaturateToU32(uint64_t{byteCount} * 8000 / bitRate));
            } else if (byteCount == 0 && rate != 0) {
                setDuration(SaturateToU32(uint64_t{frames} * header.SamplesPerFrame() * 1000 / rate));
            }
        }
    } else {
        setDuration(kbps != 0 ? SaturateToU32(audioBytes * 8 / kbps) : 0);
    }
    AddStream(stream);
}

// A Windows executable: "MZ" and, at the offset in bytes 60 to 63,
// "PE\0\0". Also an ELF executable or library ("\x7F" "ELF" at the start):
// machine code is full of runs that pass the frame checks above.
bool Mp3Parser::IsExecutable(ByteView file) {
    uint8_t head[64];
    if (!file.Read(head, sizeof head)) return false;
    if (head[0] == 'M' && head[1] == 'Z') {
        uint8_t pe[4];
        return file.Seek(LoadLE32(head + 60)) && file.Read(pe, sizeof pe) && std::memcmp(pe, "PE\0\0", 4) == 0;
    }
    return std::memcmp(head, "\x7F" "ELF", 4) == 0;
}

uint32_t Mp3Parser::LoadFile() {
    const bool tagsComplete = ReadId3v2Tags();
    const bool hasId3v1 = ReadId3v1Tag();
    ReadTrailingFacts();
    // The component's text and picture replace what the tags above set.
    const SourceReader reader(*source, path);
    RunID3PlugInStep(tagComponent, reader.Get(), source->FilePath(), attributes);
    ReadCoverOfLaterTags();
    if (!tagsComplete) return ZAN_E_FAIL;

    if (!FindFirstFrame()) return ZAN_E_FAIL;
    Describe(hasId3v1);
    if (IsExecutable(ByteView(*source))) return ZAN_E_FAIL;
    return ZAN_OK;
}

}  // namespace zan

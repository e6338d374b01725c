#include "parsers/flash/SwfParser.h"

#include "formats/MpegAudioHeader.h"
#include "io/BitReader.h"
#include "io/CodecIds.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/flash/SwfBody.h"

namespace zan {
namespace {

constexpr uint32_t kSignatureFws = 0x465753;  // "FWS"
constexpr uint32_t kSignatureCws = 0x435753;  // "CWS"
constexpr uint32_t kSignatureZws = 0x5A5753;  // "ZWS"

constexpr uint32_t kTagEnd = 0;
constexpr uint32_t kTagShowFrame = 1;
constexpr uint32_t kTagSoundStreamHead = 18;
constexpr uint32_t kTagSoundStreamBlock = 19;
constexpr uint32_t kTagSoundStreamHead2 = 45;
constexpr uint32_t kLongTagLength = 0x3F;
// The file length ffmpeg's SWF muxer writes before it knows the real one.
constexpr uint32_t kPlaceholderFileLength = 100 * 1024 * 1024;

// The rectangle: 5 bits of Nbits, then four signed Nbits-bit fields; at
// most 5 + 4 x 31 bits, 17 bytes.
constexpr size_t kMaxRectBytes = 17;

int32_t SignExtend(uint32_t v, int bits) {
    if (bits == 0) return 0;
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((v ^ sign) - sign);
}

// Rate codes of a sound stream head, as in FLV audio tags.
constexpr uint32_t kSoundRates[4] = {5500, 11025, 22050, 44100};

struct SoundCodec {
    const char16_t* name;
    uint32_t id;
};

// SoundStreamHead carries ADPCM or MP3 only; SoundStreamHead2 names every
// compression of the format.
SoundCodec SoundCodecOf(uint32_t tag, uint32_t compression) {
    if (tag == kTagSoundStreamHead) {
        return compression == 1 ? SoundCodec{u"ADPCM", kCodecAdpcm} : SoundCodec{u"MPEG-Layer 3", kCodecMpegLayer3};
    }
    switch (compression) {
        case 0:
        case 3: return {u"PCM", kCodecPcm};
        case 1: return {u"ADPCM", kCodecAdpcm};
        case 2: return {u"MPEG-Layer 3", kCodecMpegLayer3};
        case 6: return {u"Nellymoser", kCodecNellymoser};
        default: return {nullptr, kCodecNone};
    }
}

}  // namespace

SwfParser::SwfParser(SourceHandle* src) : MediaParser(src) {
    SetU32(KeyMediaType, 0);
    SetBool(KeySeekable, 0);
}

uint32_t SwfParser::LoadFile() {
    ByteView file(*source);
    const uint32_t signature = file.BE24();
    if (signature != kSignatureFws && signature != kSignatureCws && signature != kSignatureZws) {
        SetU32(KeyMediaType, 0);
        return ZAN_E_FAIL;
    }
    compressed = signature != kSignatureFws;
    file.U8();  // version
    const uint32_t fileLength = file.LE32();

    if (!compressed) {
        ByteView body = file.Rest();
        ReadMovieHeader(body);
        const uint64_t tagsStart = body.Position();
        WalkTags(body);
        // A writer that cannot go back to the header (a pipe; ffmpeg's
        // muxer on a movie without video) leaves placeholders there: a
        // 100 MiB file length and ten minutes of frames. A header that
        // claims more bytes than the file holds has no trustworthy frame
        // count either; the tags are counted instead.
        if (fileLength > file.End()) {
            ByteView tags(*source, tagsStart, file.End());
            CountShownFrames(tags);
        }
    } else {
        swf::CompressedBody inflated(*source,
                                     signature == kSignatureCws ? swf::Compression::Zlib : swf::Compression::Lzma,
                                     fileLength);
        SourceHandle handle(&inflated);
        ByteView body(handle);
        ReadMovieHeader(body);
        const uint64_t tagsStart = body.Position();
        WalkTags(body);
        // How much a compressed body holds is known only once it is all
        // decoded: only ffmpeg's placeholder length, compressed afterwards,
        // is worth that.
        if (fileLength == kPlaceholderFileLength) {
            ByteView tags(handle, tagsStart, body.End());
            CountShownFrames(tags);
        }
    }
    SetU32(KeyMediaType, MediaSwf);
    return ZAN_OK;
}

// A header cut short reads as zeros: the movie then has no size, rate or
// frames, and is still an SWF movie.
void SwfParser::ReadMovieHeader(ByteView& body) {
    uint8_t rect[kMaxRectBytes + 1] = {};
    rect[0] = body.U8();
    const int nbits = rect[0] >> 3;
    const size_t rectBytes = (5 + 4 * static_cast<size_t>(nbits) + 7) / 8;
    body.ReadSome(rect + 1, rectBytes - 1);
    // One spare zero byte: BitReader cannot hand out its buffer's last bit.
    BitReader br(rect, static_cast<int32_t>(rectBytes + 1));
    ReadBits(5, &br);
    int32_t field[4] = {};
    for (int32_t& f : field) {
        f = nbits > 0 ? SignExtend(ReadBits(nbits, &br), nbits) / 20 : 0;
    }
    // Twips to pixels, each edge truncated; an inverted rectangle has no
    // size rather than a wrapped one.
    const int64_t width = int64_t{field[1]} - field[0];
    const int64_t height = int64_t{field[3]} - field[2];

    const uint8_t fraction = body.U8();
    const uint8_t whole = body.U8();
    const uint16_t frames = body.LE16();
    frameRate = whole + fraction / 256.0;
    if (frameRate != 0) durationMs = SaturateToU32Rounded(frames / frameRate * 1000.0);

    StreamRecord video(StreamVideo);
    VideoFormat v{};
    v.width = width > 0 ? static_cast<uint32_t>(width) : 0;
    v.height = height > 0 ? static_cast<uint32_t>(height) : 0;
    v.frameRate = frameRate;
    video.SetVideo(v);
    AddStream(video);
}

// Up to the first sound stream head; for MP3 on to its first block.
void SwfParser::WalkTags(ByteView& body) {
    uint32_t afterHead = 0;
    // Each header takes at least 2 bytes, so the walk always advances.
    for (uint32_t tags = 0; tags < kMaxTags && !body.AtEnd(); ++tags) {
        if (soundFound && (!mp3Sound || afterHead++ >= kMaxTagsToFirstBlock)) break;
        const uint16_t codeAndLength = body.LE16();
        const uint32_t code = codeAndLength >> 6;
        uint32_t length = codeAndLength & kLongTagLength;
        if (length == kLongTagLength) length = body.LE32();
        if (body.RanOut()) break;
        ByteView tag = body.Take(length);
        if (!soundFound && (code == kTagSoundStreamHead || code == kTagSoundStreamHead2)) {
            OnSoundStreamHead(code, tag);
        } else if (soundFound && code == kTagSoundStreamBlock) {
            OnFirstSoundBlock(tag);
            break;
        }
        if (body.RanOut()) break;
    }
}

// An MP3 sound stream block: sample count (2), seek samples (2), then MP3
// frames; the first frame header gives the stream's bit rate.
void SwfParser::OnFirstSoundBlock(ByteView& tag) {
    tag.LE16();
    tag.LE16();
    uint8_t header[4];
    if (!tag.Read(header, sizeof header) || !IsMpegAudioCandidate(header)) return;
    const uint32_t bitRate = MpegAudioHeader(LoadBE32(header)).BitRateKbps() * 1000;
    streams[soundIndex].FormatAudio().bitRate = bitRate;
    SetU32(KeyAudioBitRate, bitRate);
}

// The movie as far as its tags go, up to the End tag or the end of the
// data: the ShowFrame tags, and for an MP3 sound stream the samples of its
// blocks (each SoundStreamBlock starts with its sample count). The sound,
// when there is some, is the duration: ffmpeg writes a frame for each
// block of a movie without video, at a frame rate of its own choosing.
void SwfParser::CountShownFrames(ByteView& body) {
    uint32_t shown = 0;
    uint64_t samples = 0;
    for (uint32_t tags = 0; tags < kMaxTags && !body.AtEnd(); ++tags) {
        const uint16_t codeAndLength = body.LE16();
        const uint32_t code = codeAndLength >> 6;
        uint32_t length = codeAndLength & kLongTagLength;
        if (length == kLongTagLength) length = body.LE32();
        if (body.RanOut() || code == kTagEnd) break;
        if (code == kTagShowFrame) ++shown;
        if (code == kTagSoundStreamBlock && mp3Sound && length >= 2) {
            ByteView block = body.Take(length);
            samples += block.LE16();
            if (body.RanOut()) break;
            continue;
        }
        if (!body.Skip(length)) break;
    }
    if (samples != 0 && soundRate != 0) {
        durationMs = SaturateToU32Rounded(static_cast<double>(samples) * 1000.0 / soundRate);
    } else if (shown != 0 && frameRate != 0) {
        durationMs = SaturateToU32Rounded(shown / frameRate * 1000.0);
    }
}

// Body: playback settings (1, not used), stream settings (1: compression
// in bits 7-4, rate code in bits 3-2, sample size bit 1, stereo bit 0),
// average sample count (2), then the latency seek for MP3.
void SwfParser::OnSoundStreamHead(uint32_t code, ByteView& tag) {
    tag.U8();
    const uint8_t settings = tag.U8();
    tag.LE16();
    const uint32_t compression = settings >> 4;
    const SoundCodec codec = SoundCodecOf(code, compression);

    AudioFormat a{};
    a.bitsPerSample = 16;
    a.channels = (settings & 1u) ? 2 : 1;
    a.blockAlign = static_cast<uint16_t>(16 * a.channels / 8);
    a.samplesPerSec = kSoundRates[(settings >> 2) & 3u];
    a.avgBytesPerSec = a.blockAlign * a.samplesPerSec;

    StreamRecord audio(StreamAudio);
    audio.SetAudio(a);
    if (codec.name != nullptr) audio.SetCodecName(codec.name);
    audio.format.codecId = codec.id;
    // Linear PCM is bits x channels x rate; MP3 takes the bit rate of its
    // first frame (OnFirstSoundBlock); ADPCM, Nellymoser and the rest give
    // none in the head.
    const bool pcm = code == kTagSoundStreamHead2 && (compression == 0 || compression == 3);
    const uint32_t bitRate = pcm ? a.avgBytesPerSec * 8 : 0;
    audio.FormatAudio().bitRate = bitRate;
    SetU32(KeyAudioBitRate, bitRate);
    AddStream(audio);
    soundFound = true;
    soundIndex = streams.size() - 1;
    mp3Sound = codec.id == kCodecMpegLayer3;
    soundRate = a.samplesPerSec;
}

}  // namespace zan

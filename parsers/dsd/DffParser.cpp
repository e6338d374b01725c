/*
 * Reads a DSDIFF file by walking its chunks and reports one audio summary. The same walker serves
 * the form and the chunks nested in it, calling back with each payload. The callbacks gather sound
 * facts in a local struct and send tags straight to the writer. Only after the whole walk is the
 * struct checked and turned into duration and bit rate, so the sound chunks may come in any order.
 */
#include "parsers/dsd/DffParser.h"

#include <algorithm>
#include <string>

#include "io/CodecIds.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/tags/TagReaders.h"
#include "platform/Platform.h"

namespace zan {
namespace {

constexpr uint64_t kChunkHeader = 12;

// Calls visit(id, payload view) for every chunk of the view; the walk
// stops at the first chunk header that does not fit.
template <class Visit>
void WalkChunks(ByteView in, Visit visit) {
    for (uint32_t i = 0; i < DffParser::kMaxChunks && in.Left() >= kChunkHeader; ++i) {
        const uint32_t id = in.BE32();
        const uint64_t size = in.BE64();
        if (id == 0) break;  // zero bytes where a chunk should start
        visit(id, in.Child(size));
        // The size is compared before the pad byte is added: an odd size of UINT64_MAX would
        // otherwise wrap to 0 and the walk would not move past the payload. A size of 5 skips 6
        // bytes. The visit comes first, so a chunk that is cut short is still reported.
        if (size > in.Left() || !in.Skip(size + (size & 1))) break;
    }
}

}  // namespace

DffParser::DffParser(SourceHandle* src) : AudioFileParser(src) {}

void DffParser::ReadProperties(ByteView prop, Sound& sound) {
    // Another property type leaves the sound fields at 0, which LoadFile rejects.
    if (prop.BE32() != FourCC("SND ")) return;
    WalkChunks(prop.Rest(), [&](uint32_t id, ByteView chunk) {
        if (id == FourCC("FS  ")) {
            sound.sampleRate = chunk.BE32();
        } else if (id == FourCC("CHNL")) {
            sound.channels = chunk.BE16();
        } else if (id == FourCC("CMPR")) {
            sound.compression = chunk.BE32();
        }
    });
}

void DffParser::ReadDstFrames(ByteView dst, Sound& sound) {
    // The walker's limit of kMaxChunks applies here too, so "FRTE" is found only among the first
    // 1024 sub-chunks.
    WalkChunks(dst, [&](uint32_t id, ByteView chunk) {
        if (id == FourCC("FRTE")) {
            sound.dstFrames = chunk.BE32();
            sound.dstFrameRate = chunk.BE16();
        }
    });
}

void DffParser::ReadEditedMasterInfo(ByteView diin, TagWriter& tags) {
    WalkChunks(diin, [&](uint32_t id, ByteView chunk) {
        const TagField field = id == FourCC("DIAR") ? TagField::Artist : id == FourCC("DITI") ? TagField::Title
                                                                                                : TagField::None;
        if (field == TagField::None) return;
        const uint32_t length = chunk.BE32();
        const std::string text = chunk.Text(std::min<uint32_t>(length, 4096));
        tags.Set(field, platform::AnsiToUtf16(text));
    });
}

uint32_t DffParser::LoadFile() {
    ByteView file(*source);
    if (file.BE32() != FourCC("FRM8")) return ZAN_E_FAIL;
    // The size counts from the byte after this field and so includes the form type: with 100, the
    // form ends at 112 and its chunks start at 16.
    const uint64_t formSize = file.BE64();
    if (file.BE32() != FourCC("DSD ") || file.RanOut()) return ZAN_E_FAIL;
    // Chunks run to the end of the form, or of the file when it is cut.
    ByteView form(*source, file.Position(), formSize > UINT64_MAX - kChunkHeader ? UINT64_MAX : formSize + kChunkHeader);

    TagWriter tags(attributes);
    Sound sound;
    bool haveProperties = false;
    WalkChunks(form, [&](uint32_t id, ByteView chunk) {
        // Only the first "PROP" chunk counts; later ones are ignored even if the first gave
        // nothing usable.
        if (id == FourCC("PROP") && !haveProperties) {
            haveProperties = true;
            ReadProperties(chunk, sound);
        } else if (id == FourCC("DSD ")) {
            sound.dsdBytes = chunk.Size();
        } else if (id == FourCC("DST ")) {
            ReadDstFrames(chunk, sound);
        } else if (id == FourCC("DIIN")) {
            ReadEditedMasterInfo(chunk, tags);
        } else if (id == FourCC("ID3 ")) {
            ReadId3v2Tag(chunk, tags);
        }
    });
    // The channel test also protects the division in the duration below.
    if (!haveProperties || sound.sampleRate == 0 || sound.channels == 0) return ZAN_E_FAIL;

    const bool dst = sound.compression == FourCC("DST ");
    AudioSummary audio;
    audio.codecName = dst ? u"DST" : u"DSD";
    audio.codecId = kCodecNone;
    audio.channels = sound.channels;
    audio.sampleRate = sound.sampleRate;
    audio.bitsPerSample = 1;
    if (dst) {
        // Compressed bytes say nothing about length, so the frame count is used: 4500 frames at 75
        // per second last 60 seconds.
        audio.durationMs = DurationMs(sound.dstFrames, sound.dstFrameRate);
        audio.bitRate = 0;
    } else {
        // A byte holds 8 samples of one channel.
        audio.durationMs = DurationMs(sound.dsdBytes * 8 / sound.channels, sound.sampleRate);
        audio.bitRate = SaturateToU32(uint64_t{sound.sampleRate} * sound.channels);
    }
    Report(MediaDsdiff, audio);
    return ZAN_OK;
}

}  // namespace zan

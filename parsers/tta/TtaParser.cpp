/*
 * Recognises a TrueAudio stream by its fixed header and reports its format, duration and bit rate.
 * LoadFile skips leading ID3v2 tags, has ReadHeader check what follows, and only then lets
 * ReadFileTags write attributes, so a file that fails the check gets no tags.
 */
#include "parsers/tta/TtaParser.h"

#include "io/CodecIds.h"
#include "io/Readers.h"
#include "parsers/tags/TagReaders.h"

namespace zan {

TtaParser::TtaParser(SourceHandle* src) : AudioFileParser(src) {}

std::optional<TtaParser::Header> TtaParser::ReadHeader(ByteView file) {
    if (file.BE32() != FourCC("TTA1")) return std::nullopt;
    Header h;
    h.format = file.LE16();
    h.channels = file.LE16();
    h.bitsPerSample = file.LE16();
    h.sampleRate = file.LE32();
    h.samples = file.LE32();
    // One RanOut test after the last read covers a header cut short at any field.
    if (file.RanOut() || h.format < 1 || h.format > 3 || h.channels == 0 || h.sampleRate == 0) return std::nullopt;
    return h;
}

uint32_t TtaParser::LoadFile() {
    ByteView file(*source);
    const uint64_t audioStart = SkipLeadingId3v2Tags(file);
    const auto header = ReadHeader(file);
    if (!header) return ZAN_E_FAIL;
    TagWriter tags(attributes);
    const uint64_t audioEnd = ReadFileTags(*source, audioStart, tags);

    AudioSummary audio;
    audio.codecName = u"TTA";
    audio.codecId = kCodecTta;
    audio.channels = header->channels;
    audio.sampleRate = header->sampleRate;
    audio.bitsPerSample = header->bitsPerSample;
    // Counted from the header to the trailing tags, so embedded cover art does not raise the bit
    // rate.
    audio.bitRate = BitRate(audioEnd - audioStart, header->samples, header->sampleRate);
    audio.durationMs = DurationMs(header->samples, header->sampleRate);
    Report(MediaTrueAudio, audio);
    return ZAN_OK;
}

}  // namespace zan

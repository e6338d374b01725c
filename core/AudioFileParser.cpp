/*
 * Gives single-stream audio parsers their starting attributes, their unit conversions and one
 * final Report call. The object starts with no type and no audio, and stays so until a derived
 * parser passes its summary to Report, which adds the stream record and sets the matching keys.
 */
#include "core/AudioFileParser.h"

#include "io/Saturate.h"

namespace zan {

AudioFileParser::AudioFileParser(SourceHandle* src) : MediaParser(src) {
    SetU32(KeyMediaType, 0);
    SetBool(KeyHasAudio, 0);
    SetBool(KeySeekable, 1);
}

uint32_t AudioFileParser::DurationMs(uint64_t count, uint64_t perSecond) {
    if (perSecond == 0) return 0;
    const uint64_t seconds = count / perSecond;
    // Whole seconds are split off so that count * 1000 is not formed: 1000000 samples at 44100
    // give 22 s and a remainder of 29800, hence 22675 ms.
    if (seconds > UINT32_MAX / 1000) return UINT32_MAX;
    return SaturateToU32(seconds * 1000 + (count % perSecond) * 1000 / perSecond);
}

uint32_t AudioFileParser::BitRate(uint64_t bytes, uint64_t count, uint64_t perSecond) {
    if (count == 0 || perSecond == 0) return 0;
    // Doubles hold every count of a real file exactly; the Windows build
    // computes them in SSE2 registers, so both systems truncate alike.
    return SaturateToU32Rounded(static_cast<double>(bytes) * 8.0 * static_cast<double>(perSecond) /
                                static_cast<double>(count));
}

void AudioFileParser::Report(MediaTypeCode code, const AudioSummary& a) {
    AudioFormat format{};
    format.channels = a.channels;
    format.samplesPerSec = a.sampleRate;
    format.bitsPerSample = a.bitsPerSample;
    format.blockAlign = a.blockAlign;
    // With blockAlign 4 at 44100 Hz this is 176400; a zero blockAlign falls back to the bit rate.
    format.avgBytesPerSec = a.blockAlign != 0 ? SaturateToU32(uint64_t{a.blockAlign} * a.sampleRate) : a.bitRate / 8;
    StreamRecord stream(StreamAudio);
    stream.SetAudio(format);
    stream.SetCodecName(a.codecName);
    stream.format.codecId = a.codecId;
    stream.FormatAudio().bitRate = a.bitRate;
    AddStream(stream);
    durationMs = a.durationMs;
    SetString(KeyAudioCodecName, a.codecName);
    SetU32(KeyAudioBitRate, a.bitRate);
    SetU32(KeyDuration, durationMs);
    SetBool(KeyHasAudio, 1);
    SetU32(KeyMediaType, code);
}

}  // namespace zan

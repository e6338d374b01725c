/*
 * Lists the programs and streams of an MPEG stream by querying an engine through a table of
 * functions, either handed to the constructor or taken from a loaded component. LoadFile rejects
 * MP4 files, then ReadStreams creates the engine's handle, adds a record per video and audio
 * stream, lists subtitles, and releases the handle. Totals and flags gathered on the way decide
 * the media type and whether a second component, the splitter, is asked about stereo video. The
 * splitter step can also run on its own, without the engine.
 */
#include "parsers/mpegstream/MpegStreamParser.h"

#include <cstddef>
#include <cstring>

#include "core/FactRecorder.h"
#include "formats/MpegAudioHeader.h"
#include "formats/MpegSubtypes.h"
#include "io/CodecIds.h"
#include "io/ByteView.h"
#include "io/FileSource.h"
#include "io/Readers.h"
#include "io/SourceReader.h"
#include "parsers/mpegstream/SplitterWalk.h"
#include "platform/ComponentCache.h"
#include "platform/FileName.h"
#include "platform/MpegEngineComponent.h"
#include "platform/StreamSplitterComponent.h"
#include "platform/Text.h"

namespace zan {
namespace {

constexpr size_t kMaxPathUnits = 1023;
// More programs or streams than any real stream has (a PAT section holds
// at most 253 programs); an engine that claims more is not followed further.
constexpr int32_t kMaxPrograms = 256;
constexpr int32_t kMaxStreamsPerType = 64;

bool IsMp4BoxName(uint32_t v) {
    return v == FourCC("ftyp") || v == FourCC("skip") || v == FourCC("moov") || v == FourCC("mdat");
}

// Counts come from the engine, so they are bounded before they drive a loop or are added to an
// unsigned total: with a limit of 64, -1 becomes 0 and 300 becomes 64.
int32_t Clamp(int32_t n, int32_t most) { return n < 0 ? 0 : (n > most ? most : n); }

}  // namespace

// The engine table is kept as a pointer and used in LoadFile, so it must live until then; null
// makes LoadFile load the component instead. The media type starts at 0 and stays so until streams
// or a splitter answer set it.
MpegStreamParser::MpegStreamParser(SourceHandle* src, const char16_t* p, const mxpar::EngineFunctions* engine)
    : MediaParser(src), engine_(engine) {
    if (p != nullptr) {
        path = p;
        if (path.size() > kMaxPathUnits) path.resize(kMaxPathUnits);
    }
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
    ReadStereoSwitch(u"Mpg3D");
}

MpegStreamParser::MpegStreamParser(const char16_t* p) : MpegStreamParser(nullptr, p, nullptr) {}

MpegStreamParser::MpegStreamParser(const char16_t* p, const mxpar::EngineFunctions* engine)
    : MpegStreamParser(nullptr, p, engine) {}

// An MP4 box begins with a 4-byte size followed by its type, so bytes 4 to 7 name the first box of
// such a file.
bool MpegStreamParser::IsNotMp4(SourceHandle& src) {
    ByteView type(src, 4, 8);
    return !IsMp4BoxName(type.BE32());
}

uint32_t MpegStreamParser::LoadFile() {
    // Built on a path alone, the parser opens the file itself.
    FileSource file;
    // Lives at function scope because src may point to it until ReadStreams has returned.
    SourceHandle opened(&file);
    SourceHandle* src = source;
    if (src == nullptr) {
        if (path.empty() || file.Open(path) == 0) return ZAN_E_FAIL;
        src = &opened;
    }
    // Checked before the component is loaded, so an MP4 file is turned away without that cost.
    if (!IsNotMp4(*src)) return ZAN_E_FAIL;
    if (engine_ != nullptr) return ReadStreams(*src, *engine_);
    // A local of this function, so it is destroyed after ReadStreams has finished calling its
    // functions.
    platform::MpegEngineComponent component;
    if (!component.Load()) return ZAN_E_FAIL;
    return ReadStreams(*src, component.Functions());
}

// Prefers an engine that reads through the source, which needs no file path, and otherwise opens
// by path. Null means no engine could be made; any other handle must be released by the caller.
void* MpegStreamParser::CreateEngine(SourceHandle& src, const mxpar::EngineFunctions& engine) {
    if (engine.createFromReader != nullptr) {
        const SourceReader reader(src, path);
        return engine.createFromReader(reader.Get());
    }
    const std::u16string_view filePath = src.FilePath();
    if (filePath.empty()) {
        // A host's reader, and an engine that reads files only.
        platform::NoteMissingComponent(u"AuxParse1.dll");
        return nullptr;
    }
    // A string view need not end in a NUL, but create takes a C string, so the path is copied into
    // a string that does.
    const std::basic_string<zan_char> terminated(filePath.begin(), filePath.end());
    return engine.create(terminated.c_str());
}

uint32_t MpegStreamParser::ReadStreams(SourceHandle& src, const mxpar::EngineFunctions& engine) {
    // Comes before any call through the table. The members createFromReader and getStreamFacts are
    // optional and are tested for null where they are used.
    if (!engine.Complete()) return ZAN_E_FAIL;
    void* handle = CreateEngine(src, engine);
    // With a null handle the walk is skipped, and totals still at zero lead to ZAN_E_FAIL below.
    if (handle != nullptr) {
        uint64_t duration = 0;
        engine.getDuration(handle, &duration, 0, 0, 1);
        // From 100 ns units to milliseconds: 600,000,000 becomes 60,000, one minute.
        durationMs = static_cast<uint32_t>(duration / 10000);
        int32_t programs = 0;
        engine.getProgramCounts(handle, &programs);
        programs = Clamp(programs, kMaxPrograms);
        for (int32_t i = 0; i < programs; ++i) {
            int32_t audio = 0, video = 0;
            engine.getStreamCounts(handle, MXPAR_STREAM_AUDIO, &audio, i);
            engine.getStreamCounts(handle, MXPAR_STREAM_VIDEO, &video, i);
            audio = Clamp(audio, kMaxStreamsPerType);
            video = Clamp(video, kMaxStreamsPerType);
            audioTotal += static_cast<uint32_t>(audio);
            videoTotal += static_cast<uint32_t>(video);
            // Stream numbers restart at 0 for each type in each program. Within a program, video
            // records are added before audio ones, which fixes their order in the stream list.
            for (int32_t j = 0; j < video; ++j) ReadVideoStream(engine, handle, i, j);
            for (int32_t j = 0; j < audio; ++j) ReadAudioStream(engine, handle, i, j);
            if (engine.getStreamFacts != nullptr) ReadSubtitles(engine, handle, i);
        }
        engine.release(handle);
    }
    // One video stream, or one audio stream flagged as other audio, is enough for the MPEG stream
    // type.
    if (videoTotal != 0 || hasOtherAudio != 0) {
        SetU32(KeyMediaType, MediaMpegStream);
    } else if (audioTotal != 0) {
        SetU32(KeyMediaType, MediaMpegAudio);  // MPEG audio alone is reported as MPEG audio
    } else {
        return ZAN_E_FAIL;
    }
    // Must follow the choice of media type, which a stereo answer replaces, and the video streams,
    // whose width and height it copies. Its result is ignored, so a failing splitter does not fail
    // the load.
    if (hasH264) RunSplitterStep(src);
    return ZAN_OK;
}

// Every output is cleared before its call, so that a value the engine
// does not write is 0 for this stream rather than the previous stream's.
void MpegStreamParser::ReadVideoStream(const mxpar::EngineFunctions& engine, void* handle, int32_t program,
                                       int32_t stream) {
    uint32_t width = 0, height = 0, bitRate = 0, aspectX = 0, aspectY = 0;
    double frameRate = 0;
    ZanGuid subtype{};
    engine.getWidth(handle, &width, program, stream);
    engine.getHeight(handle, &height, program, stream);
    engine.getFrameRate(handle, &frameRate, program, stream);
    engine.getVideoBitRate(handle, &bitRate, program, stream);
    engine.getAspectRatio(handle, &aspectX, &aspectY, program, stream);
    // This key and the width and height below belong to the file, not to one stream: with several
    // video streams, the last one read decides them.
    SetU32(KeyVideoBitRate, bitRate);
    engine.getVideoMediaType(handle, &subtype, program, stream);

    StreamRecord record(StreamVideo);
    VideoFormat video{};
    video.width = width;
    video.height = height;
    video.bitRate = bitRate;
    video.frameRate = frameRate;
    video.aspectX = aspectX;
    video.aspectY = aspectY;
    // For MPEG-1 video the aspect ratio the engine reported is dropped.
    if (IsMpeg1VideoSubtype(subtype)) video.aspectX = video.aspectY = 0;
    record.SetVideo(video);
    const SubtypeCodec codec = VideoSubtypeCodec(subtype);
    record.SetCodecName(codec.name);
    record.format.codecId = codec.codecId;
    // Never cleared here, so one H.264 stream in any program makes ReadStreams run the splitter
    // step.
    if (IsH264Subtype(subtype)) hasH264 = true;
    // Has to come before RecordStreamFacts, which attaches its facts to the last stream in the
    // list.
    AddStream(record);
    SetU16(KeyWidth, static_cast<uint16_t>(width));
    SetU16(KeyHeight, static_cast<uint16_t>(height));
    RecordStreamFacts(engine, handle, MXPAR_STREAM_VIDEO, program, stream);
}

// Version 2 of the engine's contract: the language, and for video the bit
// depth and colour, of the stream just listed. Version 3: MPEG audio named
// by version and layer from its frame header, as the MP3 files are.
void MpegStreamParser::RecordStreamFacts(const mxpar::EngineFunctions& engine, void* handle, uint32_t type,
                                         int32_t program, int32_t stream) {
    MXPAR_StreamFacts f{};
    if (!ReadFacts(engine, handle, type, program, stream, &f)) return;
    const uint32_t index = static_cast<uint32_t>(streams.size() - 1);
    FactRecorder facts(attributes);
    // The language may fill its whole array without a NUL, so the length is bounded by the array's
    // size.
    facts.Language(index, std::string_view(f.language, strnlen(f.language, sizeof f.language)));
    if (type == MXPAR_STREAM_AUDIO && f.mpegAudioHeader != 0) {
        // Replaces the name derived from the subtype. A header that yields no known codec leaves
        // that name in place.
        const MpegAudioHeader header(f.mpegAudioHeader);
        if (header.CodecId() != kCodecNone) streams.back().SetCodecName(header.CodecName());
    }
    if (type != MXPAR_STREAM_VIDEO) return;
    facts.BitDepth(index, f.bitDepth);
    facts.Colour(index, ColourDescription{f.colourPrimaries, f.transferCharacteristics, f.matrixCoefficients, f.fullRange});
}

bool MpegStreamParser::ReadFacts(const mxpar::EngineFunctions& engine, void* handle, uint32_t type, int32_t program,
                                 int32_t stream, MXPAR_StreamFacts* out) {
    if (engine.getStreamFacts == nullptr) return false;
    *out = MXPAR_StreamFacts{};
    // Size works both ways: it tells the engine how much room there is, and comes back as the
    // extent the engine filled, which the checks below rely on.
    out->size = MXPAR_STREAM_FACTS_SIZE_3;
    if (engine.getStreamFacts(handle, type, out, program, stream) != 0) return false;
    // Fields past what the engine filled keep their unknown values.
    if (out->size < offsetof(MXPAR_StreamFacts, bitDepth)) out->language[0] = 0;
    // Zero will not do as the unknown value for the colour fields and the range flag, so they are
    // set explicitly. An engine that reports a size below version 2 ends up with bit depth 0,
    // colour codes 2 and range -1.
    if (out->size < MXPAR_STREAM_FACTS_SIZE_2) {
        out->bitDepth = 0;
        out->colourPrimaries = out->transferCharacteristics = out->matrixCoefficients = 2;
        out->fullRange = -1;
        out->subtitleCodec = MXPAR_SUBTITLE_NONE;
    }
    if (out->size < MXPAR_STREAM_FACTS_SIZE_3) out->mpegAudioHeader = 0;
    return true;
}

// The subtitle streams of a program, under ffprobe's codec names.
void MpegStreamParser::ReadSubtitles(const mxpar::EngineFunctions& engine, void* handle, int32_t program) {
    int32_t count = 0;
    if (engine.getStreamCounts(handle, MXPAR_STREAM_SUBTITLE, &count, program) != 0) return;
    count = Clamp(count, kMaxStreamsPerType);
    FactRecorder facts(attributes);
    for (int32_t j = 0; j < count; ++j) {
        MXPAR_StreamFacts f{};
        // A stream whose facts cannot be read is left out, and the rest are still listed.
        if (!ReadFacts(engine, handle, MXPAR_STREAM_SUBTITLE, program, j, &f)) continue;
        const char16_t* codec = u"";
        switch (f.subtitleCodec) {
            case MXPAR_SUBTITLE_DVB: codec = u"dvb_subtitle"; break;
            case MXPAR_SUBTITLE_TELETEXT: codec = u"dvb_teletext"; break;
            case MXPAR_SUBTITLE_PGS: codec = u"hdmv_pgs_subtitle"; break;
            case MXPAR_SUBTITLE_HDMV_TEXT: codec = u"hdmv_text_subtitle"; break;
            default: break;
        }
        const size_t n = strnlen(f.language, sizeof f.language);
        const std::u16string language(f.language, f.language + n);
        // A refused entry ends the list for this program.
        if (!facts.AddSubtitle(codec, language, false)) return;
    }
}

void MpegStreamParser::ReadAudioStream(const mxpar::EngineFunctions& engine, void* handle, int32_t program,
                                       int32_t stream) {
    uint8_t wave[20] = {};
    uint32_t bitRate = 0;
    ZanGuid subtype{};
    engine.getWaveFormat(handle, wave, program, stream);
    engine.getAudioBitRate(handle, &bitRate, program, stream);
    SetU32(KeyAudioBitRate, bitRate);

    StreamRecord record(StreamAudio);
    // The 20 bytes go into both format copies of the record; the bit rate, asked for separately,
    // is set through FormatAudio() afterwards.
    std::memcpy(record.info.format.bytes, wave, sizeof wave);
    std::memcpy(record.format.format.bytes, wave, sizeof wave);
    record.FormatAudio().bitRate = bitRate;
    engine.getAudioMediaType(handle, &subtype, program, stream);
    const SubtypeCodec codec = AudioSubtypeCodec(subtype);
    record.SetCodecName(codec.name);
    record.format.codecId = codec.codecId;
    // Sticky across streams: it makes ReadStreams report an MPEG stream even when there is no
    // video.
    if (codec.otherAudio) hasOtherAudio = 1;
    AddStream(record);
    RecordStreamFacts(engine, handle, MXPAR_STREAM_AUDIO, program, stream);
}

// Entry for callers that have not loaded the file, such as the detector; it uses the given source
// or opens the path for the length of the step.
bool MpegStreamParser::RunSplitterStep() {
    if (source != nullptr) return RunSplitterStep(*source);
    FileSource file;
    if (path.empty() || file.Open(path) == 0) return false;
    SourceHandle opened(&file);
    return RunSplitterStep(opened);
}

// False means the step was not tried, because the extension is neither M2TS nor MTS, or that the
// walk failed. A walk that ends without an answer still returns true and changes no attribute.
bool MpegStreamParser::RunSplitterStep(SourceHandle& src) {
    const std::u16string_view extension = GetExtension(path);
    if (!EqualsNoCase(extension, u"M2TS") && !EqualsNoCase(extension, u"MTS")) return false;
    platform::StreamSplitterComponent component;
    // A factory set on the parser takes precedence, and the component is then not loaded. The
    // component is declared first so that it outlives the walk.
    CreateSplitterFactoryFn create = splitterFactory_ != nullptr ? splitterFactory_ : component.Load();
    SplitterAnswer answer;
    const SourceReader reader(src, path);
    const SplitterWalkResult result =
        WalkSplitter(create, reader.Get(), std::u16string(src.FilePath()), stereoEnabled != 0, &answer);
    if (result == SplitterWalkResult::Answered) ApplySplitterAnswer(answer);
    return result != SplitterWalkResult::Failed;
}

void MpegStreamParser::ApplySplitterAnswer(const SplitterAnswer& answer) {
    SetBool(KeySplitterFlag, answer.flag != 0 ? 1 : 0);
    if (answer.haveValue) SetU32(KeySplitterValue, answer.value);
    // The flag and value above are stored for any answer; what follows needs stereo switched on
    // and an arrangement other than 0.
    if (stereoEnabled == 0 || answer.arrangement == 0) return;
    SetU32(KeyMediaType, MediaStereoMpegStream);
    // The per-view size is the full picture size, when the streams gave one.
    uint32_t type = 0, size = 0;
    void* width = nullptr;
    void* height = nullptr;
    // The second call overwrites size, so each size is tested before the next call. If either item
    // is missing, as when no video stream has been read, the view size is left unset.
    if (GetItem(KeyWidth, &type, &width, &size) == ZAN_OK && width != nullptr && size >= 2 &&
        GetItem(KeyHeight, &type, &height, &size) == ZAN_OK && height != nullptr && size >= 2) {
        uint16_t w = 0, h = 0;
        // Copied bytewise because GetItem hands back untyped pointers; two bytes match the 16-bit
        // values ReadVideoStream stored.
        std::memcpy(&w, width, sizeof w);
        std::memcpy(&h, height, sizeof h);
        SetU16(KeyViewWidth, w);
        SetU16(KeyViewHeight, h);
    }
    // An arrangement outside 1 to 3 keeps the stereo media type but sets no layout.
    switch (answer.arrangement) {
    case 1: SetU32(KeyStereoLayout, 16); break;
    case 2: SetU32(KeyStereoLayout, 18); break;
    case 3: SetU32(KeyStereoLayout, 6); break;
    default: break;
    }
}

}  // namespace zan

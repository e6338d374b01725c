// The exports of the MPEG stream engine (also linked into the tests and
// fuzz targets, which call them through LinkedEngineFunctions). Every function writes all of its
// outputs on every call, 0 or the null GUID when the value is unknown, and
// answers 0 when it found the program and stream asked for, -1 otherwise.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "MpegEngine.h"
#include "MxparApi.h"
#include "io/ReaderSource.h"

#if defined(_WIN32)
// C linkage keeps the names unmangled, so a host that looks the functions up by name finds them as
// spelled here.
#define MXPAR_EXPORT extern "C" __declspec(dllexport)
#else
#define MXPAR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using zan::mxpar::ElementaryStream;
using zan::mxpar::MpegEngine;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = -1;

// The handle is the engine pointer itself behind an opaque type. No null test here, so callers
// check the handle before they use the result.
const MpegEngine* EngineOf(MxparHandle handle) { return static_cast<const MpegEngine*>(handle); }

// A null handle gives the same answer as a missing stream, so the video getters need only one
// test. The pointer belongs to the engine and must not be used after MXPAR_Release.
const ElementaryStream* VideoOf(MxparHandle handle, int32_t program, int32_t stream) {
    return handle == nullptr ? nullptr : EngineOf(handle)->Video(program, stream);
}

const ElementaryStream* AudioOf(MxparHandle handle, int32_t program, int32_t stream) {
    return handle == nullptr ? nullptr : EngineOf(handle)->Audio(program, stream);
}

// Shared body of the video getters. T comes from the caller's output pointer, and get picks one
// field of the stream's video properties. A null out is tolerated and answers kFail.
template <class T, class Get>
int32_t WriteVideo(MxparHandle handle, T* out, int32_t program, int32_t stream, Get get) {
    const ElementaryStream* s = VideoOf(handle, program, stream);
    // get runs only when a stream was found; otherwise T{} supplies the 0 or the null GUID, so a
    // failed call never leaves an old value in *out.
    if (out != nullptr) *out = s != nullptr ? get(s->Video()) : T{};
    return s != nullptr && out != nullptr ? kOk : kFail;
}

}  // namespace

// Ownership passes to the caller through release(), and the handle must go back to MXPAR_Release
// once. Null means the file could not be opened, the engine found nothing it could use, or
// something threw.
MXPAR_EXPORT MxparHandle MXPAR_Create(const zan_char* path) {
    // Exceptions must not cross the C interface into a host that may not be C++, so each one
    // becomes a null handle.
    try {
        std::unique_ptr<zan::mxpar::EngineInput> input = zan::mxpar::OpenFileInput(path);
        if (!input) return nullptr;
        // input is destroyed when this function returns, so the engine must take what it needs
        // from it during Open and keep no reference to it.
        return MpegEngine::Open(*input).release();
    } catch (...) {  // out of memory: no handle
        return nullptr;
    }
}

MXPAR_EXPORT MxparHandle MXPAR_CreateFromReader(const ZanReader* reader) {
    try {
        // The check has to come before *reader is dereferenced on the next line.
        if (!zan::ReaderSource::Usable(reader)) return nullptr;
        // This adapter is a local too, so the engine cannot go back to the host's reader through
        // it after the call.
        zan::mxpar::HostReaderInput input(*reader);
        return MpegEngine::Open(input).release();
    } catch (...) {  // out of memory: no handle
        return nullptr;
    }
}

// Deleting null does nothing, so a null handle also answers kOk. A handle must not be released
// twice or used afterwards.
MXPAR_EXPORT int32_t MXPAR_Release(MxparHandle handle) {
    delete static_cast<MpegEngine*>(handle);
    return kOk;
}

// The three unnamed arguments are ignored: the duration belongs to the whole input, in units of
// 100 ns, so one second is 10,000,000.
MXPAR_EXPORT int32_t MXPAR_GetDuration(MxparHandle handle, uint64_t* duration, int32_t, int32_t, int32_t) {
    if (duration == nullptr) return kFail;
    *duration = handle != nullptr ? EngineOf(handle)->Duration100ns() : 0;
    return handle != nullptr ? kOk : kFail;
}

MXPAR_EXPORT int32_t MXPAR_GetProgramCounts(MxparHandle handle, int32_t* count) {
    if (count == nullptr) return kFail;
    *count = handle != nullptr ? static_cast<int32_t>(EngineOf(handle)->ProgramCount()) : 0;
    return handle != nullptr ? kOk : kFail;
}

MXPAR_EXPORT int32_t MXPAR_GetStreamCounts(MxparHandle handle, uint32_t type, int32_t* count, int32_t program) {
    if (count == nullptr) return kFail;
    *count = 0;
    // The count was zeroed first, so this exit and the one for an unknown type both leave 0
    // behind.
    if (handle == nullptr) return kFail;
    if (type == MXPAR_STREAM_VIDEO) *count = static_cast<int32_t>(EngineOf(handle)->VideoCount(program));
    else if (type == MXPAR_STREAM_AUDIO) *count = static_cast<int32_t>(EngineOf(handle)->AudioCount(program));
    else if (type == MXPAR_STREAM_SUBTITLE) *count = static_cast<int32_t>(EngineOf(handle)->SubtitleCount(program));
    else return kFail;
    return kOk;
}

MXPAR_EXPORT int32_t MXPAR_GetWidth(MxparHandle handle, uint32_t* width, int32_t program, int32_t stream) {
    return WriteVideo(handle, width, program, stream, [](const auto& v) { return v.width; });
}

MXPAR_EXPORT int32_t MXPAR_GetHeight(MxparHandle handle, uint32_t* height, int32_t program, int32_t stream) {
    return WriteVideo(handle, height, program, stream, [](const auto& v) { return v.height; });
}

MXPAR_EXPORT int32_t MXPAR_GetFrameRate(MxparHandle handle, double* rate, int32_t program, int32_t stream) {
    return WriteVideo(handle, rate, program, stream, [](const auto& v) { return v.frameRate; });
}

MXPAR_EXPORT int32_t MXPAR_GetVideoBitRate(MxparHandle handle, uint32_t* bitRate, int32_t program, int32_t stream) {
    return WriteVideo(handle, bitRate, program, stream, [](const auto& v) { return v.bitRate; });
}

MXPAR_EXPORT int32_t MXPAR_GetAspectRatio(MxparHandle handle, uint32_t* x, uint32_t* y, int32_t program,
                                          int32_t stream) {
    // Both calls run before either result is tested, so a null x does not stop y from being
    // written, nor the reverse.
    const int32_t a = WriteVideo(handle, x, program, stream, [](const auto& v) { return v.aspectX; });
    const int32_t b = WriteVideo(handle, y, program, stream, [](const auto& v) { return v.aspectY; });
    return a == kOk && b == kOk ? kOk : kFail;
}

MXPAR_EXPORT int32_t MXPAR_GetVideoMediaType(MxparHandle handle, ZanGuid* subtype, int32_t program,
                                             int32_t stream) {
    return WriteVideo(handle, subtype, program, stream, [](const auto& v) { return v.subtype; });
}

MXPAR_EXPORT int32_t MXPAR_GetWaveFormat(MxparHandle handle, uint8_t* waveFormat, int32_t program, int32_t stream) {
    if (waveFormat == nullptr) return kFail;
    // The caller's buffer must hold at least 18 bytes, the size WriteWaveFormat fills. Clearing it
    // before the lookup leaves zeros when there is no such audio stream.
    std::memset(waveFormat, 0, 18);
    const ElementaryStream* s = AudioOf(handle, program, stream);
    if (s == nullptr) return kFail;
    s->Audio().WriteWaveFormat(waveFormat);
    return kOk;
}

MXPAR_EXPORT int32_t MXPAR_GetAudioBitRate(MxparHandle handle, uint32_t* bitRate, int32_t program, int32_t stream) {
    if (bitRate == nullptr) return kFail;
    const ElementaryStream* s = AudioOf(handle, program, stream);
    *bitRate = s != nullptr ? s->Audio().bitRate : 0;
    return s != nullptr ? kOk : kFail;
}

MXPAR_EXPORT int32_t MXPAR_GetAudioMediaType(MxparHandle handle, ZanGuid* subtype, int32_t program,
                                             int32_t stream) {
    if (subtype == nullptr) return kFail;
    const ElementaryStream* s = AudioOf(handle, program, stream);
    *subtype = s != nullptr ? s->Audio().subtype : ZanGuid{};
    return s != nullptr ? kOk : kFail;
}

namespace {

// Copies at most one byte less than the field holds and writes no terminator itself. It relies on
// *out having been zeroed, so the last byte stays 0. An empty code leaves the field all zero.
void CopyLanguage(const std::string& code, MXPAR_StreamFacts* out) {
    const size_t n = std::min(code.size(), sizeof(out->language) - 1);
    std::memcpy(out->language, code.data(), n);
}

// Maps the engine's internal codec to the public constant, so the enum can be reordered without
// changing what hosts see. Without a default label, compilers can warn when a new codec has no
// case.
uint32_t SubtitleCodecCode(zan::mxpar::SubtitleCodec codec) {
    switch (codec) {
        case zan::mxpar::SubtitleCodec::Dvb: return MXPAR_SUBTITLE_DVB;
        case zan::mxpar::SubtitleCodec::Teletext: return MXPAR_SUBTITLE_TELETEXT;
        case zan::mxpar::SubtitleCodec::Pgs: return MXPAR_SUBTITLE_PGS;
        case zan::mxpar::SubtitleCodec::HdmvText: return MXPAR_SUBTITLE_HDMV_TEXT;
    }
    return MXPAR_SUBTITLE_NONE;
}

}  // namespace

// The caller sets facts->size before the call, which lets hosts built with a shorter or longer
// structure use the same export. The copy is a plain prefix, so new fields may only be added at
// the end of the structure.
MXPAR_EXPORT int32_t MXPAR_GetStreamFacts(MxparHandle handle, uint32_t type, MXPAR_StreamFacts* facts,
                                          int32_t program, int32_t stream) {
    // A size of 0 to 3 could not even hold the size field, so nothing is written.
    if (facts == nullptr || facts->size < sizeof(uint32_t)) return kFail;
    // Filled in full here, then copied as far as the caller's structure goes.
    MXPAR_StreamFacts f{};
    // Value-initialising gave 0 everywhere; these four fields have other defaults. They stay for
    // audio, subtitles and a stream that was not found, while a video stream overwrites all four.
    f.colourPrimaries = f.transferCharacteristics = f.matrixCoefficients = 2;
    f.fullRange = -1;
    bool found = false;
    if (handle != nullptr && type == MXPAR_STREAM_VIDEO) {
        if (const ElementaryStream* s = VideoOf(handle, program, stream)) {
            found = true;
            CopyLanguage(s->Language(), &f);
            const auto& v = s->Video();
            f.bitDepth = v.bitDepth;
            f.colourPrimaries = v.colour.primaries;
            f.transferCharacteristics = v.colour.transfer;
            f.matrixCoefficients = v.colour.matrix;
            f.fullRange = v.colour.fullRange;
        }
    } else if (handle != nullptr && type == MXPAR_STREAM_AUDIO) {
        if (const ElementaryStream* s = AudioOf(handle, program, stream)) {
            found = true;
            CopyLanguage(s->Language(), &f);
            f.mpegAudioHeader = s->Audio().mpegHeader;
        }
    } else if (handle != nullptr && type == MXPAR_STREAM_SUBTITLE) {
        if (const zan::mxpar::SubtitleStream* s = EngineOf(handle)->Subtitle(program, stream)) {
            found = true;
            CopyLanguage(s->language, &f);
            f.subtitleCodec = SubtitleCodecCode(s->codec);
            f.subtitleType = s->type;
        }
    }
    // A caller passing 8 gets 8 bytes. One passing 16 more than sizeof f gets sizeof f, and its
    // last 16 bytes are left alone.
    const uint32_t filled = std::min<uint32_t>(facts->size, sizeof f);
    // Tells the caller how many bytes are valid, so it must be set before the copy.
    f.size = filled;
    std::memcpy(facts, &f, filled);
    // The copy happens even when nothing was found, so the caller then sees the defaults along
    // with kFail.
    return found ? kOk : kFail;
}

namespace zan::mxpar {

// Lets code linked with the engine call it through the same table of pointers. A new export needs
// its own line here to be reachable that way, and a signature that differs from the table's fails
// to compile.
EngineFunctions LinkedEngineFunctions() {
    EngineFunctions f;
    f.create = &MXPAR_Create;
    f.createFromReader = &MXPAR_CreateFromReader;
    f.release = &MXPAR_Release;
    f.getDuration = &MXPAR_GetDuration;
    f.getProgramCounts = &MXPAR_GetProgramCounts;
    f.getStreamCounts = &MXPAR_GetStreamCounts;
    f.getWidth = &MXPAR_GetWidth;
    f.getHeight = &MXPAR_GetHeight;
    f.getFrameRate = &MXPAR_GetFrameRate;
    f.getVideoBitRate = &MXPAR_GetVideoBitRate;
    f.getAspectRatio = &MXPAR_GetAspectRatio;
    f.getVideoMediaType = &MXPAR_GetVideoMediaType;
    f.getWaveFormat = &MXPAR_GetWaveFormat;
    f.getAudioBitRate = &MXPAR_GetAudioBitRate;
    f.getAudioMediaType = &MXPAR_GetAudioMediaType;
    f.getStreamFacts = &MXPAR_GetStreamFacts;
    return f;
}

}  // namespace zan::mxpar

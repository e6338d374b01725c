// MPEG-1 system streams, MPEG-2 program and transport streams (MPG, VOB,
// TS, M2TS ...): the MPEG stream engine, a run-time component, demuxes the
// file; this parser asks it for the programs and streams and turns its
// answers into stream records and attributes. Within a program the video
// streams come first, then the audio streams; programs follow one another.
#pragma once

#include <cstdint>
#include <string>

#include "core/MediaParser.h"
#include "plugins/AuxParse1/MxparApi.h"
#include "plugins/StreamSplitter/SplitterApi.h"

namespace zan {

// What the stream splitter says about an H.264 transport stream.
struct SplitterAnswer {
    uint32_t flag = 0;          // non-zero: the splitter's yes
    bool haveValue = false;
    uint32_t value = 0;
    uint32_t arrangement = 0;   // stereo arrangement, 0 = none
};

class MpegStreamParser final : public MediaParser {
public:
    // Over the source, which the engine and the splitter read through; the
    // path gives the extension. With the engine's functions given (tests and
    // fuzzing); null loads the engine component.
    MpegStreamParser(SourceHandle* source, const char16_t* path, const mxpar::EngineFunctions* engine = nullptr);
    // Built on a path alone: Load opens the file itself.
    explicit MpegStreamParser(const char16_t* path);
    MpegStreamParser(const char16_t* path, const mxpar::EngineFunctions* engine);

    uint32_t OtherAudio() const { return hasOtherAudio; }

    // With a splitter factory given (tests and fuzzing); null loads the
    // splitter component.
    void SetSplitterFactory(CreateSplitterFactoryFn create) { splitterFactory_ = create; }

    // The splitter step of H.264 transport streams named M2TS or MTS; true
    // when the splitter was walked to its element list (with or without an
    // answer). It never makes Load fail: without a splitter the streams
    // already read stand.
    bool RunSplitterStep();
    // The same, reading through src.
    bool RunSplitterStep(SourceHandle& src);
    // Sets the splitter's attributes; with the stereo switch on and an
    // arrangement, the stereo code and layout, and the per-view size from
    // attributes 3 and 4 when they exist.
    void ApplySplitterAnswer(const SplitterAnswer& answer);

protected:
    uint32_t LoadFile() override;

private:
    // False when the bytes at offset 4 name an MP4 or QuickTime box.
    static bool IsNotMp4(SourceHandle& src);
    uint32_t ReadStreams(SourceHandle& src, const mxpar::EngineFunctions& engine);
    // The engine's handle for the source: through its reader entry, else
    // (an engine of the original contract) by the file's path.
    void* CreateEngine(SourceHandle& src, const mxpar::EngineFunctions& engine);
    void ReadVideoStream(const mxpar::EngineFunctions& engine, void* handle, int32_t program, int32_t stream);
    void ReadAudioStream(const mxpar::EngineFunctions& engine, void* handle, int32_t program, int32_t stream);
    void RecordStreamFacts(const mxpar::EngineFunctions& engine, void* handle, uint32_t type, int32_t program,
                           int32_t stream);
    static bool ReadFacts(const mxpar::EngineFunctions& engine, void* handle, uint32_t type, int32_t program,
                          int32_t stream, MXPAR_StreamFacts* out);
    void ReadSubtitles(const mxpar::EngineFunctions& engine, void* handle, int32_t program);

    std::u16string path;
    const mxpar::EngineFunctions* engine_ = nullptr;
    CreateSplitterFactoryFn splitterFactory_ = nullptr;
    uint32_t hasOtherAudio = 0;
    bool hasH264 = false;
    uint32_t videoTotal = 0;
    uint32_t audioTotal = 0;
};

// Content detector (MpegStreamDetector.cpp): 513, or 2049 for stereoscopic
// video with the stereo switch on.
MediaTypeCode DetectMpegStream(SourceHandle& src, const char16_t* path);

}  // namespace zan

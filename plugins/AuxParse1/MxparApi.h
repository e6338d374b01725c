// The C interface of the MPEG stream engine (AuxParse1): fourteen functions
// with the C calling convention, looked up by name, and two beyond the
// original contract (MXPAR_GetStreamFacts, MXPAR_CreateFromReader, below).
// The handle is opaque.
// Results are 0 on success and negative on failure; every output is written
// on every call (0, or the null GUID, when the value is unknown).
//
// Beyond the original fourteen (version 2 of the contract): the stream type
// MXPAR_STREAM_SUBTITLE of MXPAR_GetStreamCounts counts a program's
// subtitle streams (an engine of the first version answers -1 and a count
// of 0), and MXPAR_GetStreamFacts hands back what the stream's descriptors
// and headers say beyond the original queries: its language, for video the
// bit depth and colour, for subtitles their codec. A host looks the new
// function up by name and goes without the facts when the engine lacks it;
// hosts of the first version never see the new stream type. Version 3 adds
// the MPEG audio frame header to the facts (a longer structure; the size
// field tells the versions apart).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zanMediaInfo.h"

extern "C" {

typedef void* MxparHandle;

// Stream types of MXPAR_GetStreamCounts (and of MXPAR_GetStreamFacts).
enum : uint32_t { MXPAR_STREAM_VIDEO = 0x100, MXPAR_STREAM_AUDIO = 0x200, MXPAR_STREAM_SUBTITLE = 0x300 };

// Codecs of subtitle streams (MXPAR_StreamFacts.subtitleCodec).
enum : uint32_t {
    MXPAR_SUBTITLE_NONE = 0,
    MXPAR_SUBTITLE_DVB = 1,        // DVB subtitles (ETSI EN 300 743), subtitling descriptor 0x59
    MXPAR_SUBTITLE_TELETEXT = 2,   // EBU teletext (ETSI EN 300 472), teletext descriptor 0x56
    MXPAR_SUBTITLE_PGS = 3,        // Blu-ray presentation graphics, stream type 0x90
    MXPAR_SUBTITLE_HDMV_TEXT = 4,  // Blu-ray text subtitles, stream type 0x92
};

// What MXPAR_GetStreamFacts writes. The caller sets `size` to the size of
// the structure it knows (MXPAR_STREAM_FACTS_SIZE_3, the size of this
// version; MXPAR_STREAM_FACTS_SIZE_2 that of the second); the engine fills at most that many bytes, the fields it does
// not know with their "unknown" values, and sets `size` to the bytes it
// filled. Later versions only add fields at the end.
typedef struct MXPAR_StreamFacts {
    uint32_t size;
    // ISO 639-2 code of the stream's language descriptor (ISO 639 0x0A, or
    // the first entry of a subtitling or teletext descriptor), NUL-ended;
    // empty when none.
    char language[8];
    uint32_t bitDepth;  // video: bits per luma sample; 0 unknown
    // Video: ISO/IEC 23091-2 code points, 2 when unknown; range 0 limited,
    // 1 full, -1 unknown.
    uint32_t colourPrimaries;
    uint32_t transferCharacteristics;
    uint32_t matrixCoefficients;
    int32_t fullRange;
    uint32_t subtitleCodec;  // subtitles: MXPAR_SUBTITLE_...
    uint32_t subtitleType;   // the descriptor's subtitling_type or teletext_type, as coded
    // Version 3. Audio: the 32 bits of the first MPEG audio frame header
    // (big-endian, as the frame starts), which name version and layer; 0
    // for other audio and when unknown.
    uint32_t mpegAudioHeader;
} MXPAR_StreamFacts;

enum : uint32_t {
    MXPAR_STREAM_FACTS_SIZE_2 = offsetof(MXPAR_StreamFacts, mpegAudioHeader),
    MXPAR_STREAM_FACTS_SIZE_3 = sizeof(MXPAR_StreamFacts),
};

typedef MxparHandle (*MXPAR_CreateFn)(const zan_char* path);
// Beyond the original contract: the same for the source behind a host's
// reader (ZanReader, see zanMediaInfo.h) instead of a path. Everything the
// engine reports is read during the call; the reader is not kept. An
// engine of the original contract lacks this export.
typedef MxparHandle (*MXPAR_CreateFromReaderFn)(const ZanReader* reader);
typedef int32_t (*MXPAR_ReleaseFn)(MxparHandle handle);
// Duration in 100-nanosecond units; the three trailing arguments are
// reserved (callers pass 0, 0, 1).
typedef int32_t (*MXPAR_GetDurationFn)(MxparHandle handle, uint64_t* duration, int32_t, int32_t, int32_t);
typedef int32_t (*MXPAR_GetProgramCountsFn)(MxparHandle handle, int32_t* count);
typedef int32_t (*MXPAR_GetStreamCountsFn)(MxparHandle handle, uint32_t type, int32_t* count, int32_t program);
typedef int32_t (*MXPAR_GetU32Fn)(MxparHandle handle, uint32_t* value, int32_t program, int32_t stream);
typedef int32_t (*MXPAR_GetFrameRateFn)(MxparHandle handle, double* rate, int32_t program, int32_t stream);
typedef int32_t (*MXPAR_GetAspectRatioFn)(MxparHandle handle, uint32_t* x, uint32_t* y, int32_t program,
                                          int32_t stream);
typedef int32_t (*MXPAR_GetMediaTypeFn)(MxparHandle handle, ZanGuid* subtype, int32_t program, int32_t stream);
// Writes an 18-byte WAVEFORMATEX into a buffer of at least 20 bytes.
typedef int32_t (*MXPAR_GetWaveFormatFn)(MxparHandle handle, uint8_t* waveFormat, int32_t program,
                                         int32_t stream);
// Version 2: the facts of stream `stream` of the given type in `program`;
// 0 when the stream exists, -1 otherwise (facts then hold the unknown
// values). A size below 4 writes nothing and fails.
typedef int32_t (*MXPAR_GetStreamFactsFn)(MxparHandle handle, uint32_t type, MXPAR_StreamFacts* facts,
                                          int32_t program, int32_t stream);

}  // extern "C"

namespace zan::mxpar {

// The engine's functions, as the library binds them.
struct EngineFunctions {
    MXPAR_CreateFn create = nullptr;
    MXPAR_ReleaseFn release = nullptr;
    MXPAR_GetDurationFn getDuration = nullptr;
    MXPAR_GetProgramCountsFn getProgramCounts = nullptr;
    MXPAR_GetStreamCountsFn getStreamCounts = nullptr;
    MXPAR_GetU32Fn getWidth = nullptr;
    MXPAR_GetU32Fn getHeight = nullptr;
    MXPAR_GetFrameRateFn getFrameRate = nullptr;
    MXPAR_GetU32Fn getVideoBitRate = nullptr;
    MXPAR_GetAspectRatioFn getAspectRatio = nullptr;
    MXPAR_GetMediaTypeFn getVideoMediaType = nullptr;
    MXPAR_GetWaveFormatFn getWaveFormat = nullptr;
    MXPAR_GetU32Fn getAudioBitRate = nullptr;
    MXPAR_GetMediaTypeFn getAudioMediaType = nullptr;
    // Version 2; null for an engine of the first version.
    MXPAR_GetStreamFactsFn getStreamFacts = nullptr;
    // Optional (beyond the original contract): null for an engine that
    // reads files by path only.
    MXPAR_CreateFromReaderFn createFromReader = nullptr;

    // The fourteen of the first version.
    bool Complete() const {
        return create && release && getDuration && getProgramCounts && getStreamCounts && getWidth && getHeight &&
               getFrameRate && getVideoBitRate && getAspectRatio && getVideoMediaType && getWaveFormat &&
               getAudioBitRate && getAudioMediaType;
    }
};

// The engine's functions as linked into this program (tests, fuzzing),
// where the engine is compiled in rather than loaded.
EngineFunctions LinkedEngineFunctions();

}  // namespace zan::mxpar

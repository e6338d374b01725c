// The C interface of the MPEG stream engine (AuxParse1): fourteen functions
// with the C calling convention, looked up by name. The handle is opaque.
// Results are 0 on success and negative on failure; every output is written
// on every call (0, or the null GUID, when the value is unknown).
#pragma once

#include <cstdint>

#include "zanMediaInfo.h"

extern "C" {

typedef void* MxparHandle;

// Stream types of MXPAR_GetStreamCounts.
enum : uint32_t { MXPAR_STREAM_VIDEO = 0x100, MXPAR_STREAM_AUDIO = 0x200 };

typedef MxparHandle (*MXPAR_CreateFn)(const zan_char* path);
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

}  // extern "C"

namespace zan::mxpar {

// The fourteen functions, as the library binds them.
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

// Readers of the audio elementary-stream headers the engine reports. Each
// is given the first bytes of the stream (PES payload with any DVD private
// stream header removed) and fills channels, sample rate, bit rate, the
// wave format tag and the subtype; false when no valid header is found.
#pragma once

#include <cstdint>
#include <span>

#include "StreamProperties.h"

namespace zan::mxpar {

// MPEG-1/2 audio Layers I to III: the first frame header that a second one
// follows at its frame length (or that ends the bytes).
bool ReadMpegAudio(std::span<const uint8_t> es, AudioProperties* out);
// AC-3 (bsid up to 10) and E-AC-3 (bsid 11 to 16) sync frames, sync 0B 77
// (formats/Ac3Header).
bool ReadAc3(std::span<const uint8_t> es, AudioProperties* out);
// ADTS AAC frames.
bool ReadAdts(std::span<const uint8_t> es, AudioProperties* out);
// LATM/LOAS AAC (AudioSyncStream, sync 0x2B7) with its StreamMuxConfig.
bool ReadLatm(std::span<const uint8_t> es, AudioProperties* out);
// DTS core frame header, sync 7F FE 80 01 or one of the other stored forms
// (formats/DtsHeader).
bool ReadDts(std::span<const uint8_t> es, AudioProperties* out);
// DVD LPCM: the audio byte of the private stream 1 header (after the
// sub-stream id, frame count, pointer and emphasis byte).
bool ReadDvdLpcm(uint8_t infoByte, AudioProperties* out);
// Blu-ray LPCM: the 4-byte header at the start of every PES payload.
bool ReadBdLpcm(std::span<const uint8_t> es, AudioProperties* out);

}  // namespace zan::mxpar

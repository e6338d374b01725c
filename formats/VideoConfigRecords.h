// Bit depth and colour from the video configuration records that MP4 sample
// entries and Matroska codec private data share: the colour box ("colr"),
// the AV1 and VP9 configuration records ("av1C", "vpcC") and the HEVC
// decoder configuration record ("hvcC"), with the sequence parameter set
// it carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/ColourDescription.h"

namespace zan {

struct VideoCodingFacts {
    uint32_t bitDepth = 0;  // luma bits, 0 when the record does not say
    ColourDescription colour;
};

// "colr" payload: colour type (4); "nclx": primaries (2), transfer (2),
// matrix (2), the full range flag (top bit of 1); QuickTime's "nclc" the
// three without the flag. False for other types (ICC profiles) and short
// payloads.
bool ReadColourBox(std::span<const uint8_t> payload, ColourDescription* out);

// AV1CodecConfigurationRecord: marker and version (1), seq_profile (3
// bits) and seq_level_idx_0 (5), then seq_tier_0, high_bitdepth,
// twelve_bit, monochrome, the chroma subsampling and sample position: 8,
// 10 or 12 bits; then the configuration OBUs, whose sequence header gives
// the colour.
bool ReadAv1ConfigRecord(std::span<const uint8_t> record, VideoCodingFacts* out);

// VPCodecConfigurationRecord of a "vpcC" box (version 1, after its version
// and flags): profile (1), level (1), bit depth (4 bits), chroma
// subsampling (3), full range flag (1), primaries (1), transfer (1),
// matrix (1), then the codec initialization data.
bool ReadVpConfigRecord(std::span<const uint8_t> payload, VideoCodingFacts* out);

// The bit depth and colour of an H.264 or HEVC sequence parameter set NAL
// unit (header included, emulation prevention bytes in place): the luma
// bit depth, and the VUI's colour description where the set has one.
// False, and nothing filled, when the unit is not a valid set.
bool ReadH264SpsFacts(std::span<const uint8_t> nal, VideoCodingFacts* out);
bool ReadHevcSpsFacts(std::span<const uint8_t> nal, VideoCodingFacts* out);

// HEVCDecoderConfigurationRecord: the profile, tier and level (13 bytes
// from the version), min_spatial_segmentation (2), parallelism (1), chroma
// format (1), bit depth of luma - 8 (low 3 bits of 1), of chroma - 8 (1),
// frame rate and flags (3), then the arrays of parameter set NAL units:
// per array its type (1), a count (2), and per unit a 16-bit length and
// the unit.
bool ReadHevcConfigBitDepth(std::span<const uint8_t> record, uint32_t* bitDepth);
// The first sequence parameter set NAL unit of the record's arrays, whole;
// empty when there is none or it is cut.
std::span<const uint8_t> HevcConfigSps(std::span<const uint8_t> record);

}  // namespace zan

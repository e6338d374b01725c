// Readers of the video elementary-stream headers the engine takes the
// picture size, frame rate, bit rate and aspect ratio from. Each is given
// the first bytes of the stream (PES payload, start codes included) and
// fills what its header tells; false when the header is not found or is
// not valid.
#pragma once

#include <cstdint>
#include <span>

#include "StreamProperties.h"

namespace zan::mxpar {

// MPEG-1/2 video: sequence header (00 00 01 B3) and, for MPEG-2, the
// sequence extension (00 00 01 B5, id 1) that follows it.
bool ReadMpegVideoSequence(std::span<const uint8_t> es, VideoProperties* out);
// H.264: the first sequence parameter set (NAL type 7).
bool ReadH264Sps(std::span<const uint8_t> es, VideoProperties* out);
// HEVC: the first sequence parameter set (NAL type 33).
bool ReadHevcSps(std::span<const uint8_t> es, VideoProperties* out);
// VC-1 advanced profile sequence header (00 00 01 0F).
bool ReadVc1SequenceHeader(std::span<const uint8_t> es, VideoProperties* out);
// MPEG-4 Part 2 video object layer (00 00 01 20 to 2F).
bool ReadMpeg4Vol(std::span<const uint8_t> es, VideoProperties* out);

// The kind of video whose header shows first in the bytes, for streams
// whose container does not say (program streams).
enum class VideoKind { Unknown, Mpeg12, H264, Hevc, Vc1, Mpeg4 };
VideoKind SniffVideoKind(std::span<const uint8_t> es);

// Reads the header of the given kind.
bool ReadVideoHeader(VideoKind kind, std::span<const uint8_t> es, VideoProperties* out);

}  // namespace zan::mxpar

// The data packets of an ASF Data Object, read only for the presentation
// times of a video stream's frames, which give its frame rate when no
// Extended Stream Properties Object states one (ffmpeg writes none).
//
// Data Object body: file ID (16), total data packets (8), two reserved
// bytes, then packets of the fixed size of the File Properties Object.
// A packet:
//   error correction data   when the first byte has bit 7 set: that byte
//                           (data length in bits 0-3), then the data
//   length type flags (1)   bit 0 multiple payloads; the sizes of the
//                           sequence (bits 1-2), padding length (bits 3-4)
//                           and packet length (bits 5-6) fields
//   property flags (1)      the sizes of the replicated data length (bits
//                           0-1), offset into media object (2-3), media
//                           object number (4-5) and stream number (6-7)
//   packet length, sequence, padding length (0, 1, 2 or 4 bytes each)
//   send time (4, ms), duration (2)
//   [payload flags (1): count in bits 0-5, payload length size in 6-7]
//   payloads: stream number (bit 7: key frame), media object number,
//   offset into media object, replicated data length, replicated data
//   (media object size and presentation time, ms, when 8 bytes or more),
//   [payload length], payload data. A replicated data length of 1 marks a
//   compressed payload: the offset field is the presentation time, the
//   replicated byte its step, and the data a run of sub-payloads (a size
//   byte each), one whole media object apiece.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "io/ByteView.h"

namespace zan::asf {

// Bytes of packets read at most, and media objects taken at most.
inline constexpr uint64_t kMaxPacketBytes = 64 * 1024;
inline constexpr size_t kMaxPresentationTimes = 512;

// The presentation times (ms) of the media objects of one stream that
// start in the packets at the head of a Data Object body, in packet order.
// packetSize is the File Properties' fixed packet size (0: not usable).
std::vector<uint32_t> ReadPresentationTimes(ByteView dataBody, uint32_t packetSize, uint32_t stream);

// Frames per second from presentation times in milliseconds, sorted
// (frames are stored in decoding order): the frame duration is the slope
// of the line fitted through the times, a step of n median steps counting
// as n frames (frames not yet in the head of the data). None from fewer
// than two distinct times.
std::optional<double> FrameRateFromTimes(std::vector<uint32_t> times);

}  // namespace zan::asf

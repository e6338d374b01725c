/*
 * Guesses a stream's video kind from its start codes and hands the bytes to that kind's reader.
 * The two steps are separate, so a caller that already knows the kind can skip the guess.
 */
#include "VideoHeaders.h"

#include "formats/StartCodes.h"

namespace zan::mxpar {

VideoKind SniffVideoKind(std::span<const uint8_t> es) {
    VideoKind kind = VideoKind::Unknown;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> body) {
        // In the H.264 test the top bit must be clear, the type 7 and the reference bits non-zero:
        // 0x67 & 0x9F is 0x07.
        if (code == 0xB3) kind = VideoKind::Mpeg12;
        else if (code == 0x0F) kind = VideoKind::Vc1;
        else if (code >= 0x20 && code <= 0x2F) kind = VideoKind::Mpeg4;
        else if ((code & 0x9F) == 0x07 && body.size() > 3 && (code & 0x60) != 0) kind = VideoKind::H264;
        else if (code == 0x42 && body.size() > 2 && body[1] == 0x01) kind = VideoKind::Hevc;
        return kind != VideoKind::Unknown;
    });
    return kind;
}

bool ReadVideoHeader(VideoKind kind, std::span<const uint8_t> es, VideoProperties* out) {
    switch (kind) {
    case VideoKind::Mpeg12: return ReadMpegVideoSequence(es, out);
    case VideoKind::H264: return ReadH264Sps(es, out);
    case VideoKind::Hevc: return ReadHevcSps(es, out);
    case VideoKind::Vc1: return ReadVc1SequenceHeader(es, out);
    case VideoKind::Mpeg4: return ReadMpeg4Vol(es, out);
    case VideoKind::Unknown: break;
    }
    return false;
}

}  // namespace zan::mxpar

// Marks that cameras leave in the user data ("udta") of their MP4 and
// QuickTime files: stereoscopic (side-by-side) tags, the name of the
// camera's video encoder and a maker's information text; and the stereo
// outcome that turns those marks, or a multiview video configuration, into
// the stereoscopic media type with a layout and a per-view picture size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/ByteView.h"
#include "parsers/mp4/Mp4Context.h"

namespace zan {

enum class CprtTag { None, FullWidth, HalfWidth };

class Mp4CameraMarkers {
public:
    // Stereo layout codes reported as attribute 24.
    static constexpr uint32_t kLayoutHalfWidth = 2;
    static constexpr uint32_t kLayoutMultiview = 6;
    static constexpr uint32_t kLayoutFullWidth = 16;

    explicit Mp4CameraMarkers(Mp4Context& ctx) : ctx_(ctx) {}

    // Walks a "udta" payload.
    bool WalkUserData(ByteView body);

    // Attributes 1, 24, 25 and 26 from the marks found (only called when
    // the stereo switch is on).
    void ApplyStereoOutcome();

    // The tag that the last 11 bytes of a "cprt" payload carry.
    static CprtTag MatchCprtTag(std::string_view lastBytes);
    // True when a "file" payload starts with a picture-pipeline stereo tag
    // that ends there or is followed by a zero byte.
    static bool MatchFileTag(std::string_view payload);

private:
    void Copyright(ByteView& body);
    void FileName(ByteView& body);
    void CameraInfo(ByteView& body, uint64_t boxSize);

    Mp4Context& ctx_;
};

}  // namespace zan

// Stereoscopic (3D) signalling of WMV files and the outcome it gives.
//
// Three sources say that a file holds two views: the Extended Content
// Description descriptors "Stereoscopic" (bool) and "StereoscopicLayout"
// (a name), the Metadata Object record "NVIDIA Stereoscopic Video Format"
// (16 bytes: "NV3s", 0xA1 at byte 6, a layout byte at byte 10), and, with
// none of these, a frame size that is a known pair of full views side by
// side or over-under. Metadata records "AspectRatioX" and "AspectRatioY"
// give the pixel aspect of a view.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/MediaTypes.h"
#include "parsers/asf/AsfText.h"

namespace zan::asf {

// Layout codes (attribute 24).
enum StereoLayout : uint32_t {
    LayoutNone = 0,
    LayoutSideBySideRight = 1,
    LayoutSideBySideLeft = 2,
    LayoutOverUnderRight = 3,
    LayoutOverUnderLeft = 4,
    LayoutDualStream = 5,
    LayoutMultiStream = 6,
    // 7 to 14 come only from the layout byte of the vendor record.
};

struct StereoState {
    uint32_t flag = 0;
    uint32_t layout = LayoutNone;
    uint32_t aspectX = 0;
    uint32_t aspectY = 0;

    // An Extended Content Description descriptor; others are ignored.
    void TakeDescriptor(const NamedValue& descriptor);
    // A Metadata Object record; others are ignored.
    void TakeMetadataRecord(const NamedValue& record);
};

// 1 to 6 for the six layout names (any case), 0 for anything else.
uint32_t LayoutFromName(std::u16string_view name);
// 1 to 14 for the layout bytes 0xA0 to 0xAB, 0 for others.
uint32_t LayoutFromVendorByte(uint8_t layoutByte);

struct StereoOutcome {
    MediaTypeCode mediaType = MediaAsf;
    bool stereo = false;       // attributes 24, 25, 26 set
    uint32_t layout = 0;
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    bool hasAspect = false;    // attribute 27 set
    uint32_t aspectWidth = 0;  // display aspect of a view, in lowest terms
    uint32_t aspectHeight = 0;
};

// The outcome for a file with video whose first video stream is
// width x height; switchOn is the "Wmv3D" setting.
StereoOutcome DecideStereo(bool switchOn, const StereoState& state, uint32_t width, uint32_t height);

}  // namespace zan::asf

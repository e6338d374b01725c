/*
 * Gathers stereo hints into a StereoState and turns them, with the frame size, into an outcome.
 * The Take methods must have seen their descriptors and records before DecideStereo runs. A
 * nonzero flag makes the stored layout and aspect count; otherwise the frame size alone decides.
 */
#include "parsers/asf/AsfStereo.h"

#include <numeric>

#include "platform/Text.h"

namespace zan::asf {
namespace {

// The order is fixed: LayoutFromName returns index + 1 as the layout code, so SideBySideLF at
// index 1 gives 2.
constexpr std::u16string_view kLayoutNames[] = {u"SideBySideRF", u"SideBySideLF", u"OverUnderRT",
                                                u"OverUnderLT",  u"DualStream",   u"MultiStream"};

// The layout byte of the vendor record, from 0xA0.
constexpr uint32_t kVendorLayouts[12] = {2, 1, 4, 3, 7, 8, 9, 10, 11, 12, 13, 14};

struct FrameSize {
    uint32_t width;
    uint32_t height;
};
// Full frames that carry two views.
constexpr FrameSize kSideBySideSizes[] = {{3840, 1088}, {3840, 1080}, {2880, 1088}, {2880, 1080}, {2560, 720},
                                          {2048, 768},  {1920, 720},  {1920, 544},  {1920, 540},  {1440, 576},
                                          {1440, 480},  {1600, 600},  {1280, 480}};
constexpr FrameSize kOverUnderSizes[] = {{1920, 2176}, {1920, 2160}, {1440, 2176}, {1440, 2160}, {1280, 1440},
                                         {1024, 1536}, {960, 1440},  {960, 1088},  {960, 1080},  {720, 1152},
                                         {720, 960},   {800, 1200},  {640, 960}};

// Both dimensions must match exactly; 1920 x 1080 is in neither table and so stays a single view.
template <size_t N>
bool InSizes(const FrameSize (&sizes)[N], uint32_t width, uint32_t height) {
    for (const FrameSize& s : sizes) {
        if (s.width == width && s.height == height) return true;
    }
    return false;
}

// No layout is in both this set and that of HalvesHeight. Codes 0, 5 and 6 are in neither, so
// their views keep the full frame size.
bool HalvesWidth(uint32_t layout) {
    return layout == 1 || layout == 2 || (layout >= 9 && layout <= 12);
}
bool HalvesHeight(uint32_t layout) {
    return layout == 3 || layout == 4 || layout == 7 || layout == 8 || layout == 13 || layout == 14;
}

uint32_t U32Value(const NamedValue& v) { return v.value.LE32(); }

}  // namespace

uint32_t LayoutFromName(std::u16string_view name) {
    for (uint32_t i = 0; i < std::size(kLayoutNames); ++i) {
        if (EqualsNoCase(name, kLayoutNames[i])) return i + 1;
    }
    return LayoutNone;
}

uint32_t LayoutFromVendorByte(uint8_t layoutByte) {
    // The range check keeps the index within the 12 entries: 0xA4 gives index 4, layout 7.
    if (layoutByte < 0xA0 || layoutByte > 0xAB) return LayoutNone;
    return kVendorLayouts[layoutByte - 0xA0];
}

void StereoState::TakeDescriptor(const NamedValue& d) {
    if (EqualsNoCase(d.name, u"Stereoscopic") && d.type == ValueBool) {
        // The last descriptor wins, so a later 0 clears a flag set earlier.
        flag = U32Value(d);
    } else if (EqualsNoCase(d.name, u"StereoscopicLayout") && d.type == ValueString) {
        // The named layout replaces any other; an unknown name leaves it.
        if (const uint32_t named = LayoutFromName(ValueText(d)); named != LayoutNone) layout = named;
    }
}

void StereoState::TakeMetadataRecord(const NamedValue& r) {
    if (EqualsNoCase(r.name, u"NVIDIA Stereoscopic Video Format") && r.type == ValueBytes) {
        if (r.length != 16) return;
        // Bytes that ReadSome does not fill stay 0, and a layout byte of 0 maps to LayoutNone.
        uint8_t b[16] = {};
        r.value.ReadSome(b, sizeof b);
        // The signature only turns flag on. The layout test below looks at flag itself, so an
        // earlier Stereoscopic descriptor also lets byte 10 count.
        if (b[0] == 'N' && b[1] == 'V' && b[2] == '3' && b[3] == 's' && b[6] == 0xA1) flag = 1;
        // Never replaces a layout already set.
        if (flag != 0 && layout == LayoutNone) layout = LayoutFromVendorByte(b[10]);
    } else if (r.type == ValueU32 && r.length == 4) {
        if (EqualsNoCase(r.name, u"AspectRatioX")) aspectX = U32Value(r);
        if (EqualsNoCase(r.name, u"AspectRatioY")) aspectY = U32Value(r);
    }
}

StereoOutcome DecideStereo(bool switchOn, const StereoState& state, uint32_t width, uint32_t height) {
    StereoOutcome out;
    if (!switchOn) return out;
    if (state.flag == 0) {
        // No signalling: a frame size that is two known views.
        if (InSizes(kSideBySideSizes, width, height)) {
            // A 1920 x 540 frame gives two 960 x 540 views. No display aspect is set on this path,
            // even if aspect records were read.
            out = {MediaStereoAsf, true, LayoutSideBySideLeft, width / 2, height};
        } else if (InSizes(kOverUnderSizes, width, height)) {
            out = {MediaStereoAsf, true, LayoutOverUnderLeft, width, height / 2};
        }
        return out;
    }
    out.mediaType = MediaStereoAsf;
    out.stereo = true;
    out.layout = state.layout;
    // The shift is signed so that a negative stored height keeps its sign: -1080 becomes -540,
    // where an unsigned shift would give a huge positive number.
    uint32_t w = static_cast<uint32_t>(static_cast<int32_t>(width) >> (HalvesWidth(state.layout) ? 1 : 0));
    uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(height) >> (HalvesHeight(state.layout) ? 1 : 0));
    // Stored before the pixel aspect is applied, because w and h are reused below for the ratio.
    out.viewWidth = w;
    out.viewHeight = h;
    // Both factors are needed; with one missing, pixels count as square. For 1920 x 1080 in layout
    // 1, the view is 960 x 1080 and reduces to 8:9; with aspect 2:1 it becomes 1920:1080, which
    // reduces to 16:9.
    if (state.aspectX != 0 && state.aspectY != 0) {
        w *= state.aspectX;
        h *= state.aspectY;
    }
    // A pair with a 0 reduces the other value to 1; 0 : 0 stays.
    if (const uint32_t g = std::gcd(w, h); g != 0) {
        w /= g;
        h /= g;
    }
    out.hasAspect = true;
    out.aspectWidth = w;
    out.aspectHeight = h;
    return out;
}

}  // namespace zan::asf

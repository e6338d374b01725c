/*
 * Recognises H.264 and HEVC byte streams, reads their first usable sequence parameter set and
 * counts their pictures. StartsLikeAnnexB is a cheap test of the first bytes, ReadAnnexB then
 * settles the codec by parsing, and CountPictures needs that codec to know where a slice header
 * begins. In AnnexBInfo the codec field says which of the two parsed sets holds the values.
 */
#include "parsers/elementary/AnnexBStream.h"

#include "formats/H264Profiles.h"
#include "formats/StartCodes.h"

namespace zan::elementary {
namespace {

constexpr size_t kMaxLeadingZeros = 16;
constexpr uint8_t kH264Sps = 7;
constexpr uint8_t kHevcSps = 33;

// Accepts the types a stream plausibly opens with: slices, supplemental information, parameter
// sets and the access unit delimiter.
bool IsH264Header(const uint8_t* nal, size_t size) {
    if (size < 1 || (nal[0] & 0x80) != 0) return false;
    switch (nal[0] & 0x1F) {
        case 1: case 5: case 6: case 7: case 8: case 9: return true;
        default: return false;
    }
}

bool IsHevcHeader(const uint8_t* nal, size_t size) {
    // Forbidden bit and the layer id's top bit clear; layer 0; a temporal
    // id plus 1 that is not 0.
    if (size < 2 || (nal[0] & 0x81) != 0 || (nal[1] & 0xF8) != 0 || (nal[1] & 0x07) == 0) return false;
    const uint8_t type = nal[0] >> 1;
    // Types 32 to 35 are the parameter sets and the access unit delimiter, 39 and 40 supplemental
    // information.
    return type <= 21 || (type >= 32 && type <= 35) || type == 39 || type == 40;
}

// A parameter set must have a nal_ref_idc other than 0, so 0x67 passes and 0x07 does not.
bool IsH264Sps(std::span<const uint8_t> nal) {
    return !nal.empty() && (nal[0] & 0x80) == 0 && (nal[0] & 0x60) != 0 && (nal[0] & 0x1F) == kH264Sps;
}

bool IsHevcSps(std::span<const uint8_t> nal) {
    return IsHevcHeader(nal.data(), nal.size()) && (nal[0] >> 1) == kHevcSps;
}

// HEVC general_profile_idc names (annex A).
const char16_t* HevcProfileName(uint8_t profile) {
    switch (profile) {
        case 1: return u"Main";
        case 2: return u"Main 10";
        case 3: return u"Main Still Picture";
        case 4: return u"Format Range Extensions";
        case 5: return u"High Throughput";
        case 9: return u"Screen Content Coding";
        default: return nullptr;
    }
}

}  // namespace

double AnnexBInfo::FrameRate() const {
    const uint32_t ticks = codec == AnnexBCodec::H264 ? h264.unitsInTick : hevc.unitsInTick;
    const uint32_t scale = codec == AnnexBCodec::H264 ? h264.timeScale : hevc.timeScale;
    if (ticks == 0 || scale == 0) return 0.0;
    // An H.264 clock of 50 over 1 is thus 25 frames a second, the same HEVC clock 50.
    const double rate = static_cast<double>(scale) / ticks / (codec == AnnexBCodec::H264 ? 2.0 : 1.0);
    // A clock beyond any picture rate is no frame rate.
    return rate <= 1000.0 ? rate : 0.0;
}

std::u16string AnnexBInfo::ProfileName() const {
    if (codec == AnnexBCodec::H264) return H264ProfileLevelName(h264.profile, h264.level);
    std::u16string name = u"HEVC";
    if (const char16_t* profile = HevcProfileName(hevc.profile)) {
        name += u' ';
        name += profile;
    }
    if (hevc.level != 0) {
        // level_idc is 30 times the level: 93 is 3.1.
        const uint32_t tenths = hevc.level / 3;
        name += u"@L" + std::u16string(1, static_cast<char16_t>(u'0' + (tenths / 10) % 10)) + u"." +
                std::u16string(1, static_cast<char16_t>(u'0' + tenths % 10));
        if (hevc.highTier) name += u" High tier";
    }
    return name;
}

bool StartsLikeAnnexB(std::span<const uint8_t> head) {
    size_t zeros = 0;
    while (zeros < head.size() && zeros <= kMaxLeadingZeros && head[zeros] == 0) ++zeros;
    // The loop above may count one zero past the limit, which is how too long a run is told from
    // one that just fits. At least one byte must follow the start code.
    if (zeros < 2 || zeros > kMaxLeadingZeros || zeros + 1 >= head.size() || head[zeros] != 1) return false;
    const uint8_t* nal = head.data() + zeros + 1;
    const size_t size = head.size() - zeros - 1;
    return IsH264Header(nal, size) || IsHevcHeader(nal, size);
}

std::optional<AnnexBInfo> ReadAnnexB(std::span<const uint8_t> head, bool preferHevc) {
    std::optional<AnnexBInfo> found;
    ForEachStartCode(head, [&](uint8_t, std::span<const uint8_t> nal) {
        // Each unit starts with an empty record. A failed attempt may leave values in its own
        // half, which the codec field keeps out of use.
        AnnexBInfo info;
        const auto tryH264 = [&] {
            if (!IsH264Sps(nal) || !ReadH264Sps(nal, &info.h264)) return false;
            info.codec = AnnexBCodec::H264;
            return true;
        };
        const auto tryHevc = [&] {
            if (!IsHevcSps(nal) || !ReadHevcSps(nal, &info.hevc)) return false;
            info.codec = AnnexBCodec::Hevc;
            return true;
        };
        const bool read = preferHevc ? (tryHevc() || tryH264()) : (tryH264() || tryHevc());
        // Returning false moves on to the next unit, so a damaged set does not hide a later good
        // one.
        if (!read) return false;
        // The parser saw the whole unit; only the stored copy is cut to the limit.
        info.sps.assign(nal.begin(), nal.begin() + static_cast<ptrdiff_t>(std::min(nal.size(), kMaxSetBytes)));
        // The next start code's leading zero of a 4-byte prefix is not part
        // of the set.
        while (info.sps.size() > 1 && info.sps.back() == 0) info.sps.pop_back();
        found = std::move(info);
        return true;
    });
    return found;
}

uint64_t CountPictures(std::span<const uint8_t> stream, AnnexBCodec codec) {
    uint64_t pictures = 0;
    ForEachStartCode(stream, [&](uint8_t first, std::span<const uint8_t> nal) {
        if (codec == AnnexBCodec::H264) {
            // Later slices of a picture start at a macroblock above 0, whose code begins with a 0
            // bit, so a picture of three slices counts once.
            const uint8_t type = first & 0x1F;
            // first_mb_in_slice is ue(v): 0 is the single bit 1.
            if ((type == 1 || type == 5) && nal.size() > 1 && (nal[1] & 0x80) != 0) ++pictures;
        } else if ((first >> 1) < 32 && nal.size() > 2 && (nal[2] & 0x80) != 0) {
            // Types below 32 are slice segments; the flag is the top bit of the byte after the two
            // header bytes.
            ++pictures;
        }
        return false;
    });
    return pictures;
}

}  // namespace zan::elementary

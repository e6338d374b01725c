#include "parsers/codec/AvcConfig.h"

#include "core/AttributeKeys.h"
#include "io/BitReader.h"
#include "parsers/mp4/Mp4ProfileNames.h"

namespace zan {
namespace {

constexpr uint8_t kNalSps = 7;
constexpr uint8_t kNalPps = 8;

// A bit reader over the RBSP up to the byte that holds the stop bit.
// BitReader cannot hand out the very last bit of its buffer, so one zero
// byte is kept after it.
struct RbspBits {
    std::vector<uint8_t> bytes;
    BitReader br;

    explicit RbspBits(std::vector<uint8_t> rbsp) : bytes(std::move(rbsp)) {
        size_t last = bytes.size();
        while (last > 0 && bytes[last - 1] == 0) --last;
        bytes.resize(last);
        if (last == 0) return;
        bytes.push_back(0);
        br = BitReader(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    bool Empty() const { return br.data == nullptr; }
};

// Profiles whose sequence parameter set carries the chroma format, bit
// depths and scaling matrices (clause 7.3.2.1.1).
bool HasChromaInfo(uint32_t profile) {
    switch (profile) {
        case 100: case 110: case 122: case 244: case 44: case 83:
        case 86: case 118: case 128: case 138: case 139: case 134: case 135:
            return true;
        default:
            return false;
    }
}

// scaling_list(): only stepped over (clause 7.3.2.1.1.1).
void SkipScalingList(BitReader* br, int size) {
    int32_t last = 8;
    int32_t next = 8;
    for (int j = 0; j < size && !br->failed; ++j) {
        if (next != 0) {
            // delta_scale is -128..127 in a valid stream; any 32-bit code
            // still wraps modulo 256 without overflow.
            const int64_t delta = ReadSe(br);
            next = static_cast<int32_t>(((last + delta) % 256 + 256) % 256);
        }
        if (next != 0) last = next;
    }
}

}  // namespace

std::vector<uint8_t> NalPayload(const uint8_t* nal, size_t size) {
    std::vector<uint8_t> rbsp;
    if (size < 2) return rbsp;
    rbsp.reserve(size - 1);
    int zeros = 0;
    for (size_t i = 1; i < size; ++i) {
        const uint8_t b = nal[i];
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        rbsp.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return rbsp;
}

bool ReadSpsPictureSize(const uint8_t* nal, size_t size, PictureSize* out) {
    RbspBits bits(NalPayload(nal, size));
    if (bits.Empty()) return false;
    BitReader* br = &bits.br;
    const uint32_t profile = ReadBits(8, br);
    ReadBits(8, br);  // constraint flags, reserved bits
    ReadBits(8, br);  // level_idc
    ReadUe(br);       // seq_parameter_set_id
    uint32_t chromaFormat = 1;
    bool separatePlanes = false;
    if (HasChromaInfo(profile)) {
        chromaFormat = ReadUe(br);
        if (chromaFormat > 3) return false;
        if (chromaFormat == 3) separatePlanes = ReadFlag(br) != 0;
        ReadUe(br);  // bit_depth_luma_minus8
        ReadUe(br);  // bit_depth_chroma_minus8
        ReadFlag(br);  // qpprime_y_zero_transform_bypass_flag
        if (ReadFlag(br)) {  // seq_scaling_matrix_present_flag
            const int lists = chromaFormat != 3 ? 8 : 12;
            for (int i = 0; i < lists && !br->failed; ++i) {
                if (ReadFlag(br)) SkipScalingList(br, i < 6 ? 16 : 64);
            }
        }
    }
    ReadUe(br);  // log2_max_frame_num_minus4
    const uint32_t pocType = ReadUe(br);
    if (pocType == 0) {
        ReadUe(br);  // log2_max_pic_order_cnt_lsb_minus4
    } else if (pocType == 1) {
        ReadFlag(br);  // delta_pic_order_always_zero_flag
        ReadSe(br);    // offset_for_non_ref_pic
        ReadSe(br);    // offset_for_top_to_bottom_field
        const uint32_t cycle = ReadUe(br);
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && !br->failed; ++i) ReadSe(br);
    } else if (pocType != 2) {
        return false;
    }
    ReadUe(br);    // max_num_ref_frames
    ReadFlag(br);  // gaps_in_frame_num_value_allowed_flag
    const uint64_t widthMbs = uint64_t{ReadUe(br)} + 1;
    const uint64_t heightMapUnits = uint64_t{ReadUe(br)} + 1;
    const uint32_t frameMbsOnly = ReadFlag(br);
    if (!frameMbsOnly) ReadFlag(br);  // mb_adaptive_frame_field_flag
    ReadFlag(br);  // direct_8x8_inference_flag
    uint64_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (ReadFlag(br)) {
        cropLeft = ReadUe(br);
        cropRight = ReadUe(br);
        cropTop = ReadUe(br);
        cropBottom = ReadUe(br);
    }
    if (br->failed) return false;

    // Crop units (clause 7.4.2.1.1): chroma samples for 4:2:0 and 4:2:2
    // horizontally, for 4:2:0 vertically; field pictures count twice.
    const uint32_t chromaArrayType = separatePlanes ? 0 : chromaFormat;
    const uint64_t unitX = (chromaArrayType == 1 || chromaArrayType == 2) ? 2 : 1;
    const uint64_t unitY = (chromaArrayType == 1 ? 2 : 1) * (2 - frameMbsOnly);
    const uint64_t fullWidth = widthMbs * 16;
    const uint64_t fullHeight = heightMapUnits * 16 * (2 - frameMbsOnly);
    const uint64_t cropX = unitX * (cropLeft + cropRight);
    const uint64_t cropY = unitY * (cropTop + cropBottom);
    if (cropX >= fullWidth || cropY >= fullHeight || fullWidth > UINT32_MAX || fullHeight > UINT32_MAX) return false;
    out->width = static_cast<uint32_t>(fullWidth - cropX);
    out->height = static_cast<uint32_t>(fullHeight - cropY);
    return true;
}

void ReadSpsProfileLevel(const uint8_t* nal, size_t size, AttributeStore& attributes) {
    const std::vector<uint8_t> rbsp = NalPayload(nal, size);
    // The last readable byte is the one holding the stop bit.
    size_t last = rbsp.size();
    while (last > 0 && rbsp[last - 1] == 0) --last;
    if (last == 0) return;
    BitReader reader(rbsp.data(), static_cast<int32_t>(last));
    BitReader* br = &reader;
    const uint32_t profile = ReadBits(8, br);
    if (br->failed) return;
    attributes.SetU32(KeyH264Profile, profile);
    if (!IsNamedH264Profile(profile)) return;
    // constraint_set0..3 flags and 4 reserved bits, then level_idc.
    ReadBits(4, br);
    ReadBits(4, br);
    const uint32_t level = ReadBits(8, br);
    if (br->failed) return;
    attributes.SetU32(KeyH264Level, level);
    const std::u16string name = H264ProfileLevelName(static_cast<uint8_t>(profile), static_cast<uint8_t>(level));
    if (!name.empty()) attributes.SetString(KeyProfileName, name);
}

// AVCDecoderConfigurationRecord: version (1), profile (1), profile
// compatibility (1), level (1), length size (1), SPS count (low 5 bits),
// each SPS as a 16-bit length and the NAL unit, PPS count (1), each PPS
// likewise.
size_t ReadAvcConfigurationRecord(ByteCursor& c, AttributeStore& attributes, PictureSize* size) {
    const size_t start = c.Position();
    c.Skip(1);
    if (!c.Has(1)) return c.Position() - start;
    const uint8_t profile = c.U8();
    attributes.SetU32(KeyH264Profile, profile);
    c.Skip(1);
    if (!c.Has(1)) return c.Position() - start;
    const uint8_t level = c.U8();
    attributes.SetU32(KeyH264Level, level);
    const std::u16string name = H264ProfileLevelName(profile, level);
    if (!name.empty()) attributes.SetString(KeyProfileName, name);

    c.Skip(1);
    const uint32_t spsCount = c.U8() & 31u;
    for (uint32_t i = 0; i < spsCount && !c.Failed(); ++i) {
        const uint16_t length = c.BE16();
        if (length == 0 || c.Failed()) continue;
        if (!c.Has(length)) {
            c.Skip(length);
            break;
        }
        const auto* nal = reinterpret_cast<const uint8_t*>(c.Bytes(length).data());
        // Only the first set is kept; the others are stepped over.
        if (i == 0 && (nal[0] & 31u) == kNalSps) {
            attributes.SetBlob(KeySps, nal, length);
            ReadSpsProfileLevel(nal, length, attributes);
            PictureSize picture;
            if (size != nullptr && ReadSpsPictureSize(nal, length, &picture)) *size = picture;
        }
    }
    const uint8_t ppsCount = c.U8();
    if (ppsCount != 0 && !c.Failed()) {
        const uint16_t length = c.BE16();
        if (length != 0 && c.Has(length)) {
            const auto* nal = reinterpret_cast<const uint8_t*>(c.Bytes(length).data());
            if ((nal[0] & 31u) == kNalPps) attributes.SetBlob(KeyPps, nal, length);
        } else if (length != 0) {
            c.Skip(length);
        }
    }
    return c.Position() - start;
}

size_t ReadAvcConfiguration(ByteCursor& c, AttributeStore& attributes) {
    const size_t start = c.Position();
    c.Skip(8);  // size and type
    ReadAvcConfigurationRecord(c, attributes);
    return c.Position() - start;
}

}  // namespace zan

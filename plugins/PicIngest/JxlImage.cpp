#include "plugins/PicIngest/JxlImage.h"

#include <algorithm>
#include <vector>

#include "formats/ExifReader.h"
#include "formats/IsoBox.h"
#include "formats/PictureSignatures.h"

namespace zan::ingest {
namespace {

// The headers read here fit in far fewer bytes.
constexpr size_t kHeaderBytes = 256;
constexpr uint32_t kMaxBoxes = 1024;

// Bits of the codestream, least significant bit of each byte first.
class Bits {
public:
    explicit Bits(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint32_t Read(uint32_t n) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (position_ >= bytes_.size() * 8) {
                ranOut_ = true;
                return 0;
            }
            value |= static_cast<uint32_t>((bytes_[position_ / 8] >> (position_ % 8)) & 1) << i;
            ++position_;
        }
        return value;
    }
    bool Bool() { return Read(1) != 0; }
    // A U32 field: a 2-bit selector picks one of four distributions, each
    // a number of bits (0: none) and an offset added to them.
    struct Distribution {
        uint32_t bits, offset;
    };
    uint32_t U32(Distribution d0, Distribution d1, Distribution d2, Distribution d3) {
        const Distribution d[4] = {d0, d1, d2, d3};
        const Distribution& chosen = d[Read(2)];
        return Read(chosen.bits) + chosen.offset;
    }
    bool RanOut() const { return ranOut_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t position_ = 0;
    bool ranOut_ = false;
};

using D = Bits::Distribution;

constexpr uint32_t kRatios[7][2] = {{1, 1}, {12, 10}, {4, 3}, {3, 2}, {16, 9}, {5, 4}, {2, 1}};

void ReadSize(Bits& b, uint32_t* width, uint32_t* height) {
    const bool small = b.Bool();
    const auto dimension = [&]() -> uint32_t {
        if (small) return (b.Read(5) + 1) * 8;
        return b.U32(D{9, 1}, D{13, 1}, D{18, 1}, D{30, 1});
    };
    *height = dimension();
    const uint32_t ratio = b.Read(3);
    *width = ratio == 0 ? dimension()
                        : static_cast<uint32_t>(uint64_t{*height} * kRatios[ratio - 1][0] / kRatios[ratio - 1][1]);
}

void SkipPreview(Bits& b) {
    const bool div8 = b.Bool();
    const auto dimension = [&] {
        if (div8) {
            b.U32(D{0, 16}, D{0, 32}, D{5, 1}, D{9, 33});
        } else {
            b.U32(D{6, 1}, D{8, 65}, D{10, 321}, D{12, 1345});
        }
    };
    dimension();
    if (b.Read(3) == 0) dimension();
}

void SkipAnimation(Bits& b) {
    b.U32(D{0, 100}, D{0, 1000}, D{10, 1}, D{30, 1});
    b.U32(D{0, 1}, D{0, 1001}, D{8, 1}, D{10, 1});
    b.U32(D{0, 0}, D{3, 0}, D{16, 0}, D{32, 0});
    b.Bool();
}

void SkipBitDepth(Bits& b) {
    if (b.Bool()) {  // floating point samples
        b.U32(D{0, 32}, D{0, 16}, D{0, 24}, D{6, 1});
        b.Read(4);
    } else {
        b.U32(D{0, 8}, D{0, 10}, D{0, 12}, D{6, 1});
    }
}

// The codestream's headers, from bytes that start at its signature.
bool ReadHeaders(const std::vector<uint8_t>& bytes, PictureFacts* facts) {
    Bits b(bytes);
    if (b.Read(8) != 0xFF || b.Read(8) != 0x0A) return false;
    uint32_t width = 0, height = 0;
    ReadSize(b, &width, &height);
    if (b.RanOut() || width == 0 || height == 0) return false;
    facts->width = width;
    facts->height = height;
    facts->codec = "JXL";
    uint32_t orientation = 1;
    if (!b.Bool()) {  // not all default
        if (b.Bool()) {  // extra fields
            orientation = b.Read(3) + 1;
            if (b.Bool()) {
                uint32_t w = 0, h = 0;
                ReadSize(b, &w, &h);
            }
            if (b.Bool()) SkipPreview(b);
            facts->animated = b.Bool();
            if (facts->animated) SkipAnimation(b);
        }
        SkipBitDepth(b);
        b.Bool();  // 16-bit buffers sufficient
        const uint32_t extra = b.U32(D{0, 0}, D{0, 1}, D{4, 2}, D{12, 1});
        if (extra > 0) {
            const bool allDefault = b.Bool();
            facts->alpha = allDefault || b.U32(D{0, 0}, D{0, 1}, D{4, 2}, D{6, 18}) == 0;
        }
    }
    if (b.RanOut()) {
        // The size came whole; what follows was cut short: none of it counts.
        orientation = 1;
        facts->animated = facts->alpha = false;
    }
    facts->transformKnown = TransformOfOrientation(orientation, &facts->rotation, &facts->mirrored);
    return true;
}

// Up to kHeaderBytes of the codestream, from jxlc or the jxlp parts in
// order; the Exif facts of an Exif box on the way.
std::vector<uint8_t> ContainerCodestream(ByteView file, ExifFacts* exif) {
    std::vector<uint8_t> bytes;
    ByteView top = file;
    top.Seek(file.Begin());
    for (uint32_t i = 0; i < kMaxBoxes && bytes.size() < kHeaderBytes; ++i) {
        std::optional<IsoBox> box = NextIsoBox(top);
        if (!box) break;
        ByteView payload = box->payload;
        if (box->type == FourCC("jxlp")) payload.Skip(4);  // the part's index
        if (box->type == FourCC("jxlc") || box->type == FourCC("jxlp")) {
            uint8_t part[kHeaderBytes];
            const size_t n = payload.ReadSome(part, kHeaderBytes - bytes.size());
            bytes.insert(bytes.end(), part, part + n);
        } else if (box->type == FourCC("Exif")) {
            const uint32_t offset = payload.BE32();
            if (!payload.RanOut() && payload.Skip(offset)) ReadExifFacts(SkipExifPrefix(payload.Rest()), exif);
        }
    }
    return bytes;
}

}  // namespace

bool ReadJxl(ByteView file, PictureFacts* facts) {
    const PictureSignature signature = IdentifyPicture(file);
    std::vector<uint8_t> bytes;
    if (signature == PictureSignature::JxlCodestream) {
        ByteView v = file;
        v.Seek(file.Begin());
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(kHeaderBytes, v.Left())));
        v.Read(bytes.data(), bytes.size());
    } else if (signature == PictureSignature::JxlContainer) {
        bytes = ContainerCodestream(file, &facts->exif);
    } else {
        return false;
    }
    return ReadHeaders(bytes, facts);
}

}  // namespace zan::ingest

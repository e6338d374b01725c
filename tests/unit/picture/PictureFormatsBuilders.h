// Builders for the picture formats beyond the original table: HEIF and
// AVIF item boxes, WebP chunks, JPEG XL codestream headers, JPEG 2000
// boxes, icon directories and CR3 movie boxes, written with the shared
// byte builder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace zantest {

// A HEIF file: ftyp, a meta box of items, and mdat with the items' data.
class HeifBuilder {
public:
    explicit HeifBuilder(std::string major = "heic", std::vector<std::string> compatible = {"mif1", "heic"})
        : major_(std::move(major)), compatible_(std::move(compatible)) {}

    HeifBuilder& Item(uint32_t id, std::string type, bool hidden = false) {
        items_.push_back({id, std::move(type), hidden});
        return *this;
    }
    HeifBuilder& Primary(uint32_t id) {
        primary_ = id;
        return *this;
    }
    // A property box; its index (from 1) is the order of the calls.
    uint16_t Property(const Bytes& box) {
        properties_.push_back(box);
        return static_cast<uint16_t>(properties_.size());
    }
    HeifBuilder& Associate(uint32_t id, std::vector<uint16_t> indices) {
        associations_.push_back({id, std::move(indices)});
        return *this;
    }
    HeifBuilder& Reference(std::string type, uint32_t from, std::vector<uint32_t> to) {
        references_.push_back({std::move(type), from, std::move(to)});
        return *this;
    }
    // The item's data, in mdat (construction method 0) or idat (1).
    HeifBuilder& Data(uint32_t id, const Bytes& data, bool inIdat = false) {
        data_.push_back({id, data, inIdat});
        return *this;
    }
    // Boxes after the meta box (a moov, say).
    HeifBuilder& After(const Bytes& boxes) {
        after_.Append(boxes);
        return *this;
    }

    static Bytes Ispe(uint32_t w, uint32_t h) { return Bytes().OpenBox("ispe").BE32(0).BE32(w).BE32(h).Close(); }
    static Bytes Irot(uint8_t angle) { return Bytes().OpenBox("irot").U8(angle).Close(); }
    static Bytes Imir(uint8_t axis) { return Bytes().OpenBox("imir").U8(axis).Close(); }
    static Bytes AuxC(std::string_view urn) { return Bytes().OpenBox("auxC").BE32(0).Text(urn).U8(0).Close(); }
    static Bytes Pixi() { return Bytes().OpenBox("pixi").BE32(0).U8(3).U8(8).U8(8).U8(8).Close(); }

    Bytes Build() const {
        // The meta box's size does not depend on the offsets it holds.
        const size_t metaAt = Ftyp().size();
        const size_t metaSize = Meta(0).size();
        return Ftyp().Append(Meta(metaAt + metaSize + 8)).Append(Mdat()).Append(after_);
    }

private:
    struct ItemSpec {
        uint32_t id;
        std::string type;
        bool hidden;
    };
    struct AssociationSpec {
        uint32_t id;
        std::vector<uint16_t> indices;
    };
    struct ReferenceSpec {
        std::string type;
        uint32_t from;
        std::vector<uint32_t> to;
    };
    struct DataSpec {
        uint32_t id;
        Bytes bytes;
        bool inIdat;
    };

    Bytes Ftyp() const {
        Bytes b;
        b.OpenBox("ftyp").Text(major_).BE32(0);
        for (const std::string& c : compatible_) b.Text(c);
        return b.Close();
    }
    Bytes Mdat() const {
        Bytes b;
        b.OpenBox("mdat");
        for (const DataSpec& d : data_) {
            if (!d.inIdat) b.Append(d.bytes);
        }
        return b.Close();
    }
    // mdatPayload: the file offset of the mdat box's payload.
    Bytes Meta(size_t mdatPayload) const {
        Bytes m;
        m.OpenBox("meta").BE32(0);
        m.OpenBox("hdlr").BE32(0).BE32(0).Text("pict").Zeros(12).U8(0).Close();
        if (primary_ != 0) m.OpenBox("pitm").BE32(0).BE16(static_cast<uint16_t>(primary_)).Close();
        m.OpenBox("iinf").BE32(0).BE16(static_cast<uint16_t>(items_.size()));
        for (const ItemSpec& i : items_) {
            m.OpenBox("infe").U8(2).BE24(i.hidden ? 1 : 0).BE16(static_cast<uint16_t>(i.id)).BE16(0).Text(i.type).U8(0).Close();
        }
        m.Close();
        // iloc version 1: 4-byte offsets and lengths, no base offset.
        m.OpenBox("iloc").U8(1).BE24(0).U8(0x44).U8(0x00).BE16(static_cast<uint16_t>(data_.size()));
        size_t mdatAt = mdatPayload, idatAt = 0;
        for (const DataSpec& d : data_) {
            m.BE16(static_cast<uint16_t>(d.id)).BE16(d.inIdat ? 1 : 0).BE16(0).BE16(1);
            m.BE32(static_cast<uint32_t>(d.inIdat ? idatAt : mdatAt)).BE32(static_cast<uint32_t>(d.bytes.size()));
            (d.inIdat ? idatAt : mdatAt) += d.bytes.size();
        }
        m.Close();
        if (idatAt != 0) {
            m.OpenBox("idat");
            for (const DataSpec& d : data_) {
                if (d.inIdat) m.Append(d.bytes);
            }
            m.Close();
        }
        m.OpenBox("iprp").OpenBox("ipco");
        for (const Bytes& p : properties_) m.Append(p);
        m.Close().OpenBox("ipma").BE32(0).BE32(static_cast<uint32_t>(associations_.size()));
        for (const AssociationSpec& a : associations_) {
            m.BE16(static_cast<uint16_t>(a.id)).U8(static_cast<uint8_t>(a.indices.size()));
            for (uint16_t index : a.indices) m.U8(static_cast<uint8_t>(index));
        }
        m.Close().Close();
        if (!references_.empty()) {
            m.OpenBox("iref").BE32(0);
            for (const ReferenceSpec& r : references_) {
                m.OpenBox(r.type).BE16(static_cast<uint16_t>(r.from)).BE16(static_cast<uint16_t>(r.to.size()));
                for (uint32_t to : r.to) m.BE16(static_cast<uint16_t>(to));
                m.Close();
            }
            m.Close();
        }
        return m.Close();
    }

    std::string major_;
    std::vector<std::string> compatible_;
    std::vector<ItemSpec> items_;
    uint32_t primary_ = 0;
    std::vector<Bytes> properties_;
    std::vector<AssociationSpec> associations_;
    std::vector<ReferenceSpec> references_;
    std::vector<DataSpec> data_;
    Bytes after_;
};

// A one-image HEIF picture of the given size.
inline Bytes HeifPicture(uint32_t width, uint32_t height, const std::string& type = "hvc1",
                         const std::string& brand = "heic") {
    HeifBuilder b(brand, {"mif1", brand});
    b.Item(1, type).Primary(1);
    const uint16_t ispe = b.Property(HeifBuilder::Ispe(width, height));
    b.Associate(1, {ispe}).Data(1, Bytes().Zeros(16));
    return b.Build();
}

// Bits least significant first, as JPEG XL packs its headers.
class LsbBits {
public:
    LsbBits& Put(uint32_t bits, uint32_t value) {
        for (uint32_t i = 0; i < bits; ++i) {
            if (count_ % 8 == 0) bytes_.U8(0);
            if ((value >> i) & 1) bytes_[bytes_.size() - 1] |= static_cast<uint8_t>(1u << (count_ % 8));
            ++count_;
        }
        return *this;
    }
    LsbBits& Flag(bool on) { return Put(1, on ? 1 : 0); }
    // A U32 field: the selector, then the value less the distribution's
    // offset in its bits.
    LsbBits& U32(uint32_t selector, uint32_t bits, uint32_t valueLessOffset) {
        return Put(2, selector).Put(bits, valueLessOffset);
    }
    Bytes Done() const { return bytes_; }

private:
    Bytes bytes_;
    size_t count_ = 0;
};

// A JPEG XL codestream whose size header states width x height (not the
// small form, width coded), then image metadata with the given
// orientation, animation flag and an alpha channel.
inline Bytes JxlCodestream(uint32_t width, uint32_t height, uint32_t orientation = 1, bool animated = false,
                           bool alpha = false) {
    LsbBits b;
    b.Put(8, 0xFF).Put(8, 0x0A);
    b.Flag(false).U32(3, 30, height - 1).Put(3, 0).U32(3, 30, width - 1);
    const bool allDefault = orientation == 1 && !animated && !alpha;
    b.Flag(allDefault);
    if (!allDefault) {
        const bool extra = orientation != 1 || animated;
        b.Flag(extra);
        if (extra) {
            b.Put(3, orientation - 1).Flag(false).Flag(false).Flag(animated);
            if (animated) b.Put(2, 0).Put(2, 0).Put(2, 0).Flag(false);  // 100/1 ticks, no loops, no time codes
        }
        b.Flag(false).Put(2, 0);  // integer samples, 8 bits
        b.Flag(true);             // 16-bit buffers suffice
        if (alpha) {
            b.Put(2, 1).Flag(true);  // one extra channel, all default: alpha
        } else {
            b.Put(2, 0);
        }
    }
    return b.Done().Zeros(16);
}

}  // namespace zantest

#include "plugins/PicIngest/HeifImage.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "formats/ExifReader.h"
#include "formats/IsoBox.h"

namespace zan::ingest {
namespace {

// Far more than any camera or tool writes (a grid of 48 tiles, a burst of
// a few hundred images); what lies beyond is not read.
constexpr uint32_t kMaxItems = 4096;
constexpr uint32_t kMaxProperties = 4096;
constexpr uint32_t kMaxAssociations = 64;
constexpr uint32_t kMaxReferences = 4096;
constexpr uint32_t kMaxTargets = 65536;  // over all references
constexpr uint32_t kMaxBoxes = 1024;

// Item types that are images (coded, or derived from others).
constexpr uint32_t kImageTypes[] = {FourCC("hvc1"), FourCC("av01"), FourCC("grid"), FourCC("iovl"), FourCC("iden"),
                                    FourCC("jpeg"), FourCC("avc1"), FourCC("unci"), FourCC("j2k1"), FourCC("vvc1")};

struct Item {
    uint32_t id = 0;
    uint32_t type = 0;
    bool hidden = false;
    // The first extent of its data, when iloc gives one.
    bool located = false;
    uint8_t method = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    uint32_t extents = 0;
    std::vector<uint16_t> properties;  // indices into ipco, from 1
};

struct Property {
    uint32_t type;
    ByteView payload;
};

struct Reference {
    uint32_t type = 0;
    uint32_t from = 0;
    std::vector<uint32_t> to;
};

struct Meta {
    uint32_t primary = 0;
    bool hasPrimary = false;
    std::vector<Item> items;
    std::vector<Property> properties;
    std::vector<Reference> references;
    uint32_t targets = 0;
    std::optional<ByteView> idat;
    // From the references: the inputs of derived images (tiles), and the
    // thumbnails and auxiliary images, sorted.
    std::vector<uint32_t> inputs, thumbnails, auxiliaries;

    Item* FindItem(uint32_t id) {
        for (Item& item : items) {
            if (item.id == id) return &item;
        }
        return nullptr;
    }
    // The item's property of the type; none without one.
    std::optional<ByteView> PropertyOf(const Item& item, uint32_t type) const {
        for (uint16_t index : item.properties) {
            if (index >= 1 && index <= properties.size() && properties[index - 1].type == type) {
                return properties[index - 1].payload;
            }
        }
        return std::nullopt;
    }
    void SortReferences() {
        for (const Reference& r : references) {
            if (r.type == FourCC("dimg")) inputs.insert(inputs.end(), r.to.begin(), r.to.end());
            if (r.type == FourCC("thmb")) thumbnails.push_back(r.from);
            if (r.type == FourCC("auxl")) auxiliaries.push_back(r.from);
        }
        for (std::vector<uint32_t>* ids : {&inputs, &thumbnails, &auxiliaries}) std::sort(ids->begin(), ids->end());
    }
    static bool In(const std::vector<uint32_t>& sorted, uint32_t id) {
        return std::binary_search(sorted.begin(), sorted.end(), id);
    }
};

bool IsImageType(uint32_t type) { return std::find(std::begin(kImageTypes), std::end(kImageTypes), type) != std::end(kImageTypes); }

uint64_t ReadSized(ByteView& v, uint32_t bytes) {
    switch (bytes) {
        case 4: return v.BE32();
        case 8: return v.BE64();
        default: return 0;  // 0: the field is absent
    }
}

// pitm: the primary item's id (16 bits, 32 in version 1).
void ReadPrimary(ByteView v, Meta* meta) {
    const FullBoxHeader h = ReadFullBoxHeader(v);
    const uint32_t id = h.version == 0 ? v.BE16() : v.BE32();
    if (v.RanOut()) return;
    meta->primary = id;
    meta->hasPrimary = true;
}

// infe of version 2 or 3: id, protection index, type; flag 1 hides it.
void ReadItemInfo(ByteView v, Meta* meta) {
    const FullBoxHeader h = ReadFullBoxHeader(v);
    if (h.version < 2) return;  // versions 0 and 1 name no item type
    Item item;
    item.id = h.version == 2 ? v.BE16() : v.BE32();
    v.Skip(2);
    item.type = v.BE32();
    item.hidden = (h.flags & 1) != 0;
    if (!v.RanOut() && meta->items.size() < kMaxItems) meta->items.push_back(item);
}

// iinf: an entry count (16 bits, 32 in version 1) and the infe boxes.
void ReadItemInfos(ByteView v, Meta* meta) {
    const FullBoxHeader h = ReadFullBoxHeader(v);
    v.Skip(h.version == 0 ? 2 : 4);
    for (uint32_t i = 0; i < kMaxItems; ++i) {
        const std::optional<IsoBox> box = NextIsoBox(v);
        if (!box) break;
        if (box->type == FourCC("infe")) ReadItemInfo(box->payload, meta);
    }
}

// iloc: field sizes, then per item its id, construction method (versions
// 1 and 2), data reference, base offset and extents.
void ReadLocations(ByteView v, Meta* meta) {
    const FullBoxHeader h = ReadFullBoxHeader(v);
    if (h.version > 2) return;
    const uint8_t sizes = v.U8();
    const uint8_t more = v.U8();
    const uint32_t offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const uint32_t indexSize = h.version == 0 ? 0 : (more & 15);
    const uint32_t count = h.version < 2 ? v.BE16() : v.BE32();
    for (uint32_t i = 0; i < count && i < kMaxItems && !v.RanOut(); ++i) {
        const uint32_t id = h.version < 2 ? v.BE16() : v.BE32();
        const uint8_t method = h.version == 0 ? 0 : (v.BE16() & 15);
        v.Skip(2);  // data reference index
        const uint64_t base = ReadSized(v, baseSize);
        const uint16_t extents = v.BE16();
        Item* item = meta->FindItem(id);
        for (uint32_t e = 0; e < extents && !v.RanOut(); ++e) {
            ReadSized(v, indexSize);
            const uint64_t offset = ReadSized(v, offsetSize);
            const uint64_t length = ReadSized(v, lengthSize);
            if (e == 0 && item != nullptr && !v.RanOut()) {
                item->located = true;
                item->method = method;
                item->offset = base + offset;
                item->length = length;
                item->extents = extents;
            }
        }
    }
}

// ipma: per item its property indices (7 bits, 15 with flag 1; the top
// bit marks an essential property).
void ReadAssociations(ByteView v, Meta* meta) {
    const FullBoxHeader h = ReadFullBoxHeader(v);
    const uint32_t count = v.BE32();
    for (uint32_t i = 0; i < count && i < kMaxItems && !v.RanOut(); ++i) {
        const uint32_t id = h.version < 1 ? v.BE16() : v.BE32();
        const uint8_t n = v.U8();
        Item* item = meta->FindItem(id);
        for (uint32_t a = 0; a < n && !v.RanOut(); ++a) {
            const uint16_t index = (h.flags & 1) ? (v.BE16() & 0x7FFF) : (v.U8() & 0x7F);
            if (item != nullptr && !v.RanOut() && item->properties.size() < kMaxAssociations) item->properties.push_back(index);
        }
    }
}

// iprp: ipco (the properties in order) and ipma.
void ReadProperties(ByteView v, Meta* meta) {
    std::optional<ByteView> associations;
    for (uint32_t i = 0; i < kMaxBoxes; ++i) {
        const std::optional<IsoBox> box = NextIsoBox(v);
        if (!box) break;
        if (box->type == FourCC("ipco")) {
            ByteView container = box->payload;
            while (meta->properties.size() < kMaxProperties) {
                const std::optional<IsoBox> property = NextIsoBox(container);
                if (!property) break;
                meta->properties.push_back({property->type, property->payload});
            }
        } else if (box->type == FourCC("ipma") && !associations) {
            associations = box->payload;
        }
    }
    // The associations name items, which iinf (read before) listed.
    if (associations) ReadAssociations(*associations, meta);
}

// iref: boxes of a reference type, each a source id, a count and targets
// (16-bit ids, 32-bit in version 1).
void ReadReferences(ByteView v, Meta* meta) {
    const FullBoxHeader h = ReadFullBoxHeader(v);
    const auto id = [&](ByteView& r) -> uint32_t { return h.version == 0 ? r.BE16() : r.BE32(); };
    for (uint32_t i = 0; i < kMaxReferences && meta->references.size() < kMaxReferences; ++i) {
        const std::optional<IsoBox> box = NextIsoBox(v);
        if (!box) break;
        ByteView r = box->payload;
        Reference ref;
        ref.type = box->type;
        ref.from = id(r);
        const uint16_t count = r.BE16();
        for (uint32_t t = 0; t < count && !r.RanOut() && meta->targets < kMaxTargets; ++t) {
            const uint32_t to = id(r);
            if (r.RanOut()) break;
            ref.to.push_back(to);
            ++meta->targets;
        }
        if (!r.RanOut() || !ref.to.empty()) meta->references.push_back(std::move(ref));
    }
}

bool ReadMeta(ByteView v, Meta* meta) {
    ReadFullBoxHeader(v);
    std::optional<ByteView> infos, locations, properties, references;
    bool picture = false;
    for (uint32_t i = 0; i < kMaxBoxes; ++i) {
        const std::optional<IsoBox> box = NextIsoBox(v);
        if (!box) break;
        ByteView p = box->payload;
        switch (box->type) {
            case FourCC("hdlr"):
                p.Skip(8);  // version, flags, pre_defined
                picture = p.BE32() == FourCC("pict");
                break;
            case FourCC("pitm"): ReadPrimary(p, meta); break;
            case FourCC("iinf"): infos = p; break;
            case FourCC("iloc"): locations = p; break;
            case FourCC("iprp"): properties = p; break;
            case FourCC("iref"): references = p; break;
            case FourCC("idat"): meta->idat = p; break;
            default: break;
        }
    }
    if (!picture || !infos) return false;
    // Locations and associations name items: the item list comes first.
    ReadItemInfos(*infos, meta);
    if (locations) ReadLocations(*locations, meta);
    if (properties) ReadProperties(*properties, meta);
    if (references) ReadReferences(*references, meta);
    meta->SortReferences();
    return true;
}

// An item's data when it is one extent in the file or in idat.
std::optional<ByteView> ItemData(const Meta& meta, ByteView file, const Item& item) {
    if (!item.located || item.extents != 1) return std::nullopt;
    if (item.method == 0) {
        if (item.offset >= file.Size()) return std::nullopt;
        ByteView at = file;
        at.Seek(file.Begin() + item.offset);
        // A length of 0 means the rest of the file.
        return item.length == 0 ? at.Rest() : at.Child(item.length);
    }
    if (item.method == 1 && meta.idat) {
        ByteView at = *meta.idat;
        if (!at.Skip(item.offset)) return std::nullopt;
        return item.length == 0 ? at.Rest() : at.Child(item.length);
    }
    return std::nullopt;
}

// A grid's output size from its data: version, flags (1: 32-bit sizes),
// rows and columns less one, output width and height.
bool GridSize(ByteView data, uint32_t* width, uint32_t* height) {
    data.U8();
    const uint8_t flags = data.U8();
    data.Skip(2);
    const bool wide = (flags & 1) != 0;
    *width = wide ? data.BE32() : data.BE16();
    *height = wide ? data.BE32() : data.BE16();
    return !data.RanOut();
}

bool PrimarySize(const Meta& meta, ByteView file, const Item& primary, uint32_t* width, uint32_t* height) {
    if (std::optional<ByteView> ispe = meta.PropertyOf(primary, FourCC("ispe"))) {
        ReadFullBoxHeader(*ispe);
        *width = ispe->BE32();
        *height = ispe->BE32();
        if (!ispe->RanOut()) return true;
    }
    if (primary.type != FourCC("grid")) return false;
    const std::optional<ByteView> data = ItemData(meta, file, primary);
    return data && GridSize(*data, width, height);
}

// irot: quarter turns anticlockwise in the low two bits; imir: a mirror.
void Transform(const Meta& meta, const Item& primary, PictureFacts* facts) {
    facts->transformKnown = true;
    if (std::optional<ByteView> irot = meta.PropertyOf(primary, FourCC("irot"))) {
        const uint8_t angle = irot->U8() & 3;
        if (!irot->RanOut()) facts->rotation = (4 - angle) % 4 * 90;
    }
    facts->mirrored = meta.PropertyOf(primary, FourCC("imir")).has_value();
}

// The image items a viewer shows as pictures of their own.
uint32_t CountImages(const Meta& meta) {
    uint32_t n = 0;
    for (const Item& item : meta.items) {
        if (!IsImageType(item.type) || item.hidden) continue;
        if (Meta::In(meta.inputs, item.id)) continue;  // a tile, or another derived image's input
        if (Meta::In(meta.thumbnails, item.id) || Meta::In(meta.auxiliaries, item.id)) continue;
        ++n;
    }
    return n;
}

// An auxiliary image of the primary one whose auxC names alpha.
bool HasAlpha(const Meta& meta, uint32_t primary) {
    for (const Reference& r : meta.references) {
        if (r.type != FourCC("auxl") || std::find(r.to.begin(), r.to.end(), primary) == r.to.end()) continue;
        for (const Item& item : meta.items) {
            if (item.id != r.from) continue;
            std::optional<ByteView> auxC = meta.PropertyOf(item, FourCC("auxC"));
            if (!auxC) continue;
            ReadFullBoxHeader(*auxC);
            const std::string type = auxC->Text(64);
            const std::string name = type.substr(0, type.find('\0'));
            if (name == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha" || name == "urn:mpeg:hevc:2015:auxid:1") return true;
        }
    }
    return false;
}

// The Exif item that describes the primary image (a cdsc reference to
// it), else the first Exif item.
void ReadExif(Meta& meta, ByteView file, uint32_t primary, ExifFacts* exif) {
    const Item* chosen = nullptr;
    for (const Reference& r : meta.references) {
        if (r.type != FourCC("cdsc") || std::find(r.to.begin(), r.to.end(), primary) == r.to.end()) continue;
        const Item* item = meta.FindItem(r.from);
        if (item != nullptr && item->type == FourCC("Exif")) {
            chosen = item;
            break;
        }
    }
    for (size_t i = 0; chosen == nullptr && i < meta.items.size(); ++i) {
        if (meta.items[i].type == FourCC("Exif")) chosen = &meta.items[i];
    }
    if (chosen == nullptr) return;
    std::optional<ByteView> data = ItemData(meta, file, *chosen);
    if (!data) return;
    const uint32_t headerOffset = data->BE32();
    if (data->RanOut() || !data->Skip(headerOffset)) return;
    ReadExifFacts(SkipExifPrefix(data->Rest()), exif);
}

// The codec of the primary image, or of a grid's first tile.
std::string_view CodecOf(Meta& meta, const Item& primary) {
    uint32_t type = primary.type;
    if (type == FourCC("grid") || type == FourCC("iden") || type == FourCC("iovl")) {
        for (const Reference& r : meta.references) {
            if (r.type == FourCC("dimg") && r.from == primary.id && !r.to.empty()) {
                if (const Item* tile = meta.FindItem(r.to.front())) type = tile->type;
                break;
            }
        }
    }
    if (type == FourCC("hvc1")) return "HEIC";
    if (type == FourCC("av01")) return "AVIF";
    return "HEIF";
}

// An image sequence (brands msf1, avis) keeps its frames as the samples
// of a track whose handler is "pict", beside the still primary image: the
// sample count of its stsz box.
uint32_t SequenceFrames(ByteView file) {
    ByteView top = file;
    top.Seek(file.Begin());
    const std::optional<IsoBox> moov = FindIsoBox(top, FourCC("moov"), kMaxBoxes);
    if (!moov) return 0;
    ByteView tracks = moov->payload;
    for (uint32_t i = 0; i < kMaxBoxes; ++i) {
        const std::optional<IsoBox> trak = NextIsoBox(tracks);
        if (!trak) break;
        if (trak->type != FourCC("trak")) continue;
        const std::optional<IsoBox> mdia = FindIsoBox(trak->payload, FourCC("mdia"), kMaxBoxes);
        if (!mdia) continue;
        std::optional<IsoBox> hdlr = FindIsoBox(mdia->payload, FourCC("hdlr"), kMaxBoxes);
        if (!hdlr) continue;
        hdlr->payload.Skip(8);
        if (hdlr->payload.BE32() != FourCC("pict")) continue;
        const std::optional<IsoBox> minf = FindIsoBox(mdia->payload, FourCC("minf"), kMaxBoxes);
        const std::optional<IsoBox> stbl = minf ? FindIsoBox(minf->payload, FourCC("stbl"), kMaxBoxes) : std::nullopt;
        std::optional<IsoBox> stsz = stbl ? FindIsoBox(stbl->payload, FourCC("stsz"), kMaxBoxes) : std::nullopt;
        if (!stsz) continue;
        stsz->payload.Skip(8);  // version, flags, sample size
        const uint32_t count = stsz->payload.BE32();
        return stsz->payload.RanOut() ? 0 : count;
    }
    return 0;
}

}  // namespace

bool ReadHeif(ByteView file, PictureFacts* facts) {
    ByteView top = file;
    top.Seek(file.Begin());
    const std::optional<IsoBox> meta = FindIsoBox(top, FourCC("meta"), kMaxBoxes);
    if (!meta) return false;
    Meta m;
    if (!ReadMeta(meta->payload, &m) || !m.hasPrimary) return false;
    const Item* found = m.FindItem(m.primary);
    if (found == nullptr || !IsImageType(found->type)) return false;
    const Item primary = *found;
    uint32_t width = 0, height = 0;
    if (!PrimarySize(m, file, primary, &width, &height) || width == 0 || height == 0) return false;
    facts->width = width;
    facts->height = height;
    facts->codec = CodecOf(m, primary);
    Transform(m, primary, facts);
    facts->imageCount = std::max<uint32_t>(1, CountImages(m));
    facts->alpha = HasAlpha(m, primary.id);
    ReadExif(m, file, primary.id, &facts->exif);
    const uint32_t frames = SequenceFrames(file);
    if (frames > 1) {
        facts->animated = true;
        facts->frameCount = frames;
    }
    return true;
}

}  // namespace zan::ingest

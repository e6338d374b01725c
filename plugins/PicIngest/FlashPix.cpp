#include "plugins/PicIngest/FlashPix.h"

#include <vector>

#include "io/ByteCursor.h"
#include "plugins/Ingest/CompoundFile.h"

namespace zan::ingest {
namespace {

constexpr uint32_t kWidthProperty = 0x01000002u;
constexpr uint32_t kHeightProperty = 0x01000003u;
// The image contents set lists a few dozen properties per resolution.
constexpr size_t kMaxPropertySetBytes = 64 * 1024;
constexpr uint32_t kMaxProperties = 4096;

// VT_I2, VT_I4, VT_UI2, VT_UI4.
bool ReadInteger(ByteCursor& c, uint32_t* value) {
    const uint32_t type = c.LE32();
    switch (type) {
        case 2: case 18: *value = c.LE16(); break;
        case 3: case 19: *value = c.LE32(); break;
        default: return false;
    }
    return !c.Failed();
}

// A property set stream: byte order FFFE, version, system, class id, the
// section count and, per section, its format id and offset. The first
// section starts with its size and property count, then (id, offset) pairs
// whose offsets count from the section's start; each value is its type
// (u32) and the value.
bool FindProperties(const std::vector<uint8_t>& stream, uint32_t* width, uint32_t* height) {
    ByteCursor set(stream.data(), stream.size());
    if (set.LE16() != 0xFFFE) return false;
    set.Skip(2 + 4 + 16);
    if (set.LE32() == 0) return false;
    set.Skip(16);
    const uint32_t sectionOffset = set.LE32();
    if (set.Failed() || sectionOffset >= stream.size()) return false;
    const uint8_t* sectionData = stream.data() + sectionOffset;
    const size_t sectionSize = stream.size() - sectionOffset;
    ByteCursor section(sectionData, sectionSize);
    section.Skip(4);
    const uint32_t count = section.LE32();
    bool haveWidth = false, haveHeight = false;
    for (uint32_t i = 0; i < count && i < kMaxProperties && !section.Failed(); ++i) {
        const uint32_t id = section.LE32();
        const uint32_t offset = section.LE32();
        if (section.Failed()) break;
        if (id != kWidthProperty && id != kHeightProperty) continue;
        ByteCursor value(sectionData, sectionSize);
        if (!value.SeekTo(offset)) continue;
        uint32_t v = 0;
        if (!ReadInteger(value, &v)) continue;
        if (id == kWidthProperty) {
            *width = v;
            haveWidth = true;
        } else {
            *height = v;
            haveHeight = true;
        }
    }
    return haveWidth && haveHeight;
}

}  // namespace

bool ReadFlashPixSize(ByteView file, PictureSize* size) {
    CompoundFile cf(file);
    if (!cf.Open()) return false;
    const auto id = cf.Find({u"Data Object Store 000001", u"\x05Image Contents"});
    if (!id) return false;
    uint32_t w = 0, h = 0;
    if (!FindProperties(cf.ReadStream(*id, kMaxPropertySetBytes), &w, &h) || w == 0 || h == 0) return false;
    size->width = w;
    size->height = h;
    return true;
}

}  // namespace zan::ingest

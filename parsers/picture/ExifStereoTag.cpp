#include "parsers/picture/ExifStereoTag.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "formats/JpegMarkers.h"
#include "formats/TiffStructure.h"

namespace zan {
namespace {

constexpr uint16_t kExifIfdPointer = 0x8769;
constexpr uint16_t kStereoTag = 0xF000;
// The texts compare with their terminating NUL, so a longer text that
// starts with one of them does not count. Only the first 20 bytes are read.
constexpr size_t kMaxTagText = 20;
constexpr std::string_view kStereoTexts[] = {"QEXAMBP3DSS", "QEXZORP3DSS"};

bool IsStereoText(const std::vector<uint8_t>& bytes) {
    // The view borrows the vector's memory, so it must not outlive this call. Without a NUL all
    // the bytes are compared; "QEXAMBP3DSS", NUL, "x" is cut to 11 characters and matches.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    for (std::string_view stereo : kStereoTexts) {
        if (text == stereo) return true;
    }
    return false;
}

enum class ExifOutcome { NotExif, NoTag, Stereo };

// payload is the APP1 segment's; the TIFF structure it starts runs on to
// the end of the file.
ExifOutcome ScanExifBlock(ByteView payload, uint64_t fileEnd) {
    uint8_t id[6];
    // "Exif" and two NULs; the sixth byte is not compared.
    if (!payload.Read(id, sizeof id) || std::memcmp(id, "Exif\0", 5) != 0) return ExifOutcome::NotExif;
    TiffStructure tiff(ByteView(payload.Source(), payload.Position(), fileEnd));
    if (!tiff.ReadLooseHeader() || tiff.FirstIfd() == 0) return ExifOutcome::NoTag;
    std::vector<TiffEntry> ifd0, exif;
    uint64_t next = 0;
    if (!tiff.ReadIfd(tiff.FirstIfd(), &ifd0, &next)) return ExifOutcome::NoTag;
    const TiffEntry* pointer = tiff.Find(ifd0, kExifIfdPointer);
    // The pointer's value field is taken as the offset whatever its type.
    if (pointer == nullptr || !tiff.ReadIfd(tiff.RawField(*pointer), &exif, &next)) return ExifOutcome::NoTag;
    for (const TiffEntry& e : exif) {
        if (e.tag == kStereoTag && IsStereoText(tiff.ValueBytes(e, kMaxTagText))) return ExifOutcome::Stereo;
    }
    return ExifOutcome::NoTag;
}

}  // namespace

bool HasExifStereoTag(ByteView file) {
    JpegMarkerWalk walk(file);
    JpegSegment segment;
    while (walk.Next(&segment)) {
        if (segment.marker != kJpegApp1) continue;
        switch (ScanExifBlock(walk.Payload(segment), file.End())) {
            case ExifOutcome::Stereo: return true;
            case ExifOutcome::NotExif: return false;
            case ExifOutcome::NoTag: break;
        }
    }
    return false;
}

}  // namespace zan

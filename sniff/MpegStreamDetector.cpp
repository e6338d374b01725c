// Transport and program streams: packet sync bytes at one of the four
// packet sizes, a pack header followed by a start code, or a video
// sequence header followed by a start code.
#include <algorithm>
#include <vector>

#include "api/FamilyTable.h"
#include "io/Readers.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "sniff/Detectors.h"

namespace zan {
namespace {

// Byte offset of the first 0x47 and the packet size of the four layouts:
// 188 (plain), 192 (4-byte time code first), 204 and 208 (sync 16 and 20
// bytes in, as the sizes are tested from offset 0).
struct Layout {
    uint32_t first;
    uint32_t step;
};
constexpr Layout kLayouts[4] = {{0, 188}, {4, 192}, {16, 204}, {20, 208}};

// Reads one byte at offset; false past the end or on a failed seek.
bool ByteAt(SourceHandle& src, uint64_t offset, uint8_t* b) {
    if (src.Seek(static_cast<int64_t>(offset), SeekBegin) == 0) return false;
    return src.ReadU8(b) != 0;
}

// The first byte at start and the next five at steps of step are 0x47.
bool SyncRun(SourceHandle& src, uint64_t start, uint32_t step) {
    for (uint64_t i = 0; i <= 5; ++i) {
        uint8_t b = 0;
        if (!ByteAt(src, start + i * step, &b) || b != 0x47) return false;
    }
    return true;
}

// After a sequence header's fixed fields and matrices: zero bytes, then
// 01 after at least two zeros. The count stops at the end of the file.
bool ZerosThenStartCode(SourceHandle& src) {
    uint32_t zeros = 0;
    uint8_t b = 0;
    for (;;) {
        if (src.ReadU8(&b) == 0) return false;
        if (b != 0) break;
        ++zeros;
    }
    return b == 1 && zeros >= 2;
}

bool PackOrSequenceAt(SourceHandle& src, uint64_t o) {
    if (src.Seek(static_cast<int64_t>(o), SeekBegin) == 0) return false;
    const uint32_t code = ReadBE32(src);
    if (code == 0x000001BA) {
        uint8_t b = 0;
        if (src.ReadU8(&b) == 0) return false;
        if ((b & 0xC0) == 0x40) {
            src.Skip(8);
            uint8_t stuffing = 0;
            if (src.ReadU8(&stuffing) == 0) return false;
            src.Skip(stuffing & 7);
            return ReadBE24(src) == 1;
        }
        if ((b & 0xF0) == 0x20) {
            src.Skip(7);
            return ReadBE24(src) == 1;
        }
        return false;
    }
    if (code == 0x000001B3) {
        src.Skip(7);
        uint8_t f = 0;
        if (src.ReadU8(&f) == 0) return false;
        if (f & 2) {  // intra matrix: 64 bytes, the last one carries the next flag
            src.Skip(63);
            if (src.ReadU8(&f) == 0) return false;
        }
        if (f & 1) src.Skip(64);
        return ZerosThenStartCode(src);
    }
    return false;
}

}  // namespace

MediaTypeCode DetectMpegStream(SourceHandle& src, const char16_t* path) {
    const uint64_t size = src.GetSize();
    if (size < 13) return 0;
    if (MediaParser* parser = MakeParser<MpegStreamParser>(&src, path)) {
        auto* mpeg = static_cast<MpegStreamParser*>(parser);
        MediaTypeCode code = 0;
        if (mpeg->StereoEnabled() == 1 && mpeg->RunSplitterStep()) code = mpeg->ReportedType();
        delete parser;
        if (code == MediaStereoMpegStream) return code;
    }
    const uint64_t limit = std::min<uint64_t>(size / 4, 102400);

    for (const Layout& l : kLayouts) {
        if (SyncRun(src, l.first, l.step)) return MediaMpegStream;
    }

    // The scan reads the bytes up to the limit once; candidates are then
    // confirmed through the handle.
    std::vector<uint8_t> head(static_cast<size_t>(limit) + 4);
    src.Seek(0, SeekBegin);
    uint32_t got = 0;
    src.Read(head.data(), static_cast<uint32_t>(head.size()), &got);
    head.resize(got);
    for (uint64_t o = 0; o <= limit && o + 4 <= head.size(); ++o) {
        if (head[o] != 0 || head[o + 1] != 0 || head[o + 2] != 1) continue;
        if ((head[o + 3] == 0xBA || head[o + 3] == 0xB3) && PackOrSequenceAt(src, o)) return MediaMpegStream;
    }
    for (uint64_t o = 0; o <= limit && o < head.size(); ++o) {
        if (head[o] != 0x47) continue;
        for (const Layout& l : kLayouts) {
            if (SyncRun(src, o, l.step)) return MediaMpegStream;
        }
    }
    return 0;
}

}  // namespace zan

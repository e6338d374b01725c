// Transport and program streams: packet sync bytes at one of the four
// packet sizes, a pack header followed by a start code, or a video
// sequence header followed by a start code.
#include <algorithm>
#include <vector>

#include "core/ParserFactory.h"
#include "io/ByteView.h"
#include "parsers/mpegstream/MpegStreamParser.h"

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

// The first byte at start and the next five at steps of step are 0x47.
bool SyncRun(ByteView& file, uint64_t start, uint32_t step) {
    for (uint64_t i = 0; i <= 5; ++i) {
        if (!file.Seek(start + i * step) || file.U8() != 0x47) return false;
    }
    return true;
}

// Zero bytes a writer may stuff between a sequence header and the next
// start code. Real streams put none or a few; more than this is no video
// stream, and the check does not read a file of zeros to its end.
constexpr uint64_t kMaxStuffingZeros = 64 * 1024;

// After a sequence header's fixed fields and matrices: zero bytes, then
// 01 after at least two zeros. The count stops at kMaxStuffingZeros and at
// the end of the file.
bool ZerosThenStartCode(ByteView& file) {
    uint64_t zeros = 0;
    uint8_t chunk[4096];
    while (zeros <= kMaxStuffingZeros) {
        const size_t got = file.ReadSome(chunk, sizeof chunk);
        if (got == 0) return false;
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] != 0) return chunk[i] == 1 && zeros >= 2;
            if (++zeros > kMaxStuffingZeros) return false;
        }
    }
    return false;
}

// A pack header (MPEG-2: marker bits 01, stuffing length in the low three
// bits of its tenth byte; MPEG-1: marker bits 0010) or a video sequence
// header at o, each followed by the next start code.
bool PackOrSequenceAt(ByteView& file, uint64_t o) {
    if (!file.Seek(o)) return false;
    const uint32_t code = file.BE32();
    uint8_t b = 0;
    if (code == 0x000001BA) {
        if (!file.Read(&b, 1)) return false;
        if ((b & 0xC0) == 0x40) {
            file.Skip(8);
            uint8_t stuffing = 0;
            if (!file.Read(&stuffing, 1)) return false;
            file.Skip(stuffing & 7);
            return file.BE24() == 1;
        }
        if ((b & 0xF0) == 0x20) {
            file.Skip(7);
            return file.BE24() == 1;
        }
        return false;
    }
    if (code == 0x000001B3) {
        file.Skip(7);
        if (!file.Read(&b, 1)) return false;
        if (b & 2) {  // intra matrix: 64 bytes, the last one carries the next flag
            file.Skip(63);
            if (!file.Read(&b, 1)) return false;
        }
        if (b & 1) file.Skip(64);
        return ZerosThenStartCode(file);
    }
    return false;
}

}  // namespace

MediaTypeCode DetectMpegStream(SourceHandle& src, const char16_t* path) {
    ByteView file(src);
    if (file.Size() < 13) return 0;
    if (MediaParser* parser = MakeParser<MpegStreamParser>(&src, path)) {
        auto* mpeg = static_cast<MpegStreamParser*>(parser);
        MediaTypeCode code = 0;
        if (mpeg->StereoEnabled() == 1 && mpeg->RunSplitterStep()) code = mpeg->ReportedType();
        delete parser;
        if (code == MediaStereoMpegStream) return code;
    }
    const uint64_t limit = std::min<uint64_t>(file.Size() / 4, 102400);

    for (const Layout& l : kLayouts) {
        if (SyncRun(file, l.first, l.step)) return MediaMpegStream;
    }

    // The scan reads the bytes up to the limit once; candidates are then
    // confirmed through the view.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(limit + 4, file.Size())));
    file.Seek(0);
    head.resize(file.ReadSome(head.data(), head.size()));
    for (uint64_t o = 0; o <= limit && o + 4 <= head.size(); ++o) {
        if (head[o] != 0 || head[o + 1] != 0 || head[o + 2] != 1) continue;
        if ((head[o + 3] == 0xBA || head[o + 3] == 0xB3) && PackOrSequenceAt(file, o)) return MediaMpegStream;
    }
    for (uint64_t o = 0; o <= limit && o < head.size(); ++o) {
        if (head[o] != 0x47) continue;
        for (const Layout& l : kLayouts) {
            if (SyncRun(file, o, l.step)) return MediaMpegStream;
        }
    }
    return 0;
}

}  // namespace zan

#include "parsers/mp4/Mp4MovieWalk.h"

#include <zlib.h>

#include <vector>

#include "core/AttributeKeys.h"
#include "io/MemorySource.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4CameraMarkers.h"
#include "parsers/mp4/Mp4FileWalk.h"
#include "parsers/mp4/Mp4Headers.h"
#include "parsers/mp4/Mp4SampleTable.h"
#include "platform/Platform.h"

namespace zan {

bool Mp4MovieWalk::Movie(uint64_t end) {
    BoxWalk walk(*ctx_.src, &ctx_.walkDepth);
    return walk.Children(end, [&](const BoxHeader& child) {
        switch (child.type) {
            case FourCC("trak"): return Track(child.End());
            case FourCC("cmov"): return CompressedMovie();
            case FourCC("mvhd"): return MovieHeaderBox(child);
            case FourCC("udta"): return Mp4CameraMarkers(ctx_).WalkUserData(child.End());
            default: return true;
        }
    });
}

void Mp4MovieWalk::TakeDuration(uint64_t duration, uint32_t timeScale) {
    if (timeScale == 0) return;
    const uint32_t ms = DurationToMs(duration, timeScale);
    if (ms > ctx_.durationMs) ctx_.durationMs = ms;
    ctx_.attributes.SetU32(KeyDuration, ctx_.durationMs);
}

bool Mp4MovieWalk::MovieHeaderBox(const BoxHeader& box) {
    SourceHandle& src = *ctx_.src;
    uint8_t payload[112] = {};
    if (!src.ReadExact(payload, 100)) return false;
    if (payload[0] == 1 && !src.ReadExact(payload + 100, 12)) return false;
    MovieHeader header;
    if (!DecodeMovieHeader(payload, sizeof(payload), &header)) return false;

    MovieHeaderLocation& where = ctx_.facts.movieHeader;
    where.found = true;
    where.boxStart = box.start;
    where.boxSize = static_cast<uint32_t>(box.size);
    where.version = header.version;
    where.fromCompressedHeader = ctx_.inflateDepth > 0;
    where.creationTimePos = box.PayloadStart() + header.creationTimeOffset;
    where.fileSize = ctx_.fileSize;

    const int32_t minutesWest = platform::MinutesWestOfUtc();
    ctx_.attributes.SetU32(KeyCreationTime, FileTimeToReported(header.creationTime, minutesWest));
    ctx_.attributes.SetU32(KeyModificationTime, FileTimeToReported(header.modificationTime, minutesWest));
    TakeDuration(header.duration, header.timeScale);
    ctx_.facts.lastTimeScale = header.timeScale;
    return true;
}

bool Mp4MovieWalk::Track(uint64_t end) {
    BoxWalk walk(*ctx_.src, &ctx_.walkDepth);
    return walk.Children(end, [&](const BoxHeader& child) {
        switch (child.type) {
            case FourCC("mdia"): return Media(child.End());
            case FourCC("tkhd"): return TrackHeaderBox();
            default: return true;
        }
    });
}

// The kind of a track from its header: a volume means sound, a picture size
// video. The media information header that follows may correct it.
bool Mp4MovieWalk::TrackHeaderBox() {
    SourceHandle& src = *ctx_.src;
    uint8_t payload[96] = {};
    if (!src.ReadExact(payload, 84)) return false;
    if (payload[0] == 1 && !src.ReadExact(payload + 84, 12)) return false;
    TrackHeader header;
    if (!DecodeTrackHeader(payload, sizeof(payload), &header)) return false;
    if (header.volumeWord != 0) {
        ctx_.facts.trackKind = TrackKind::Audio;
    } else if (header.height != 0 || header.width != 0) {
        ctx_.facts.trackKind = TrackKind::Video;
    } else {
        ctx_.facts.trackKind = TrackKind::Other;
    }
    return true;
}

bool Mp4MovieWalk::Media(uint64_t end) {
    BoxWalk walk(*ctx_.src, &ctx_.walkDepth);
    return walk.Children(end, [&](const BoxHeader& child) {
        switch (child.type) {
            case FourCC("hdlr"): HandlerBox(child); return true;
            case FourCC("mdhd"): MediaHeaderBox(); return true;
            case FourCC("minf"): return MediaInformation(child.End());
            default: return true;
        }
    });
}

void Mp4MovieWalk::MediaHeaderBox() {
    uint8_t payload[36] = {};
    ReadPadded(*ctx_.src, payload, 24);
    if (payload[0] == 1) ReadPadded(*ctx_.src, payload + 24, 12);
    MediaHeader header;
    DecodeMediaHeader(payload, sizeof(payload), &header);
    ctx_.facts.lastTimeScale = header.timeScale;
    TakeDuration(header.duration, header.timeScale);
}

void Mp4MovieWalk::HandlerBox(const BoxHeader& box) {
    uint8_t payload[kHandlerReadBytes];
    const uint64_t declared = box.PayloadSize();
    const uint32_t want = declared < sizeof(payload) ? static_cast<uint32_t>(declared) : sizeof(payload);
    const uint32_t got = ReadPadded(*ctx_.src, payload, want);
    const HandlerInfo handler = DecodeHandler(payload, got, declared > 24 ? declared - 24 : 0);
    if (handler.name.empty()) return;
    const std::u16string name = platform::AnsiToUtf16(handler.name);
    if (handler.type == FourCC("vide")) {
        if (!ctx_.facts.cameraEncoder) ctx_.attributes.SetString(KeyVideoHandlerName, name);
    } else if (handler.type == FourCC("soun")) {
        ctx_.attributes.SetString(KeySoundHandlerName, name);
    }
}

bool Mp4MovieWalk::MediaInformation(uint64_t end) {
    BoxWalk walk(*ctx_.src, &ctx_.walkDepth);
    return walk.Children(end, [&](const BoxHeader& child) {
        TrackKind& kind = ctx_.facts.trackKind;
        switch (child.type) {
            case FourCC("vmhd"): kind = TrackKind::Video; return true;
            case FourCC("smhd"): kind = TrackKind::Audio; return true;
            case FourCC("gmhd"):
            case FourCC("nmhd"): kind = TrackKind::Other; return true;
            case FourCC("stbl"): {
                if (kind == TrackKind::Other) return true;
                const bool ok = Mp4SampleTable(ctx_).Walk(child.End());
                kind = TrackKind::Other;
                return ok;
            }
            default: return true;
        }
    });
}

// "cmov" holds "dcom" (size, type, compression "zlib") and "cmvd" (size,
// type, inflated size U, zlib data). The inflated bytes hold a complete
// "moov" box, walked as if it were a file.
bool Mp4MovieWalk::CompressedMovie() {
    SourceHandle& src = *ctx_.src;
    ctx_.facts.compressedHeader = true;
    // A compressed header inside an inflated one is not followed.
    if (ctx_.inflateDepth > 0) return false;

    ReadBE32(src);
    if (ReadBE32(src) != FourCC("dcom") || ReadBE32(src) != FourCC("zlib")) return false;
    const uint32_t cmvdSize = ReadBE32(src);
    if (ReadBE32(src) != FourCC("cmvd")) return false;
    const uint32_t inflatedSize = ReadBE32(src);
    if (cmvdSize < 12) return false;
    const uint64_t compressedSize = cmvdSize - 12u;
    // Sizes from the file are checked before anything is allocated.
    if (compressedSize == 0 || compressedSize > src.Remaining()) return false;
    if (inflatedSize == 0 || inflatedSize > kMaxInflatedBytes) return false;
    if (inflatedSize > compressedSize * kMaxInflateRatio + 64) return false;

    std::vector<uint8_t> compressed(static_cast<size_t>(compressedSize));
    if (!src.ReadExact(compressed.data(), static_cast<uint32_t>(compressedSize))) return false;
    std::vector<uint8_t> inflated(inflatedSize);
    uLongf produced = inflatedSize;
    if (uncompress(inflated.data(), &produced, compressed.data(), static_cast<uLong>(compressedSize)) != Z_OK) {
        return false;
    }
    compressed = {};
    inflated.resize(produced);

    MemorySource memory(std::move(inflated));
    SourceHandle handle(&memory);
    SourceHandle* outer = ctx_.src;
    ctx_.src = &handle;
    ++ctx_.inflateDepth;
    // The inflated header is walked like a file, and must describe a track
    // of its own, as a file must.
    bool ok = Mp4FileWalk(ctx_).Walk();
    if (ok && !ctx_.facts.videoPresent && !ctx_.facts.audioPresent) ok = false;
    --ctx_.inflateDepth;
    ctx_.src = outer;
    return ok;
}

}  // namespace zan

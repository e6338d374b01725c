#include "parsers/mp4/Mp4MovieWalk.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/AttributeKeys.h"
#include "core/FactRecorder.h"
#include "io/MemorySource.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4CameraMarkers.h"
#include "parsers/mp4/Mp4FileWalk.h"
#include "parsers/mp4/Mp4Fragments.h"
#include "parsers/mp4/Mp4Headers.h"
#include "parsers/mp4/Mp4SampleTable.h"
#include "parsers/mp4/Mp4TextTracks.h"
#include "platform/Platform.h"

namespace zan {

bool Mp4MovieWalk::Movie(ByteView body) {
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        switch (child.type) {
            case FourCC("trak"): return Track(payload);
            case FourCC("cmov"): return CompressedMovie(payload);
            case FourCC("mvhd"): return MovieHeaderBox(child, payload);
            case FourCC("udta"): return Mp4CameraMarkers(ctx_).WalkUserData(payload);
            case FourCC("mvex"): return Mp4Fragments(ctx_).MovieExtends(payload);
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

bool Mp4MovieWalk::MovieHeaderBox(const BoxHeader& box, ByteView& body) {
    uint8_t payload[112] = {};
    if (!body.Read(payload, 100)) return false;
    if (payload[0] == 1 && !body.Read(payload + 100, 12)) return false;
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

    // 0 is the format's "not set"; other times before 1970 cannot be given
    // as seconds since 1970. Neither is reported (the write-back needs only
    // the location above).
    const int32_t minutesWest = platform::MinutesWestOfUtc();
    if (IsReportableFileTime(header.creationTime)) {
        ctx_.attributes.SetU32(KeyCreationTime, FileTimeToReported(header.creationTime, minutesWest));
    }
    if (IsReportableFileTime(header.modificationTime)) {
        ctx_.attributes.SetU32(KeyModificationTime, FileTimeToReported(header.modificationTime, minutesWest));
    }
    TakeDuration(header.duration, header.timeScale);
    ctx_.facts.lastTimeScale = header.timeScale;
    ctx_.facts.fragments.movieTimeScale = header.timeScale;
    return true;
}

bool Mp4MovieWalk::Track(ByteView body) {
    const size_t streamsBefore = ctx_.streams.size();
    const size_t textBefore = ctx_.facts.text.tracks.size();
    ctx_.facts.fragments.currentTrackId = 0;
    ctx_.facts.track = TrackFacts{};
    BoxWalk walk(&ctx_.walkDepth);
    const bool ok = walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        switch (child.type) {
            case FourCC("mdia"): return Media(payload);
            case FourCC("tkhd"): return TrackHeaderBox(payload);
            case FourCC("tref"): Mp4TextTracks(ctx_).TrackReferences(payload); return true;
            case FourCC("udta"): Mp4TextTracks(ctx_).TrackUserData(payload); return true;
            default: return true;
        }
    });
    // A text track learns its headers' facts once the whole track is read
    // (its user data may follow the media box).
    const TrackFacts& facts = ctx_.facts.track;
    for (size_t i = textBefore; i < ctx_.facts.text.tracks.size(); ++i) {
        TextTrack& text = ctx_.facts.text.tracks[i];
        text.trackId = facts.trackId;
        text.handler = facts.handler;
        text.language = TrackLanguage();
        text.forced = facts.forced;
        text.timeScale = facts.timeScale;
    }
    // What fragments that follow need of the track: its ID, time scale and
    // stream record.
    FragmentedTrack track;
    track.trackId = ctx_.facts.fragments.currentTrackId;
    track.timeScale = ctx_.facts.lastTimeScale;
    track.streamIndex = streamsBefore;
    track.video = ctx_.streams.size() > streamsBefore && ctx_.streams[streamsBefore].info.kind == StreamVideo;
    if (ctx_.facts.fragments.tracks.size() < kMaxFragmentedTracks) ctx_.facts.fragments.tracks.push_back(track);
    for (size_t i = streamsBefore; i < ctx_.streams.size(); ++i) RecordTrackFacts(static_cast<uint32_t>(i));
    return ok;
}

// The media header's ISO 639-2 code when it names a language, else the
// extended language (a BCP 47 tag) when the track has one; "und" or
// nothing when neither does. Writers that store both store the same
// language twice, the extended tag perhaps with a region.
std::string Mp4MovieWalk::TrackLanguage() const {
    const TrackFacts& track = ctx_.facts.track;
    char letters[3];
    const std::string code = UnpackLanguage(track.language, letters) ? std::string(letters, 3) : std::string();
    if ((code.empty() || code == "und") && !track.extendedLanguage.empty()) return track.extendedLanguage;
    return code;
}

// The language of the track's streams, whether the track is enabled
// (played by default) and marked forced, and, for video, the turn its
// matrix gives and the size it plays at (the presentation size of the
// header, turned with the picture).
void Mp4MovieWalk::RecordTrackFacts(uint32_t stream) {
    const TrackFacts& track = ctx_.facts.track;
    FactRecorder facts(ctx_.attributes);
    const std::string language = TrackLanguage();
    if (!language.empty()) facts.Language(stream, std::string_view(language));
    if (!track.header) return;
    facts.Default(stream, track.enabled);
    if (track.forced) facts.Forced(stream, true);
    if (ctx_.streams[stream].info.kind != StreamVideo) return;
    const uint32_t rotation = RotationFromMatrix(track.matrix);
    facts.Rotation(stream, rotation);
    // 16.16 to whole pixels, rounded.
    const uint32_t width = (track.width + 0x8000) >> 16;
    const uint32_t height = (track.height + 0x8000) >> 16;
    if (rotation == 90 || rotation == 270) {
        facts.DisplaySize(stream, height, width);
    } else {
        facts.DisplaySize(stream, width, height);
    }
}

// The kind of a track from its header: a volume means sound, a picture size
// video. The media information header that follows may correct it.
bool Mp4MovieWalk::TrackHeaderBox(ByteView& body) {
    uint8_t payload[96] = {};
    if (!body.Read(payload, 84)) return false;
    if (payload[0] == 1 && !body.Read(payload + 84, 12)) return false;
    TrackHeader header;
    if (!DecodeTrackHeader(payload, sizeof(payload), &header)) return false;
    ctx_.facts.fragments.currentTrackId = header.trackId;
    TrackFacts& track = ctx_.facts.track;
    track.header = true;
    track.enabled = (header.flags & 1u) != 0;
    track.trackId = header.trackId;
    std::copy(std::begin(header.matrix), std::end(header.matrix), track.matrix);
    track.width = header.width;
    track.height = header.height;
    if (header.volumeWord != 0) {
        ctx_.facts.trackKind = TrackKind::Audio;
    } else if (header.height != 0 || header.width != 0) {
        ctx_.facts.trackKind = TrackKind::Video;
    } else {
        ctx_.facts.trackKind = TrackKind::Other;
    }
    return true;
}

bool Mp4MovieWalk::Media(ByteView body) {
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        switch (child.type) {
            case FourCC("hdlr"): HandlerBox(payload); return true;
            case FourCC("mdhd"): MediaHeaderBox(payload); return true;
            case FourCC("elng"): ExtendedLanguageBox(payload); return true;
            case FourCC("minf"): return MediaInformation(payload);
            default: return true;
        }
    });
}

void Mp4MovieWalk::MediaHeaderBox(ByteView& body) {
    uint8_t payload[36] = {};
    body.ReadSome(payload, 24);
    if (payload[0] == 1) body.ReadSome(payload + 24, 12);
    MediaHeader header;
    DecodeMediaHeader(payload, sizeof(payload), &header);
    ctx_.facts.lastTimeScale = header.timeScale;
    ctx_.facts.track.language = header.language;
    ctx_.facts.track.timeScale = header.timeScale;
    TakeDuration(header.duration, header.timeScale);
}

// "elng": version and flags (4), then a BCP 47 tag, NUL-terminated. A tag
// longer than any real one is not taken.
void Mp4MovieWalk::ExtendedLanguageBox(ByteView& body) {
    constexpr size_t kLongestTag = 64;
    body.Skip(4);
    std::string tag = body.Text(static_cast<size_t>(std::min<uint64_t>(body.Left(), kLongestTag + 1)));
    tag = tag.substr(0, std::min(tag.find('\0'), tag.size()));
    if (tag.size() <= FactRecorder::kMaxLanguage) ctx_.facts.track.extendedLanguage = tag;
}

void Mp4MovieWalk::HandlerBox(ByteView& body) {
    uint8_t payload[kHandlerReadBytes];
    const uint64_t declared = body.Size();
    const size_t got = body.ReadSome(payload, sizeof payload);
    const HandlerInfo handler = DecodeHandler(payload, got, declared > 24 ? declared - 24 : 0);
    ctx_.facts.track.handler = handler.type;
    if (handler.name.empty()) return;
    const std::u16string name = platform::AnsiToUtf16(handler.name);
    if (handler.type == FourCC("vide")) {
        if (!ctx_.facts.cameraEncoder) ctx_.attributes.SetString(KeyVideoHandlerName, name);
    } else if (handler.type == FourCC("soun")) {
        ctx_.attributes.SetString(KeySoundHandlerName, name);
    }
}

bool Mp4MovieWalk::MediaInformation(ByteView body) {
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        TrackKind& kind = ctx_.facts.trackKind;
        switch (child.type) {
            case FourCC("vmhd"): kind = TrackKind::Video; return true;
            case FourCC("smhd"): kind = TrackKind::Audio; return true;
            case FourCC("gmhd"):
            case FourCC("nmhd"): kind = TrackKind::Other; return true;
            case FourCC("stbl"): {
                // Subtitle and text tracks have no stream record, whatever
                // their media information header.
                if (kind == TrackKind::Other || Mp4TextTracks::IsTextHandler(ctx_.facts.track.handler)) {
                    Mp4TextTracks(ctx_).SampleTable(payload);
                    return true;
                }
                const bool ok = Mp4SampleTable(ctx_).Walk(payload);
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
bool Mp4MovieWalk::CompressedMovie(ByteView& body) {
    ctx_.facts.compressedHeader = true;
    // A compressed header inside an inflated one is not followed.
    if (ctx_.inflateDepth > 0) return false;

    body.BE32();
    if (body.BE32() != FourCC("dcom") || body.BE32() != FourCC("zlib")) return false;
    const uint32_t cmvdSize = body.BE32();
    if (body.BE32() != FourCC("cmvd")) return false;
    const uint32_t inflatedSize = body.BE32();
    if (body.RanOut() || cmvdSize < 12) return false;
    const uint64_t compressedSize = cmvdSize - 12u;
    // Sizes from the file are checked before anything is allocated or
    // read: the compressed bytes lie inside the box, and the two sizes fit
    // what deflate can do with each other.
    if (compressedSize == 0 || compressedSize > body.Left()) return false;
    if (inflatedSize == 0 || inflatedSize > kMaxInflatedBytes) return false;
    if (inflatedSize > compressedSize * kMaxInflateRatio + 64) return false;
    if (compressedSize > MaxCompressedSize(inflatedSize)) return false;

    std::vector<uint8_t> inflated;
    if (!Inflate(body.Child(compressedSize), inflatedSize, &inflated)) return false;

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

// Inflates the zlib stream of `compressed`, reading it in steps, into at
// most inflatedSize bytes. A damaged or cut stream, or one with more to
// give than the declared size, fails.
bool Mp4MovieWalk::Inflate(ByteView compressed, uint32_t inflatedSize, std::vector<uint8_t>* out) {
    out->assign(inflatedSize, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_out = out->data();
    z.avail_out = inflatedSize;
    std::vector<uint8_t> step(static_cast<size_t>(std::min<uint64_t>(compressed.Size(), kInflateStep)));
    int status = Z_OK;
    while (status == Z_OK && !compressed.AtEnd()) {
        const size_t got = compressed.ReadSome(step.data(), step.size());
        if (got == 0) break;
        z.next_in = step.data();
        z.avail_in = static_cast<uInt>(got);
        status = inflate(&z, Z_NO_FLUSH);
        // Output full with input left over: the declared size was too small.
        if (status == Z_OK && z.avail_out == 0 && (z.avail_in > 0 || !compressed.AtEnd())) status = Z_BUF_ERROR;
    }
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END) return false;
    out->resize(produced);
    return true;
}

}  // namespace zan

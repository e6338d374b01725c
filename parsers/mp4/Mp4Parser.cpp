/*
 * Loads an MP4-family file and lets two of its time values be changed afterwards. Loading runs the
 * box walk, then the fragment and text-track steps, through one context built over the parser's
 * own source, streams and facts; bit rates, flags and media type are derived from what these left
 * behind, so they must come last. The facts outlive the load because the time write-back takes the
 * movie header from them.
 */
#include "parsers/mp4/Mp4Parser.h"

#include "io/Saturate.h"

#include <cstring>

#include "parsers/mp4/Mp4CameraMarkers.h"
#include "parsers/mp4/Mp4FileWalk.h"
#include "parsers/mp4/Mp4Fragments.h"
#include "parsers/mp4/Mp4Headers.h"
#include "parsers/mp4/Mp4MediaType.h"
#include "parsers/mp4/Mp4TextTracks.h"
#include "parsers/mp4/Mp4TimeWriteBack.h"
#include "platform/Platform.h"

namespace zan {

namespace {

// The file the time write-back may write into: the path, when the source is
// that file opened by path. A name that came with a host's reader, or bytes
// in memory, name no file to write.
std::u16string WritablePath(SourceHandle* src, const char16_t* path) {
    // An empty result is the signal that SetItem tests to leave the file alone.
    if (src == nullptr || path == nullptr || src->FilePath() != std::u16string_view(path)) return {};
    return path;
}

}  // namespace

Mp4Parser::Mp4Parser(SourceHandle* src, const char16_t* path) : MediaParser(src), path_(WritablePath(src, path)) {
    SetU32(KeyMediaType, 0);
    SetBool(KeySeekable, 1);
    SetBool(KeyHasVideo, 0);
    SetBool(KeyHasAudio, 0);
    ReadStereoSwitch(u"Mp43D");
}

uint32_t Mp4Parser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    Mp4Context ctx{source, attributes, streams, durationMs, facts_};
    ctx.fileSize = source->GetSize();
    if (source->position != 0) source->Seek(0, SeekBegin);
    if (!Mp4FileWalk(ctx).Walk()) return ZAN_E_FAIL;
    // A walk that succeeds but meets no audio or video track is still a failed load.
    if (!facts_.videoPresent && !facts_.audioPresent) return ZAN_E_FAIL;
    Mp4Fragments(ctx).Finish();
    Mp4TextTracks(ctx).Finish(*source);

    if (durationMs != 0) {
        // Whole-file rate: 64-bit division, then the product in 32 bits.
        const uint32_t overall = SaturateToU32(ctx.fileSize * 8 / durationMs * 1000);
        // The division drops its fraction before the multiplication: 10,000,000 bytes over 60,000
        // ms give 80,000,000 / 60,000 = 1333, reported as 1,333,000.
        SetU32(KeyVideoBitRate, overall);
        for (StreamRecord& record : streams) {
            if (record.info.kind == StreamVideo && record.info.format.video.bitRate == 0) {
                record.InfoVideo().bitRate = overall;
            }
            // The two halves of a record are tested separately, and a rate already taken from the
            // track's own descriptors is kept.
            if (record.format.kind == StreamVideo && record.format.format.video.bitRate == 0) {
                record.FormatVideo().bitRate = overall;
            }
        }
    }
    SetBool(KeyHasVideo, facts_.videoPresent ? 1 : 0);
    SetBool(KeyHasAudio, facts_.audioPresent ? 1 : 0);
    SetBool(KeySeekable, 1);
    SetU32(KeyVideoClass, facts_.brandClass);

    facts_.mediaType = Mp4MediaType::Decide(facts_, Ini());
    SetU32(KeyMediaType, facts_.mediaType);
    if (stereoEnabled != 0) Mp4CameraMarkers(ctx).ApplyStereoOutcome();
    return ZAN_OK;
}

uint32_t Mp4Parser::SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) {
    if ((key != KeyCreationTime && key != KeyModificationTime) || !facts_.cameraText || path_.empty()) {
        return MediaParser::SetItem(key, type, data, size);
    }
    if (data == nullptr) return ZAN_E_FAIL;
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    const uint32_t fileTime = ReportedToFileTime(value, platform::MinutesWestOfUtc());
    const uint32_t result = Mp4TimeWriteBack::Write(path_, facts_.movieHeader, key, fileTime);
    // The attribute changes only after the file write succeeded, so a failed write leaves the old
    // value reported.
    if (result != ZAN_OK) return result;
    try {
        // Stores the caller's value, not the converted file time.
        SetU32(key, value);
    } catch (const std::bad_alloc&) {
        return ZAN_E_FAIL;
    }
    return ZAN_OK;
}

}  // namespace zan

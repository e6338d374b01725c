// Element identifiers of Matroska read by this parser, as written in files
// (marker bits included).
#pragma once

#include <cstdint>

namespace zan::mkv {

// EBML header and its doc type ("matroska", "webm").
inline constexpr uint32_t kEbmlHeader = 0x1A45DFA3;
inline constexpr uint32_t kDocType = 0x4282;

// Top level of the Segment.
inline constexpr uint32_t kSegment = 0x18538067;
inline constexpr uint32_t kSeekHead = 0x114D9B74;
inline constexpr uint32_t kInfo = 0x1549A966;
inline constexpr uint32_t kTracks = 0x1654AE6B;
inline constexpr uint32_t kTags = 0x1254C367;
inline constexpr uint32_t kChapters = 0x1043A770;
inline constexpr uint32_t kCluster = 0x1F43B675;

// SeekHead: Seek entries, each naming an element and its offset from the
// start of the Segment's data.
inline constexpr uint32_t kSeek = 0x4DBB;
inline constexpr uint32_t kSeekId = 0x53AB;
inline constexpr uint32_t kSeekPosition = 0x53AC;

// Info.
inline constexpr uint32_t kTimecodeScale = 0x2AD7B1;
inline constexpr uint32_t kDuration = 0x4489;
inline constexpr uint32_t kTitle = 0x7BA9;
inline constexpr uint32_t kWritingApp = 0x5741;
inline constexpr uint32_t kDateUtc = 0x4461;

// Tracks.
inline constexpr uint32_t kTrackEntry = 0xAE;
inline constexpr uint32_t kTrackType = 0x83;
inline constexpr uint32_t kTrackUid = 0x73C5;
inline constexpr uint32_t kTrackNumber = 0xD7;
inline constexpr uint32_t kCodecId = 0x86;
inline constexpr uint32_t kCodecPrivate = 0x63A2;
inline constexpr uint32_t kDefaultDuration = 0x23E383;
inline constexpr uint32_t kVideo = 0xE0;
inline constexpr uint32_t kPixelWidth = 0xB0;
inline constexpr uint32_t kPixelHeight = 0xBA;
inline constexpr uint32_t kDisplayWidth = 0x54B0;
inline constexpr uint32_t kDisplayHeight = 0x54BA;
inline constexpr uint32_t kDisplayUnit = 0x54B2;
inline constexpr uint32_t kAudio = 0xE1;
inline constexpr uint32_t kSamplingFrequency = 0xB5;
inline constexpr uint32_t kOutputSamplingFrequency = 0x78B5;
inline constexpr uint32_t kChannels = 0x9F;
inline constexpr uint32_t kBitDepth = 0x6264;
inline constexpr uint32_t kLanguage = 0x22B59C;
inline constexpr uint32_t kLanguageBcp47 = 0x22B59D;
inline constexpr uint32_t kFlagDefault = 0x88;
inline constexpr uint32_t kFlagForced = 0x55AA;

// Video: the colour description and the projection.
inline constexpr uint32_t kColour = 0x55B0;
inline constexpr uint32_t kMatrixCoefficients = 0x55B1;
inline constexpr uint32_t kBitsPerChannel = 0x55B2;
inline constexpr uint32_t kColourRange = 0x55B9;
inline constexpr uint32_t kTransferCharacteristics = 0x55BA;
inline constexpr uint32_t kPrimaries = 0x55BB;
inline constexpr uint32_t kProjection = 0x7670;
inline constexpr uint32_t kProjectionType = 0x7671;
inline constexpr uint32_t kProjectionPoseRoll = 0x7675;

// Chapters: editions of chapter atoms, each with its start (ns) and the
// title of its first display.
inline constexpr uint32_t kEditionEntry = 0x45B9;
inline constexpr uint32_t kEditionFlagDefault = 0x45DB;
inline constexpr uint32_t kChapterAtom = 0xB6;
inline constexpr uint32_t kChapterTimeStart = 0x91;
inline constexpr uint32_t kChapterDisplay = 0x80;
inline constexpr uint32_t kChapString = 0x85;

// Tags: Tag entries, each with the Targets it applies to and simple tags.
inline constexpr uint32_t kTag = 0x7373;
inline constexpr uint32_t kTargets = 0x63C0;
inline constexpr uint32_t kTargetTypeValue = 0x68CA;
inline constexpr uint32_t kTargetType = 0x63CA;
inline constexpr uint32_t kTagTrackUid = 0x63C5;
inline constexpr uint32_t kTagEditionUid = 0x63C9;
inline constexpr uint32_t kTagChapterUid = 0x63C4;
inline constexpr uint32_t kTagAttachmentUid = 0x63C6;
inline constexpr uint32_t kSimpleTag = 0x67C8;
inline constexpr uint32_t kTagName = 0x45A3;
inline constexpr uint32_t kTagString = 0x4487;

// Track types.
inline constexpr uint64_t kTrackVideo = 1;
inline constexpr uint64_t kTrackAudio = 2;
inline constexpr uint64_t kTrackSubtitle = 0x11;

}  // namespace zan::mkv

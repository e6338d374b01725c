/*
 * zanMediaInfo public interface.
 *
 * A host passes a file path (NUL-terminated UTF-16) and receives a
 * reference-counted information object describing the file: duration,
 * one StreamInfo/StreamFormat pair per audio or video stream, and typed
 * attributes addressed by integer keys.
 *
 * This header is self-contained and usable from C and C++ (a C++ wrapper
 * that owns the references is zanMediaInfo.hpp).
 *
 * The host contract:
 *
 * - Ownership. On success an export hands back one reference; the host
 *   releases it once. QueryInterface between the three interfaces of one
 *   object shares that object's single reference count: every reference
 *   obtained (by an export, AddRef or QueryInterface) is released once, on
 *   any of the interfaces, and the last Release destroys the object.
 * - Failure. When an export hands back no interface, it sets *out to null
 *   (when out is not null); the result is then 0 or a media type code known
 *   from the extension or content alone. Why is told by zan_DescribeJson
 *   (its "error" object, ZAN_FAILURE_REASONS below) and, on Windows, by
 *   GetLastError right after the call: the system's reason when the file
 *   could not be opened (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
 *   ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION ...), ERROR_MOD_NOT_FOUND
 *   when a component the file needs is missing, ERROR_INVALID_DATA when the
 *   file is recognised (a code comes back) but cannot be read,
 *   ERROR_NOT_SUPPORTED when it is not recognised. A call that succeeds
 *   (an interface comes back; a code other than 0 from zan_CheckMediaType;
 *   zan_DescribeJson and zan_DescribeJsonList always) leaves GetLastError
 *   as the host set it.
 * - Paths. NUL-terminated UTF-16, of any length: on Windows paths of
 *   MAX_PATH units and more work for media files, for the library's own
 *   folder (its components, its INI files) and in the extended-length
 *   form (\\?\). POSIX file names are bytes: the
 *   library opens the UTF-8 of the path, and a unit from U+DC80 to U+DCFF
 *   that is not the second half of a surrogate pair stands for the byte
 *   0x80 to 0xFF itself, so a name that is not valid UTF-8 is passed with
 *   each such byte as U+DC00 + byte (the form Python's file names take;
 *   zan::path_text in zanMediaInfo.hpp makes it).
 * - Strings. GetItem's size for ZAN_ATTR_STRING is the number of UTF-16
 *   units without the terminating NUL, which follows them; for
 *   ZAN_ATTR_BLOB it is the byte count. StreamInfo.codecName holds at most
 *   65 units and a NUL.
 * - Lifetime of values. A pointer from GetItem stays valid until that key
 *   is replaced (SetItem) or the object is destroyed.
 * - Threads. The exports may run at once on any threads, on the same or on
 *   different files; they start no threads and keep no state between calls.
 *   AddRef and Release of one object may run at once on several threads.
 *   Every other call on one object is the host's to serialise; calls on
 *   different objects may run at once.
 * - Components. The library loads its run-time components from its own
 *   folder, once per process: PuxID3Parser (ID3v2 tags of MP3 and ASF
 *   files: without it their cover picture, year, copyright and the tags
 *   that only ID3v2 holds are missing, silently), AuxParse1 (MPEG program
 *   and transport streams), Mx_Engine/StreamSplitter (stereo transport
 *   streams), AddOn_Ingest/ (still pictures, stereo pictures and
 *   presentations) and HuxPCMac (the reference count's lock). A missing
 *   component makes only the formats that need it fail, and such a file
 *   looks to the first three exports like one they cannot read: the code
 *   from its name, no object. What tells the two apart: GetLastError is
 *   ERROR_MOD_NOT_FOUND (Windows); zan_DescribeJson's error.reason is
 *   "component_missing", its message and its "missing_components" list name
 *   the components ("AuxParse1", "Mxpar"); zan::MediaInfo::failure() is
 *   zan::Failure::ComponentMissing. The tag component is the exception: an
 *   MP3 or ASF file without it is still described, without its tags. Two
 *   optional INI files beside the library, ZanMediaInfo.ini and
 *   ZanMediaInfo3D.ini, switch stereo detection per format.
 */
#ifndef ZAN_MEDIA_INFO_H
#define ZAN_MEDIA_INFO_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define ZAN_STDCALL __stdcall
#else
#define ZAN_STDCALL
#endif

#if defined(ZAN_BUILDING_LIBRARY)
#if defined(_WIN32)
/* Exported through zanMediaInfo.def, by plain name and ordinal only. */
#define ZAN_API
#else
#define ZAN_API __attribute__((visibility("default")))
#endif
#else
#if defined(_WIN32)
#define ZAN_API __declspec(dllimport)
#else
#define ZAN_API
#endif
#endif

/* UTF-16 text unit: wchar_t on Windows, char16_t elsewhere. */
#if defined(_WIN32)
typedef wchar_t zan_char;
#elif defined(__cplusplus)
typedef char16_t zan_char;
#else
typedef uint16_t zan_char;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Same layout as the Windows GUID. */
typedef struct ZanGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} ZanGuid;

/* Interface identifiers. */
static const ZanGuid ZAN_IID_IMediaInfo = {
    0x7596EB3A, 0xFC27, 0x4F20, {0x9A, 0x7F, 0x0D, 0xF7, 0x41, 0xCB, 0x91, 0x01}};
static const ZanGuid ZAN_IID_IInfoAttributes = {
    0xEF2C6FCF, 0x2889, 0x416D, {0x8D, 0x48, 0x02, 0xF6, 0x9D, 0x7B, 0x03, 0x95}};
static const ZanGuid ZAN_IID_IInfoObject = {
    0xC9339D5D, 0xAEFF, 0x4970, {0xB0, 0xFA, 0xF9, 0xD6, 0x84, 0x2E, 0x9D, 0x8D}};

/* Result codes; a negative code (as int32) is a failure. */
#define ZAN_OK 0u
#define ZAN_E_FAIL 0x80004005u
#define ZAN_E_NOINTERFACE 0x81000001u
#define ZAN_E_INVALIDARG 0x81000002u
#define ZAN_E_POINTER 0x80004003u

/* Attribute value types returned by GetItem. */
enum ZanAttrType {
    ZAN_ATTR_BOOL = 1,   /* u32, 0 or 1 */
    ZAN_ATTR_U16 = 2,    /* u16 */
    ZAN_ATTR_U32 = 3,    /* u32 */
    ZAN_ATTR_DOUBLE = 4, /* IEEE double */
    ZAN_ATTR_U64 = 5,    /* u64 */
    ZAN_ATTR_GUID = 6,   /* 16 bytes */
    ZAN_ATTR_STRING = 7, /* UTF-16, NUL-terminated; size = characters */
    ZAN_ATTR_BLOB = 8    /* bytes; size = byte count */
};

/*
 * Media type codes. X(name, value, display name).
 *
 * Codes 12 to 22 are beyond the original table: audio families the
 * original extension table did not know, each served by a parser of its
 * own (FLAC 12, AIFF and AIFF-C 13, Core Audio Format 14, WavPack 15,
 * Monkey's Audio 16, Musepack SV7 and SV8 17, TrueAudio 18, DSD stream
 * files 19, DSDIFF 20, raw AC-3 and E-AC-3 21, raw DTS 22). Audiobooks and
 * ringtones (M4B, M4R) are MPEG-4 audio (4); RF64, BW64 and broadcast WAV
 * files are WAV (1).
 */
#define ZAN_MEDIA_TYPES(X)                                  \
    X(Unknown, 0, "not recognised")                          \
    X(Wav, 1, "WAV")                                         \
    X(MpegAudio, 2, "MPEG audio")                            \
    X(WmaAudio, 3, "Windows Media audio")                    \
    X(M4a, 4, "MPEG-4 audio")                                \
    X(RealAudio, 5, "RealAudio")                             \
    X(OggAudio, 8, "Ogg audio")                              \
    X(Mp3, 9, "MP3")                                         \
    X(Aac, 10, "ADTS AAC")                                   \
    X(Amr, 11, "AMR")                                        \
    X(Image, 256, "still image")                             \
    X(AttachedPicture, 257, "attached picture")              \
    X(Avi, 512, "AVI")                                       \
    X(MpegStream, 513, "MPEG program or transport stream")   \
    X(Asf, 514, "ASF")                                       \
    X(QuickTime, 515, "QuickTime movie")                     \
    X(RealMedia, 516, "RealMedia")                           \
    X(Mp4, 517, "MP4")                                       \
    X(Flv, 519, "FLV")                                       \
    X(Matroska, 520, "Matroska")                             \
    X(OggVideo, 521, "Ogg video")                            \
    X(Swf, 522, "SWF")                                       \
    X(DvrMs, 523, "DVR-MS")                                  \
    X(Presentation, 524, "presentation")                     \
    X(Wtv, 525, "WTV")                                       \
    X(OggTheora, 526, "Ogg Theora")                          \
    /* Codes 527 to 529 are beyond the original table. */    \
    X(Mxf, 527, "MXF")                                       \
    X(Dv, 528, "DV")                                         \
    X(VideoStream, 529, "elementary video stream")           \
    X(StereoImage, 1792, "stereoscopic still image")         \
    X(StereoAvi, 2048, "stereoscopic AVI")                   \
    X(StereoMpegStream, 2049, "stereoscopic MPEG transport") \
    X(StereoAsf, 2050, "stereoscopic ASF")                   \
    X(StereoMp4, 2053, "stereoscopic MP4")                 \
    X(Flac, 12, "FLAC")                                      \
    X(Aiff, 13, "AIFF")                                      \
    X(Caf, 14, "Core Audio Format")                          \
    X(WavPack, 15, "WavPack")                                \
    X(MonkeysAudio, 16, "Monkey's Audio")                    \
    X(Musepack, 17, "Musepack")                              \
    X(TrueAudio, 18, "TrueAudio")                            \
    X(Dsf, 19, "DSD stream file")                            \
    X(Dsdiff, 20, "DSDIFF")                                  \
    X(Ac3, 21, "AC-3")                                       \
    X(Dts, 22, "DTS")

#define ZAN_DECLARE_MEDIA_TYPE(name, value, text) ZAN_MEDIA_##name = value,
enum ZanMediaType { ZAN_MEDIA_TYPES(ZAN_DECLARE_MEDIA_TYPE) };
#undef ZAN_DECLARE_MEDIA_TYPE

/*
 * Attribute keys. X(name, key, value type).
 * Keys 7 and 8 are u32 from AVI files and u64 from the ASF family.
 */
#define ZAN_ATTRIBUTE_KEYS(X)                  \
    X(KeyMediaType, 1, ZAN_ATTR_U32)           \
    X(KeyVideoClass, 2, ZAN_ATTR_U32)          \
    X(KeyWidth, 3, ZAN_ATTR_U16)               \
    X(KeyHeight, 4, ZAN_ATTR_U16)              \
    X(KeyBitCount, 5, ZAN_ATTR_U16)            \
    X(KeyFrameCount, 6, ZAN_ATTR_U32)          \
    X(KeyVideoDuration, 7, ZAN_ATTR_U32)       \
    X(KeyAudioDuration, 8, ZAN_ATTR_U32)       \
    X(KeyFrameRate, 9, ZAN_ATTR_DOUBLE)        \
    X(KeyAudioFormat, 10, ZAN_ATTR_BLOB)       \
    X(KeyHasAudio, 11, ZAN_ATTR_BOOL)          \
    X(KeyVideoCodecName, 12, ZAN_ATTR_STRING)  \
    X(KeyAudioCodecName, 13, ZAN_ATTR_STRING)  \
    X(KeySeekable, 16, ZAN_ATTR_BOOL)          \
    X(KeyVideoBitRate, 17, ZAN_ATTR_U32)       \
    X(KeyAudioBitRate, 18, ZAN_ATTR_U32)       \
    X(KeyHasVideo, 20, ZAN_ATTR_BOOL)          \
    X(KeyVideoHandlerName, 21, ZAN_ATTR_STRING) \
    X(KeySoundHandlerName, 22, ZAN_ATTR_STRING) \
    X(KeyMultiRate, 23, ZAN_ATTR_BOOL)         \
    X(KeyStereoLayout, 24, ZAN_ATTR_U32)       \
    X(KeyViewWidth, 25, ZAN_ATTR_U16)          \
    X(KeyViewHeight, 26, ZAN_ATTR_U16)         \
    X(KeyDisplayAspect, 27, ZAN_ATTR_BLOB)     \
    X(KeyDuration, 100, ZAN_ATTR_U32)          \
    X(KeyTitle, 101, ZAN_ATTR_STRING)          \
    X(KeyArtist, 102, ZAN_ATTR_STRING)         \
    X(KeyGenre, 103, ZAN_ATTR_STRING)          \
    X(KeyAlbum, 104, ZAN_ATTR_STRING)          \
    X(KeyRights, 106, ZAN_ATTR_STRING)         \
    X(KeyDescription, 107, ZAN_ATTR_STRING)    \
    X(KeyRating, 108, ZAN_ATTR_STRING)         \
    X(KeyYear, 109, ZAN_ATTR_STRING)           \
    X(KeyPicture, 110, ZAN_ATTR_BLOB)          \
    X(KeyPictureValue, 111, ZAN_ATTR_U32)      \
    X(KeyMpeg4ProfileLevel, 200, ZAN_ATTR_U32) \
    X(KeyProfileCode, 201, ZAN_ATTR_U32)       \
    X(KeyH264Profile, 202, ZAN_ATTR_U32)       \
    X(KeyH264Level, 203, ZAN_ATTR_U32)         \
    X(KeyProfileName, 204, ZAN_ATTR_STRING)    \
    X(KeyCameraMaker, 205, ZAN_ATTR_BOOL)      \
    X(KeyCreationTime, 206, ZAN_ATTR_U32)      \
    X(KeyModificationTime, 207, ZAN_ATTR_U32)  \
    X(KeySps, 208, ZAN_ATTR_BLOB)              \
    X(KeyPps, 209, ZAN_ATTR_BLOB)              \
    X(KeyCameraInfo, 210, ZAN_ATTR_STRING)     \
    X(KeyInfoDtim, 211, ZAN_ATTR_BLOB)         \
    X(KeyInfoIsft, 212, ZAN_ATTR_BLOB)         \
    X(KeyInfoSrat, 213, ZAN_ATTR_U16)          \
    X(KeyInfoIkey, 214, ZAN_ATTR_BLOB)         \
    X(KeySkipBoxData, 215, ZAN_ATTR_BLOB)      \
    X(KeySplitterFlag, 216, ZAN_ATTR_BOOL)     \
    X(KeyCameraText, 217, ZAN_ATTR_BLOB)       \
    X(KeySplitterValue, 218, ZAN_ATTR_U32)

#define ZAN_DECLARE_KEY(name, key, type) ZAN_##name = key,
enum ZanAttrKey { ZAN_ATTRIBUTE_KEYS(ZAN_DECLARE_KEY) };
#undef ZAN_DECLARE_KEY

/*
 * Attribute keys beyond the original table, all from 300 upward; the keys
 * above keep their meaning. Each key has one value type.
 *
 * Facts of the file: one key each, 300 to 1023. X(name, key, value type).
 * KeyDate is the date as the file stores it (the year alone stays in
 * KeyYear); KeyLocation is ISO 6709 text ("+48.8577+002.2950+035.000/");
 * KeyDateOriginal is ISO 8601 ("2024-05-01T12:34:56", with "+02:00" when
 * the file gives the offset); KeyOrientation is the Exif value 1 to 8.
 * From broadcast WAV files: KeyOriginator is the bext originator,
 * KeyTimeReference the bext time reference (samples since midnight),
 * KeyHasIxml is set when the file holds an iXML chunk.
 * From pictures: KeyImageCount is the number of pictures the file holds
 * (the images of a HEIF file, the entries of an icon), KeyHasAlpha is set
 * when the picture has an alpha channel, KeyAnimated when it is an
 * animation (its frames in KeyFrameCount, key 6).
 */
#define ZAN_FILE_FACT_KEYS(X)                \
    X(KeySubtitleCount, 300, ZAN_ATTR_U32)   \
    X(KeyChapterCount, 301, ZAN_ATTR_U32)    \
    X(KeyTrackNumber, 302, ZAN_ATTR_U32)     \
    X(KeyTrackTotal, 303, ZAN_ATTR_U32)      \
    X(KeyDiscNumber, 304, ZAN_ATTR_U32)      \
    X(KeyDiscTotal, 305, ZAN_ATTR_U32)       \
    X(KeyAlbumArtist, 306, ZAN_ATTR_STRING)  \
    X(KeyComposer, 307, ZAN_ATTR_STRING)     \
    X(KeyDate, 308, ZAN_ATTR_STRING)         \
    X(KeyComment, 309, ZAN_ATTR_STRING)      \
    X(KeyEncoder, 310, ZAN_ATTR_STRING)      \
    X(KeyCompilation, 311, ZAN_ATTR_BOOL)    \
    X(KeyLocation, 312, ZAN_ATTR_STRING)     \
    X(KeyDateOriginal, 313, ZAN_ATTR_STRING) \
    X(KeyMake, 314, ZAN_ATTR_STRING)         \
    X(KeyModel, 315, ZAN_ATTR_STRING)        \
    X(KeyOrientation, 316, ZAN_ATTR_U32)     \
    X(KeyOriginator, 317, ZAN_ATTR_STRING)   \
    X(KeyTimeReference, 318, ZAN_ATTR_U64)   \
    X(KeyHasIxml, 319, ZAN_ATTR_BOOL)        \
    X(KeyImageCount, 320, ZAN_ATTR_U32)      \
    X(KeyHasAlpha, 321, ZAN_ATTR_BOOL)       \
    X(KeyAnimated, 322, ZAN_ATTR_BOOL)

/*
 * Facts of one stream, subtitle track or chapter: every fact owns a block
 * of ZAN_MAX_ITEMS keys, and the fact of item i (0 for the first) is under
 * ZAN_ITEM_KEY(block, i), for the first ZAN_MAX_ITEMS items of a file.
 * Streams are numbered as GetStreamInfo numbers them; subtitle tracks and
 * chapters in file order, their number in KeySubtitleCount and
 * KeyChapterCount. X(name, first key, value type, list).
 *
 * KeyRotation: degrees clockwise the picture turns to play upright (0, 90,
 * 180, 270); the picture size stays as stored, KeyDisplayWidth and
 * KeyDisplayHeight give the size it plays at. KeyBitDepth: bits per luma
 * sample. The colour keys hold the code points of ISO/IEC 23091-2
 * (ColourPrimaries, TransferCharacteristics, MatrixCoefficients; KeyColorRange
 * 0 for limited, 1 for full range); KeyHdr is set for the PQ (16) and HLG
 * (18) transfers. KeyChapterStart is milliseconds from the start.
 * KeyChromaSubsampling: the chroma sampling of a video stream as "4:2:0",
 * "4:2:2", "4:4:4", "4:1:1" or "4:0:0" (no chroma).
 */
#define ZAN_MAX_ITEMS 256u
#define ZAN_ITEM_KEY(block, index) ((uint32_t)(block) + (uint32_t)(index))
#define ZAN_ITEM_FACT_KEYS(X)                               \
    X(KeyLanguage, 1024, ZAN_ATTR_STRING, Stream)           \
    X(KeyRotation, 1280, ZAN_ATTR_U32, Stream)              \
    X(KeyDisplayWidth, 1536, ZAN_ATTR_U32, Stream)          \
    X(KeyDisplayHeight, 1792, ZAN_ATTR_U32, Stream)         \
    X(KeyBitDepth, 2048, ZAN_ATTR_U32, Stream)              \
    X(KeyColorPrimaries, 2304, ZAN_ATTR_U32, Stream)        \
    X(KeyColorTransfer, 2560, ZAN_ATTR_U32, Stream)         \
    X(KeyColorMatrix, 2816, ZAN_ATTR_U32, Stream)           \
    X(KeyColorRange, 3072, ZAN_ATTR_U32, Stream)            \
    X(KeyHdr, 3328, ZAN_ATTR_BOOL, Stream)                  \
    X(KeyDefault, 3584, ZAN_ATTR_BOOL, Stream)              \
    X(KeyForced, 3840, ZAN_ATTR_BOOL, Stream)               \
    X(KeySubtitleCodec, 4096, ZAN_ATTR_STRING, Subtitle)    \
    X(KeySubtitleLanguage, 4352, ZAN_ATTR_STRING, Subtitle) \
    X(KeySubtitleForced, 4608, ZAN_ATTR_BOOL, Subtitle)     \
    X(KeyChapterStart, 4864, ZAN_ATTR_U32, Chapter)         \
    X(KeyChapterTitle, 5120, ZAN_ATTR_STRING, Chapter)      \
    X(KeyChromaSubsampling, 5376, ZAN_ATTR_STRING, Stream)

#define ZAN_DECLARE_FACT_KEY(name, key, type) ZAN_##name = key,
#define ZAN_DECLARE_ITEM_KEY(name, key, type, list) ZAN_##name = key,
enum ZanFactKey { ZAN_FILE_FACT_KEYS(ZAN_DECLARE_FACT_KEY) ZAN_ITEM_FACT_KEYS(ZAN_DECLARE_ITEM_KEY) };
#undef ZAN_DECLARE_FACT_KEY
#undef ZAN_DECLARE_ITEM_KEY

/* Stream kinds. */
#define ZAN_STREAM_AUDIO 0u
#define ZAN_STREAM_VIDEO 1u

/* Audio format block; the first 16 bytes are a RIFF wave format header. */
typedef struct ZanAudioFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint32_t extra;
    uint32_t bitRate;
    uint8_t reserved[24];
} ZanAudioFormat;

/* Video format block. */
typedef struct ZanVideoFormat {
    uint32_t blockSize; /* 48 in ASF and Matroska records, 0 elsewhere */
    uint32_t width;
    uint32_t height;
    uint32_t bitRate;
    uint32_t aspectX;
    uint32_t aspectY;
    double frameRate;
    uint8_t reserved[16];
} ZanVideoFormat;

typedef union ZanFormatBlock {
    ZanAudioFormat audio;
    ZanVideoFormat video;
    uint8_t bytes[48];
} ZanFormatBlock;

/* Returned by GetStreamInfo (184 bytes). */
typedef struct ZanStreamInfo {
    uint32_t kind;          /* ZAN_STREAM_AUDIO or ZAN_STREAM_VIDEO */
    uint16_t codecName[66]; /* UTF-16, NUL-terminated, at most 65 characters */
    ZanFormatBlock format;
} ZanStreamInfo;

/* Returned by GetStreamFormat (56 bytes). */
typedef struct ZanStreamFormat {
    uint32_t kind;
    uint32_t codecId; /* 0x10001.. video, 0x100001.. audio, 0 none */
    ZanFormatBlock format;
} ZanStreamFormat;

#ifdef __cplusplus
} /* extern "C" */
#endif

/*
 * The three interfaces of an information object. Every operation takes the
 * interface pointer first and uses the stdcall convention on Windows.
 * The slot order is part of the binary interface.
 */
#ifdef __cplusplus

struct IMediaInfo {
    virtual uint32_t ZAN_STDCALL AddRef() = 0;
    virtual uint32_t ZAN_STDCALL Release() = 0;
    virtual uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) = 0;
    virtual uint32_t ZAN_STDCALL GetStreamCount(uint32_t* count) = 0;
    virtual uint32_t ZAN_STDCALL GetStreamInfo(uint32_t index, ZanStreamInfo* out) = 0;
    virtual uint32_t ZAN_STDCALL GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) = 0;
    virtual uint32_t ZAN_STDCALL SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) = 0;
    virtual uint32_t ZAN_STDCALL GetDuration(uint32_t* ms) = 0;
    virtual uint32_t ZAN_STDCALL Load() = 0;
};

struct IInfoAttributes {
    virtual uint32_t ZAN_STDCALL AddRef() = 0;
    virtual uint32_t ZAN_STDCALL Release() = 0;
    virtual uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) = 0;
    virtual uint32_t ZAN_STDCALL GetFormatCount() = 0;
    virtual uint32_t ZAN_STDCALL GetStreamFormat(uint32_t index, ZanStreamFormat* out) = 0;
    virtual uint32_t ZAN_STDCALL GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) = 0;
    virtual uint32_t ZAN_STDCALL SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) = 0;
    virtual uint32_t ZAN_STDCALL GetDurationMs() = 0;
    /* Writes the name of a codec id into text, at most size units with the
     * terminating NUL (always written); an id without a name gives "". A
     * size of 0 means the buffer holds 66 units, as hosts that passed no
     * size assumed. */
    virtual uint32_t ZAN_STDCALL GetCodecName(uint32_t codecId, zan_char* text, uint32_t size) = 0;
};

/* Root of the object. Slot 0 destroys the object; hosts never call it. */
struct IInfoObject {
    virtual void ZAN_STDCALL DeleteThis() = 0;
    virtual uint32_t ZAN_STDCALL AddRef() = 0;
    virtual uint32_t ZAN_STDCALL Release() = 0;
    virtual uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) = 0;
};

#else /* C */

typedef struct IMediaInfo IMediaInfo;
typedef struct IInfoAttributes IInfoAttributes;
typedef struct IInfoObject IInfoObject;

typedef struct IMediaInfoVtbl {
    uint32_t(ZAN_STDCALL* AddRef)(IMediaInfo* self);
    uint32_t(ZAN_STDCALL* Release)(IMediaInfo* self);
    uint32_t(ZAN_STDCALL* QueryInterface)(IMediaInfo* self, const ZanGuid* iid, void** out);
    uint32_t(ZAN_STDCALL* GetStreamCount)(IMediaInfo* self, uint32_t* count);
    uint32_t(ZAN_STDCALL* GetStreamInfo)(IMediaInfo* self, uint32_t index, ZanStreamInfo* out);
    uint32_t(ZAN_STDCALL* GetItem)(IMediaInfo* self, uint32_t key, uint32_t* type, void** data, uint32_t* size);
    uint32_t(ZAN_STDCALL* SetItem)(IMediaInfo* self, uint32_t key, uint32_t type, const void* data, uint32_t size);
    uint32_t(ZAN_STDCALL* GetDuration)(IMediaInfo* self, uint32_t* ms);
    uint32_t(ZAN_STDCALL* Load)(IMediaInfo* self);
} IMediaInfoVtbl;
struct IMediaInfo {
    const IMediaInfoVtbl* lpVtbl;
};

typedef struct IInfoAttributesVtbl {
    uint32_t(ZAN_STDCALL* AddRef)(IInfoAttributes* self);
    uint32_t(ZAN_STDCALL* Release)(IInfoAttributes* self);
    uint32_t(ZAN_STDCALL* QueryInterface)(IInfoAttributes* self, const ZanGuid* iid, void** out);
    uint32_t(ZAN_STDCALL* GetFormatCount)(IInfoAttributes* self);
    uint32_t(ZAN_STDCALL* GetStreamFormat)(IInfoAttributes* self, uint32_t index, ZanStreamFormat* out);
    uint32_t(ZAN_STDCALL* GetItem)(IInfoAttributes* self, uint32_t key, uint32_t* type, void** data, uint32_t* size);
    uint32_t(ZAN_STDCALL* SetItem)(IInfoAttributes* self, uint32_t key, uint32_t type, const void* data,
                                   uint32_t size);
    uint32_t(ZAN_STDCALL* GetDurationMs)(IInfoAttributes* self);
    uint32_t(ZAN_STDCALL* GetCodecName)(IInfoAttributes* self, uint32_t codecId, zan_char* text, uint32_t size);
} IInfoAttributesVtbl;
struct IInfoAttributes {
    const IInfoAttributesVtbl* lpVtbl;
};

typedef struct IInfoObjectVtbl {
    void(ZAN_STDCALL* DeleteThis)(IInfoObject* self);
    uint32_t(ZAN_STDCALL* AddRef)(IInfoObject* self);
    uint32_t(ZAN_STDCALL* Release)(IInfoObject* self);
    uint32_t(ZAN_STDCALL* QueryInterface)(IInfoObject* self, const ZanGuid* iid, void** out);
} IInfoObjectVtbl;
struct IInfoObject {
    const IInfoObjectVtbl* lpVtbl;
};

/* The interface calls, spelled as functions: IMediaInfo_GetDuration(p, &ms). */
#define IMediaInfo_AddRef(p) ((p)->lpVtbl->AddRef(p))
#define IMediaInfo_Release(p) ((p)->lpVtbl->Release(p))
#define IMediaInfo_QueryInterface(p, iid, out) ((p)->lpVtbl->QueryInterface((p), (iid), (out)))
#define IMediaInfo_GetStreamCount(p, count) ((p)->lpVtbl->GetStreamCount((p), (count)))
#define IMediaInfo_GetStreamInfo(p, index, out) ((p)->lpVtbl->GetStreamInfo((p), (index), (out)))
#define IMediaInfo_GetItem(p, key, type, data, size) ((p)->lpVtbl->GetItem((p), (key), (type), (data), (size)))
#define IMediaInfo_SetItem(p, key, type, data, size) ((p)->lpVtbl->SetItem((p), (key), (type), (data), (size)))
#define IMediaInfo_GetDuration(p, ms) ((p)->lpVtbl->GetDuration((p), (ms)))
#define IInfoAttributes_AddRef(p) ((p)->lpVtbl->AddRef(p))
#define IInfoAttributes_Release(p) ((p)->lpVtbl->Release(p))
#define IInfoAttributes_QueryInterface(p, iid, out) ((p)->lpVtbl->QueryInterface((p), (iid), (out)))
#define IInfoAttributes_GetFormatCount(p) ((p)->lpVtbl->GetFormatCount(p))
#define IInfoAttributes_GetStreamFormat(p, index, out) ((p)->lpVtbl->GetStreamFormat((p), (index), (out)))
#define IInfoAttributes_GetItem(p, key, type, data, size) ((p)->lpVtbl->GetItem((p), (key), (type), (data), (size)))
#define IInfoAttributes_SetItem(p, key, type, data, size) ((p)->lpVtbl->SetItem((p), (key), (type), (data), (size)))
#define IInfoAttributes_GetDurationMs(p) ((p)->lpVtbl->GetDurationMs(p))
#define IInfoAttributes_GetCodecName(p, id, text, size) ((p)->lpVtbl->GetCodecName((p), (id), (text), (size)))
#define IInfoObject_AddRef(p) ((p)->lpVtbl->AddRef(p))
#define IInfoObject_Release(p) ((p)->lpVtbl->Release(p))
#define IInfoObject_QueryInterface(p, iid, out) ((p)->lpVtbl->QueryInterface((p), (iid), (out)))

#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the file's media type code (0 when not recognised); on success
 * *out holds an IMediaInfo with one reference the caller must Release, on
 * failure null. Ordinal 1. */
ZAN_API int ZAN_STDCALL zan_GetMediaInfo(const zan_char* path, IMediaInfo** out);

/* As zan_GetMediaInfo, handing back the interface that iid names
 * (ZAN_IID_IMediaInfo, ZAN_IID_IInfoAttributes or ZAN_IID_IInfoObject).
 * Ordinal 2. */
ZAN_API int ZAN_STDCALL zan_GetMediaInfo2(const zan_char* path, const ZanGuid* iid, void** out);

/* Classifies the file by extension and content; no object is created.
 * Ordinal 3. */
ZAN_API int ZAN_STDCALL zan_CheckMediaType(const zan_char* path);

/*
 * Beyond the original interface: the whole description of a file as one
 * UTF-8 JSON object (the schema in docs/zanmediainfo.schema.json, version
 * ZAN_JSON_SCHEMA, in its "schema" field): the media type code and name,
 * the file's size and modification time, the duration, every stream record
 * with every field, every attribute by its key name with a typed value
 * (blobs in base64 with their length, times also in ISO 8601), the facts
 * of the keys from 300 upward in their own places, and for a file that
 * could not be described an "error" object whose "reason" is one of
 * ZAN_FAILURE_REASONS. Ordinal 4.
 *
 * Writes the object and a terminating NUL into buffer when they fit in
 * size bytes; *length (when length is not null) receives the object's
 * length in bytes without the NUL. When they do not fit, nothing of the
 * object is written (buffer[0] is set to NUL when size is not 0) and
 * *length tells how much is needed: call again with *length + 1 bytes.
 * buffer may be null when size is 0. Returns what zan_GetMediaInfo returns
 * for the same file. Runs on the caller's thread like the other exports;
 * the library keeps nothing the caller must free.
 */
#define ZAN_JSON_SCHEMA 1

/*
 * Why a file could not be described: X(name, value, JSON reason, message).
 * The JSON object's "error" carries the reason and a message that may say
 * more (which component, what the content looks like).
 */
#define ZAN_FAILURE_REASONS(X)                                                                       \
    X(None, 0, "none", "described")                                                                  \
    X(NotFound, 1, "not_found", "no such file")                                                      \
    X(AccessDenied, 2, "access_denied", "access denied")                                             \
    X(SharingViolation, 3, "sharing_violation", "sharing violation (another program holds the file open)") \
    X(NotAFile, 4, "not_a_file", "not a regular file")                                               \
    X(OpenFailed, 5, "open_failed", "the system refused to open it")                                 \
    X(NotRecognised, 6, "not_recognised", "not recognised")                                          \
    X(Unreadable, 7, "unreadable", "recognised by its name but unreadable")                          \
    X(ComponentMissing, 8, "component_missing", "a component it needs is missing")                  \
    X(InvalidReader, 9, "invalid_reader", "the host's reader is not usable")                          \
    X(ReadFailed, 10, "read_failed", "the host's reader reported an error")

#define ZAN_DECLARE_FAILURE(name, value, reason, text) ZAN_FAILURE_##name = value,
enum ZanFailureReason { ZAN_FAILURE_REASONS(ZAN_DECLARE_FAILURE) };
#undef ZAN_DECLARE_FAILURE

ZAN_API int ZAN_STDCALL zan_DescribeJson(const zan_char* path, char* buffer, uint32_t size, uint32_t* length);

/*
 * Beyond the original interface: the JSON descriptions of several files
 * in one call, for hosts that pay for every call they make (an
 * interpreter's lock, a marshalling layer). paths holds NUL-terminated
 * paths one after another, ended by an empty one (so the list ends with
 * two NULs). The files are described one after the other on the caller's
 * thread, each exactly as zan_DescribeJson describes it, and written into
 * buffer as JSON lines: each object followed by '\n', and a NUL after the
 * last line. Writing stops before the first file whose line does not fit
 * whole. Returns the number of files written; *length (when length is not
 * null) receives the bytes written without the NUL, or, when not even the
 * first line fits, that line's length with its newline (call again with
 * *length + 1 bytes). codes (when not null) holds one entry per file
 * written: its media type code, as zan_DescribeJson returns it. Ordinal 5.
 */
ZAN_API uint32_t ZAN_STDCALL zan_DescribeJsonList(const zan_char* paths, char* buffer, uint32_t size,
                                                  uint32_t* length, int32_t* codes);

/*
 * Beyond the original interface: files that are not on a local disk. The
 * host hands the library a reader instead of a path (a file on a network
 * share, an object in a store reached by HTTP range requests, a member of
 * an archive, bytes in memory) and gets what the path exports give: the
 * information object (zan_GetMediaInfoFromReader, ordinal 6), the type
 * check's code (zan_CheckMediaTypeFromReader, ordinal 7) and the JSON
 * description (zan_DescribeJsonFromReader, ordinal 8). Every family reads
 * through the reader, the run-time components included; nothing is opened
 * by name.
 *
 * Reads are planned for sources where every call is a round trip: a first
 * read of firstRead bytes at offset 0 (ZAN_READER_FIRST_READ when 0; never
 * below ZAN_READER_MIN_READ), then only the ranges the format needs (the
 * index at the end of a file, the tail of a stream), each at least
 * ZAN_READER_MIN_READ bytes unless it reaches the end or fills a gap
 * between ranges already read. Within one call no byte is asked for twice
 * (the library keeps what it read, up to 64 MiB). A file whose whole
 * header lies within the first read costs one call.
 *
 * readAt reads up to count bytes (count is at most 2^30) at offset into
 * buffer and returns how many it read: count, fewer at the end of the
 * data, 0 past it, a negative value on an error. A short read before the
 * end is asked again for the rest; 0 before the size the reader gave ends
 * the data there (it is read as a file cut short); a negative result, or
 * one larger than count, fails the call: no object, code 0, and the JSON
 * error reason "read_failed". readAt is called only on the calling thread
 * and only during the export's call. The reader is not kept: once the
 * export returns, the host may free it.
 *
 * name (may be null) is the file's name as a path would give it; only its
 * extension is used, exactly as a path's would be (an unknown extension:
 * not recognised, and the JSON's looks_like says what the content looks
 * like). Without a name (null or empty) the content decides the media
 * type, as zan_CheckMediaType's content detectors do. modified is the
 * source's modification time in microseconds since 1970-01-01 UTC for the
 * JSON's "mtime", or ZAN_READER_NO_TIME.
 *
 * structSize is sizeof(ZanReader) as the host was compiled with; a size
 * smaller than this version's, a null readAt, or a size above 2^63 - 1
 * make the reader unusable (code 0, JSON error reason "invalid_reader").
 * An object described from a reader has no file behind it: SetItem of
 * the MP4 times (keys 206, 207) changes the attribute only.
 */
#define ZAN_READER_FIRST_READ (64u * 1024u)
#define ZAN_READER_MIN_READ (4u * 1024u)
#define ZAN_READER_NO_TIME INT64_MIN

typedef int32_t(ZAN_STDCALL* ZanReadAtFn)(void* context, uint64_t offset, void* buffer, uint32_t count);

typedef struct ZanReader {
    uint32_t structSize; /* sizeof(ZanReader) */
    uint32_t firstRead;  /* bytes of the first read; 0: ZAN_READER_FIRST_READ */
    void* context;       /* handed to readAt unchanged */
    uint64_t size;       /* total bytes of the source */
    ZanReadAtFn readAt;
    const zan_char* name; /* NUL-terminated, or null */
    int64_t modified;     /* microseconds since 1970 UTC, or ZAN_READER_NO_TIME */
} ZanReader;

/* As zan_GetMediaInfo2, for the source behind reader. Ordinal 6. */
ZAN_API int ZAN_STDCALL zan_GetMediaInfoFromReader(const ZanReader* reader, const ZanGuid* iid, void** out);

/* As zan_CheckMediaType, for the source behind reader. Ordinal 7. */
ZAN_API int ZAN_STDCALL zan_CheckMediaTypeFromReader(const ZanReader* reader);

/* As zan_DescribeJson, for the source behind reader: "path" is the
 * reader's name (null without one), "size" its size, "mtime" its time.
 * When the buffer is too small, a second call reads through the reader
 * again: a host whose reads are costly keeps what it read, or gives a
 * buffer large enough (a description without a cover picture takes a few
 * KiB). Ordinal 8. */
ZAN_API int ZAN_STDCALL zan_DescribeJsonFromReader(const ZanReader* reader, char* buffer, uint32_t size,
                                                   uint32_t* length);

/* The exports as function pointer types, for hosts that look them up at
 * run time (GetProcAddress by name or ordinal, dlsym). */
typedef int(ZAN_STDCALL* zan_GetMediaInfo_fn)(const zan_char* path, IMediaInfo** out);
typedef int(ZAN_STDCALL* zan_GetMediaInfo2_fn)(const zan_char* path, const ZanGuid* iid, void** out);
typedef int(ZAN_STDCALL* zan_CheckMediaType_fn)(const zan_char* path);
typedef int(ZAN_STDCALL* zan_DescribeJson_fn)(const zan_char* path, char* buffer, uint32_t size, uint32_t* length);
typedef uint32_t(ZAN_STDCALL* zan_DescribeJsonList_fn)(const zan_char* paths, char* buffer, uint32_t size,
                                                       uint32_t* length, int32_t* codes);
typedef int(ZAN_STDCALL* zan_GetMediaInfoFromReader_fn)(const ZanReader* reader, const ZanGuid* iid, void** out);
typedef int(ZAN_STDCALL* zan_CheckMediaTypeFromReader_fn)(const ZanReader* reader);
typedef int(ZAN_STDCALL* zan_DescribeJsonFromReader_fn)(const ZanReader* reader, char* buffer, uint32_t size,
                                                        uint32_t* length);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZAN_MEDIA_INFO_H */

/*
 * Three constant tables are scanned from the top, and the first matching row supplies the answer.
 * Format tags and four-character codes each lead to a display name and a codec id, and the third
 * table leads from an id back to a name. The id is the common currency: different tags and codes
 * share one when they mean the same codec, so going from a code to an id and back may give another
 * name than the direct lookup. Nothing here changes after start-up, and the calls can come in any
 * order.
 */
#include "io/CodecTables.h"

#include <array>
#include <string_view>

#include "io/Readers.h"
#include "platform/Platform.h"

namespace zan {
namespace {

// One row covers the tags from first to last, both included; a single tag has the same value in
// both.
struct WaveTagRange {
    uint16_t first;
    uint16_t last;
    const char16_t* name;
    uint32_t codecId;
};

// Rows are grouped by codec and not sorted by tag, so a binary search would not work. The ranges
// do not overlap, which means that the order of rows does not affect the result; a new range that
// overlapped an old one would make it matter. Equal names may carry different ids, as 0x0160 and
// 0x0161 do.
constexpr WaveTagRange kWaveTags[] = {
    {0x0001, 0x0001, u"PCM", 0x100001},
    {0x0002, 0x0002, u"ADPCM", 0x100003},
    {0x0011, 0x0011, u"ADPCM", 0x100003},
    {0x0045, 0x0045, u"ADPCM", 0x100003},
    {0x0006, 0x0006, u"aLaw", 0x10000C},
    {0x0007, 0x0007, u"uLaw", 0x10000B},
    {0x0022, 0x0022, u"DSP TrueSpeech", 0x10000E},
    {0x0031, 0x0031, u"GSM610", 0x10000D},
    {0x0050, 0x0050, u"MPEG", 0x100008},
    {0x0055, 0x0055, u"MPEG Layer-3", 0x100007},
    {0x00FF, 0x00FF, u"AAC", 0x100010},
    {0x2006, 0x2007, u"AAC", 0x100010},
    {0x0130, 0x0130, u"Real", 0x10001B},
    {0x0270, 0x0270, u"Real", 0x10001B},
    {0x2002, 0x2004, u"Real", 0x10001B},
    {0x0160, 0x0160, u"Windows Media Audio", 0x100016},
    {0x0161, 0x0161, u"Windows Media Audio", 0x100017},
    {0x0162, 0x0162, u"Windows Media Audio V9 Professional", 0x100018},
    {0x0163, 0x0163, u"Windows Media Audio V9 Lossless", 0x100019},
    {0x0215, 0x0216, u"DV", 0x10000F},
    {0x2000, 0x2000, u"AC3", 0x100015},
    {0x2005, 0x2005, u"AC3", 0x100015},
    {0x566F, 0x566F, u"Vorbis", 0x10001A},
    {0x674F, 0x6751, u"Vorbis", 0x10001A},
    {0x676F, 0x6771, u"Vorbis", 0x10001A},
};

const WaveTagRange* FindWaveTag(uint16_t tag) {
    for (const auto& row : kWaveTags) {
        // Tag 0x2003 falls in 0x2002 to 0x2004 and gives "Real" with id 0x10001B.
        if (tag >= row.first && tag <= row.last) return &row;
    }
    return nullptr;
}

// The fifth char of code leaves room for the terminator of a four-letter literal and takes no part
// in the match. Codes that contain zero or control bytes are spelled out as separate chars
// instead.
struct FourccRow {
    char code[5];  // four bytes in file order
    const char16_t* name;
    uint32_t codecId;
};

// Compared as four exact bytes; case matters.
constexpr FourccRow kFourccs[] = {
    {"avc1", u"H.264", 0x10001},
    {"H264", u"H.264", 0x10001},
    {"DX50", u"DivX", 0x10002},
    {"DIV3", u"DivX", 0x10002},
    {"DIV4", u"DivX", 0x10002},
    {"DIV5", u"DivX", 0x10002},
    {"DIVX", u"DivX", 0x10002},
    {"IV50", u"Intel Indeo", 0x10003},
    {"IV31", u"Intel Indeo", 0x10003},
    {"IV41", u"Intel Indeo", 0x10003},
    {"IV32", u"Intel Indeo", 0x10003},
    {"DVSD", u"DV", 0x10004},
    {"DVCS", u"DV", 0x10004},
    {"dvhd", u"DV", 0x10004},
    {"dvsd", u"DV", 0x10004},
    {"dvsl", u"DV", 0x10004},
    {"dvca", u"DV", 0x10000F},
    {"MJPG", u"Motion JPEG", 0x10005},
    {"mJPG", u"Motion JPEG", 0x10005},
    {"jpeg", u"Motion JPEG", 0x10005},
    {"WMV3", u"Windows Media Video 9", 0x10006},
    {"WMV2", u"Windows Media Video V8", 0x10007},
    {"WMV1", u"Windows Media Video V7", 0x10008},
    {"MP42", u"MPEG-4", 0x10009},
    {"M4S2", u"MPEG-4", 0x10009},
    {"MP43", u"MPEG-4", 0x10009},
    {"MPG4", u"MPEG-4", 0x10009},
    {"MP4V", u"MPEG-4", 0x10009},
    {"mp4v", u"MPEG-4", 0x10009},
    {"DVR ", u"MPEG-2", 0x1000A},
    {"RV20", u"Real", 0x1000B},
    {"RV30", u"Real", 0x1000B},
    {"RV40", u"Real", 0x1000B},
    {"RV10", u"Real", 0x1000C},
    {"RV13", u"Real", 0x1000C},
    {"h263", u"H.263", 0x1000C},
    {"s263", u"H.263", 0x1000C},
    {"SVQ1", u"Sorenson", 0x1000D},
    {"svqi", u"Sorenson", 0x1000D},
    {"SVQ3", u"Sorenson 3", 0x1000E},
    {"rpza", u"Apple", 0x1000F},
    {"rle ", u"Apple Animation", 0x10010},
    {"cvid", u"Apple Cinepak", 0x10011},
    {"smc ", u"Apple Graphics", 0x10012},
    {"dvc ", u"Apple DV/DVCPRO", 0x10013},
    {"dv5n", u"Apple DV/DVCPRO", 0x10013},
    {"dv5p", u"Apple DV/DVCPRO", 0x10013},
    {"dvcp", u"Apple DV/DVCPRO", 0x10013},
    {"dvpp", u"Apple DV/DVCPRO", 0x10013},
    {"mjpa", u"Apple Motion JPEGA", 0x10014},
    {"mjpb", u"Apple Motion JPEGB", 0x10015},
    {"FLV1", u"FLV1", 0x10016},
    {"XVID", u"XviD", 0x10018},
    {{0, 0, 0, 0, 0}, u"Uncompressed RGB", 0x10020},
    {{1, 0, 0, 0, 0}, u"RLE RGB", 0x10021},
    {{2, 0, 0, 0, 0}, u"RLE RGB", 0x10021},
    {"H261", u"H.261", 0x10031},
    {"raw ", u"PCM", 0x100001},
    {{'m', 's', 0x00, 0x02, 0}, u"ADPCM", 0x100003},
    {{'m', 's', 0x00, 0x11, 0}, u"ADPCM", 0x100003},
    {".mp3", u"MPEG Layer-3", 0x100007},
    {{'m', 's', 0x00, 0x55, 0}, u"MPEG Layer-3", 0x100007},
    {"ulaw", u"uLaw 2:1", 0x10000B},
    {"alaw", u"aLaw 2:1", 0x10000C},
    {"mp4a", u"MPEG-4 AAC", 0x100014},
    {"WMA1", u"Windows Media Audio", 0x100017},
    {"WMA2", u"Windows Media Audio", 0x100017},
    {"WMA3", u"Windows Media Audio V9", 0x100018},
    {"samr", u"AMR", 0x10001C},
    {"sawb", u"AMR-WB", 0x10001D},
    {"QDM2", u"QDesign Music", 0x10001E},
    {"QDMC", u"QDesign Music", 0x10001E},
    {"Qclp", u"Qualcomm PV", 0x10001F},
    {"NONE", u"16-bit Big Endian", 0x100020},
    {"twos", u"16-bit Big Endian", 0x100020},
    {"sowt", u"16-bit Little Endian", 0x100021},
    {"fl32", u"32-bit Floating point", 0x100022},
    {"fl64", u"64-bit Floating point", 0x100023},
    {"in24", u"24-bit Integer", 0x100024},
    {"in32", u"32-bit Integer", 0x100025},
    {"MAC3", u"MACE 3:1", 0x100026},
    {"MAC6", u"MACE 6:1", 0x100027},
    {"ima4", u"IMA 4:1", 0x100028},
};

// The value 0 is a real entry here, "Uncompressed RGB", and 1 and 2 are "RLE RGB", so a zero
// fourcc must not be taken for a miss. The 'm', 's' rows carry a WAVE format tag in their last two
// bytes, high byte first: 'm', 's', 0x00, 0x55 gives id 0x100007, the same as tag 0x0055 in the
// table above.
const FourccRow* FindFourcc(uint32_t fourcc) {
    for (const auto& row : kFourccs) {
        // Each row's bytes are packed the same way as the argument, first byte lowest: "avc1"
        // compares as 0x31637661.
        if (FourCCLE(row.code) == fourcc) return &row;
    }
    return nullptr;
}

struct CodecIdRow {
    uint32_t codecId;
    const char16_t* name;
};

// The ids have gaps, for instance from 0x10019 to 0x10020, so this table cannot be indexed by id.
// Each id stands here once, with a name that can differ from the one in the tables above: 0x100007
// is "MPEG-1 Layer-3" here but "MPEG Layer-3" there. An id added to either table above needs a row
// here as well, or CodecIdName returns null for it.
constexpr CodecIdRow kCodecIds[] = {
    {0, u"Unknown"},
    // Video
    {0x10001, u"H.264"}, {0x10002, u"DivX"}, {0x10003, u"Intel Indeo"}, {0x10004, u"DV"},
    {0x10005, u"Motion JPEG"}, {0x10006, u"Windows Media Video 9"}, {0x10007, u"Windows Media Video V8"},
    {0x10008, u"Windows Media Video V7"}, {0x10009, u"MPEG-4"}, {0x1000A, u"MPEG-2"}, {0x1000B, u"Real"},
    {0x1000C, u"H.263"}, {0x1000D, u"Sorenson"}, {0x1000E, u"Sorenson 3"}, {0x1000F, u"Apple"},
    {0x10010, u"Apple Animation"}, {0x10011, u"Apple Cinepak"}, {0x10012, u"Apple Graphics"},
    {0x10013, u"Apple DV/DVCPRO"}, {0x10014, u"Apple Motion JPEGA"}, {0x10015, u"Apple Motion JPEGB"},
    {0x10016, u"FLV1"}, {0x10017, u"FLV4"}, {0x10018, u"XviD"}, {0x10019, u"RGB"},
    {0x10020, u"Uncompressed RGB"}, {0x10021, u"RLE RGB"}, {0x10022, u"Screen video"}, {0x10023, u"VCM"},
    {0x10024, u"MPEG-1"}, {0x10025, u"Theora"}, {0x10026, u"VC1"},
    {0x10027, u"Microsoft MPEG-4 Video Codec V3"}, {0x10028, u"Microsoft MPEG-4 Video Codec V2"},
    {0x10029, u"Microsoft MPEG-4 Video Codec V1"}, {0x10030, u"Windows Media Video 9 Advanced Profile"},
    {0x10031, u"H.261"},
    // Audio
    {0x100001, u"PCM"}, {0x100002, u"LPCM"}, {0x100003, u"ADPCM"}, {0x100004, u"DVD LPCM"},
    {0x100005, u"BD LPCM"}, {0x100006, u"HDDVD LPCM"}, {0x100007, u"MPEG-1 Layer-3"}, {0x100008, u"MPEG"},
    {0x100009, u"MPEG-1"}, {0x10000A, u"MPEG-2"}, {0x10000B, u"uLaw 2:1"}, {0x10000C, u"aLaw 2:1"},
    {0x10000D, u"GSM610"}, {0x10000E, u"DSP TrueSpeech"}, {0x10000F, u"DV"}, {0x100010, u"AAC"},
    {0x100011, u"AAC LC"}, {0x100012, u"ADTS AAC"}, {0x100013, u"BSAC"}, {0x100014, u"MPEG-4 AAC"},
    {0x100015, u"AC3"}, {0x100016, u"Windows Media Audio"}, {0x100017, u"Windows Media Audio"},
    {0x100018, u"Windows Media Audio V9 Professional"}, {0x100019, u"Windows Media Audio V9 Lossless"},
    {0x10001A, u"Vorbis"}, {0x10001B, u"Real"}, {0x10001C, u"AMR"}, {0x10001D, u"AMR-WB"},
    {0x10001E, u"QDesign Music"}, {0x10001F, u"Qualcomm PV"}, {0x100020, u"16-bit Big Endian"},
    {0x100021, u"16-bit Little Endian"}, {0x100022, u"32-bit Floating point"}, {0x100023, u"64-bit Floating point"},
    {0x100024, u"24-bit Integer"}, {0x100025, u"32-bit Integer"}, {0x100026, u"MACE 3:1"},
    {0x100027, u"MACE 6:1"}, {0x100028, u"IMA 4:1"}, {0x100029, u"Nellymoser"}, {0x10002A, u"MPC"},
    {0x10002B, u"DTS"}, {0x10002C, u"Free Lossless"}, {0x10002D, u"ACM"}, {0x10002E, u"TTA"},
    {0x10002F, u"WavPack Lossless"}, {0x100030, u"MPEG-1 layer 1"}, {0x100031, u"MPEG-1 layer 2"},
    {0x100032, u"MPEG-2 layer 1"}, {0x100033, u"MPEG-2 layer 2"}, {0x100034, u"MPEG-2 layer 3"},
    {0x100035, u"MPEG-2.5 layer 1"}, {0x100036, u"MPEG-2.5 layer 2"}, {0x100037, u"MPEG-2.5 layer 3"},
    {0x100039, u"Voxware MetaSound"}, {0x100040, u"ACELP.net"},
};

}  // namespace

// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed.
const char16_t* WaveTagName(uint16_t tag) {
    const WaveTagRange* row = FindWaveTag(tag);
    return row != nullptr ? row->name : u"Unknown";
}

// The 0 for an unlisted tag is itself a row of kCodecIds, so passing it on to CodecIdName gives
// "Unknown" and not null.
uint32_t WaveTagCodecId(uint16_t tag) {
    const WaveTagRange* row = FindWaveTag(tag);
    return row != nullptr ? row->codecId : 0;
}

std::u16string FourccName(uint32_t fourcc) {
    // A listed code returns the table's name even when its own characters are readable, so "cvid"
    // becomes "Apple Cinepak".
    if (const FourccRow* row = FindFourcc(fourcc)) return row->name;
    return FourccText(fourcc);
}

std::u16string FourccText(uint32_t fourcc) {
    char bytes[4];
    // n ends as the number of characters before the first zero byte, or 4 when there is none.
    size_t n = 0;
    for (; n < 4; ++n) {
        // The lowest byte comes first, which restores the order in the file.
        bytes[n] = static_cast<char>((fourcc >> (8 * n)) & 0xFF);
        if (bytes[n] == 0) break;
    }
    // bytes has no terminator, so the length has to be passed along. The bytes 'm', 's', 0x00,
    // 0x02 would give "ms".
    return platform::AnsiToUtf16(std::string_view(bytes, n));
}

// The step to an id loses detail: "RV10" and "h263" both give 0x1000C, which CodecIdName calls
// "H.263".
uint32_t FourccCodecId(uint32_t fourcc) {
    const FourccRow* row = FindFourcc(fourcc);
    return row != nullptr ? row->codecId : 0;
}

// Unlike WaveTagName, this can return null, so callers must test the result before using it as a
// string.
const char16_t* CodecIdName(uint32_t codecId) {
    for (const auto& row : kCodecIds) {
        if (row.codecId == codecId) return row.name;
    }
    return nullptr;
}

}  // namespace zan

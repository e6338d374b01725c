/*
 * Maps Matroska codec identifiers to names and ids, sorts codecs into the groups that need special
 * handling, and digs formats and bit rates out of the codec private data. Identifiers are compared
 * without regard to ASCII case, against a table or fixed strings. For the two Windows
 * compatibility modes the identifier says little, so the format comes from the structure in the
 * private data, read through FieldAt, which tolerates short blocks.
 */
#include "parsers/mkv/MkvCodecs.h"

#include <cstring>
#include <initializer_list>

#include "formats/WaveFormat.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"

namespace zan {
namespace {

// Several identifiers may share one name and id. Copying a row does not copy the strings or the
// array behind ids; both belong to the table.
struct CodecRow {
    std::initializer_list<const char*> ids;
    const char16_t* name;
    uint32_t codecId;
};

// Identifiers are matched whole, never by prefix, so each profile form needs its own entry, and
// row order does not matter as long as no identifier appears twice.
const CodecRow kCodecs[] = {
    {{"V_MS/VFW/FOURCC"}, u"VCM", kCodecVcm},
    {{"V_UNCOMPRESSED"}, u"Uncompressed", kCodecNone},
    {{"V_MPEG4/ISO/SP", "V_MPEG4/ISO/ASP", "V_MPEG4/ISO/AP", "V_MPEG4/MS/V3"}, u"MPEG-4", kCodecMpeg4},
    {{"V_MPEG4/ISO/AVC"}, u"H.264", kCodecH264},
    {{"V_MJPEG"}, u"Motion JPEG", kCodecMotionJpeg},
    {{"V_MPEG1"}, u"MPEG-1", kCodecMpeg1},
    {{"V_MPEG2"}, u"MPEG-2", kCodecMpeg2},
    {{"V_REAL/RV10", "V_REAL/RV20", "V_REAL/RV30", "V_REAL/RV40"}, u"Real", kCodecRealVideo},
    {{"V_QUICKTIME"}, u"QuickTime", kCodecApple},
    {{"V_THEORA"}, u"Theora", kCodecTheora},
    {{"A_MPEG/L3"}, u"MPEG Layer-3", kCodecMpegLayer3},
    {{"A_MPEG/L2", "A_MPEG/L1"}, u"MPEG", kCodecMpeg},
    {{"A_PCM/INT/BIG", "A_PCM/INT/LIT", "A_PCM/FLOAT/IEEE"}, u"PCM", kCodecPcm},
    {{"A_MPC"}, u"MPC", kCodecMpc},
    {{"A_AC3", "A_AC3/BSID9", "A_AC3/BSID10"}, u"AC3", kCodecAc3},
    {{"A_DTS", "A_DTS/EXPRESS", "A_DTS/LOSSLESS"}, u"DTS", kCodecDts},
    {{"A_VORBIS"}, u"Vorbis", kCodecVorbis},
    {{"A_FLAC"}, u"Free Lossless", kCodecFreeLossless},
    {{"A_REAL", "A_REAL/14_4", "A_REAL/28_8", "A_REAL/COOK", "A_REAL/SIPR", "A_REAL/RALF", "A_REAL/ATRC"},
     u"Real",
     kCodecRealAudio},
    {{"A_MS/ACM"}, u"ACM", kCodecAcm},
    {{"A_AAC/MPEG4/LTP", "A_AAC/MPEG4/SSR", "A_AAC/MPEG4/LC/SBR", "A_AAC/MPEG4/LC", "A_AAC/MPEG4/MAIN",
      "A_AAC/MPEG2/SSR", "A_AAC/MPEG2/MAIN", "A_AAC/MPEG2/LC", "A_AAC/MPEG2/LC/SBR", "A_AAC"},
     u"AAC",
     kCodecAac},
    {{"A_QUICKTIME/QDMC", "A_QUICKTIME/QDM2"}, u"QDesign Music", kCodecQdesignMusic},
    {{"A_TTA1"}, u"TTA", kCodecTta},
    {{"A_WAVPACK4"}, u"WavPack Lossless", kCodecWavpackLossless},
    // Codecs of WebM and of later Matroska files, as ffmpeg and mkvmerge
    // write them; the codec id table has no id for them.
    {{"V_MPEGH/ISO/HEVC"}, u"HEVC", kCodecNone},
    {{"V_MPEGI/ISO/VVC"}, u"VVC", kCodecNone},
    {{"V_VP8"}, u"VP8", kCodecNone},
    {{"V_VP9"}, u"VP9", kCodecNone},
    {{"V_AV1"}, u"AV1", kCodecNone},
    {{"V_PRORES"}, u"ProRes", kCodecNone},
    {{"V_FFV1"}, u"FFV1", kCodecNone},
    {{"V_DIRAC"}, u"Dirac", kCodecNone},
    {{"A_OPUS", "A_OPUS/EXPERIMENTAL"}, u"Opus", kCodecNone},
    {{"A_EAC3"}, u"E-AC3", kCodecNone},
    {{"A_ALAC"}, u"ALAC", kCodecNone},
    {{"A_TRUEHD"}, u"TrueHD", kCodecNone},
    {{"A_MLP"}, u"MLP", kCodecNone},
    {{"A_ATRAC/AT1"}, u"ATRAC", kCodecNone},
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only, so the result does not depend on the locale and bytes above 127 must
        // match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Identifiers are ASCII; any other byte is taken as the character of the
// same number.
std::u16string ByteText(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // The step through uint8_t matters where char is signed: byte 0xE9 would otherwise widen to
    // 0xFFE9 instead of 0x00E9.
    for (char c : text) out.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    return out;
}

// A little-endian field of the private data, 0 where the block ends first.
uint32_t FieldAt(std::string_view data, size_t offset, size_t bytes) {
    uint8_t field[4] = {};
    // Checking the offset first keeps the subtraction from wrapping. A field cut off midway keeps
    // the bytes that are there: in an 18-byte block, the 4-byte field at 16 gets its two low bytes
    // and zeros above. bytes must be 2 or 4, as the load below knows no other width.
    if (offset < data.size()) std::memcpy(field, data.data() + offset, std::min(bytes, data.size() - offset));
    return bytes == 2 ? LoadLE16(field) : LoadLE32(field);
}

}  // namespace

MkvCodec MkvCodecFromId(std::string_view codecId) {
    for (const CodecRow& row : kCodecs) {
        for (const char* id : row.ids) {
            if (EqualsNoCase(codecId, id)) return {row.name, row.codecId};
        }
    }
    // Rows in the table can carry kCodecNone as well, so that id alone does not tell a caller that
    // the identifier was unknown.
    return {ByteText(codecId), kCodecNone};
}

bool IsMkvVideoForWindows(std::string_view codecId) { return EqualsNoCase(codecId, "V_MS/VFW/FOURCC"); }
bool IsMkvAudioCompression(std::string_view codecId) { return EqualsNoCase(codecId, "A_MS/ACM"); }
bool IsMkvOpus(std::string_view codecId) {
    return EqualsNoCase(codecId, "A_OPUS") || EqualsNoCase(codecId, "A_OPUS/EXPERIMENTAL");
}
bool IsMkvPcm(std::string_view codecId) {
    // substr shortens itself on a shorter identifier, which then fails the length comparison
    // instead of throwing.
    return EqualsNoCase(codecId.substr(0, 6), "A_PCM/");
}
bool IsMkvVorbis(std::string_view codecId) { return EqualsNoCase(codecId, "A_VORBIS"); }

MkvFrameHeader MkvFrameHeaderOf(std::string_view codecId) {
    for (const char* id : {"A_MPEG/L1", "A_MPEG/L2", "A_MPEG/L3"}) {
        if (EqualsNoCase(codecId, id)) return MkvFrameHeader::MpegAudio;
    }
    for (const char* id : {"A_AC3", "A_AC3/BSID9", "A_AC3/BSID10", "A_EAC3"}) {
        if (EqualsNoCase(codecId, id)) return MkvFrameHeader::Ac3;
    }
    return MkvFrameHeader::None;
}
bool IsMkvAac(std::string_view codecId) {
    // Any suffix after a slash is accepted, even one the table does not list, while "A_AACX" is
    // refused. The size test also guards the index.
    return EqualsNoCase(codecId.substr(0, 5), "A_AAC") && (codecId.size() == 5 || codecId[5] == '/');
}

MkvCodec MkvCodecFromBitmapHeader(std::string_view privateData) {
    const uint32_t compression = FieldAt(privateData, 16, 4);
    return {FourccName(compression), FourccCodecId(compression)};
}

MkvCodec MkvCodecFromWaveFormat(std::string_view privateData) {
    const uint16_t tag = static_cast<uint16_t>(FieldAt(privateData, 0, 2));
    return {WaveTagName(tag), WaveTagCodecId(tag)};
}

uint32_t MkvWaveFormatBitRate(std::string_view privateData, uint32_t pcmBitRate) {
    const uint32_t avgBytes = FieldAt(privateData, 8, 4);
    // 16000 bytes per second give 128000 bits per second. Above 536870911 the product would
    // overflow 32 bits, so it is capped.
    if (avgBytes != 0) return avgBytes > UINT32_MAX / 8 ? UINT32_MAX : avgBytes * 8;
    // Only the plain PCM tag can use the caller's figure; for a compressed format, bits x channels
    // x rate would be wrong.
    return FieldAt(privateData, 0, 2) == kWaveFormatPcm ? pcmBitRate : 0;
}

uint32_t MkvVorbisNominalBitRate(ByteView privateData) {
    // Packets - 1, then the sizes of all packets but the last, each a run
    // of 255s ended by a smaller byte.
    const uint8_t more = privateData.U8();
    if (privateData.RanOut() || more == 0) return 0;
    size_t lacing = 0;
    // The sizes themselves are not needed: the identification header is the first packet and
    // begins right after the last size.
    for (uint32_t packet = 0; packet < more; ++packet) {
        uint8_t b = 255;
        while (b == 255) {
            b = privateData.U8();
            // The limit covers all sizes together, ending bytes included, so long runs of 255
            // cannot keep the loop going through a large block.
            if (privateData.RanOut() || ++lacing > kMaxVorbisLacing) return 0;
        }
    }
    // Identification header: type 1, "vorbis", version (4), channels (1),
    // rate (4), maximum, nominal and minimum bit rates (signed, 4 each).
    uint8_t id[24];
    // 24 bytes reach just to the end of the nominal rate: 1 + 6 + 4 + 1 + 4 puts the maximum at
    // offset 16 and the nominal at 20. The minimum after it is not read.
    if (!privateData.Read(id, sizeof id) || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return 0;
    const int32_t nominal = static_cast<int32_t>(LoadLE32(id + 20));
    // The field is signed, and encoders may leave it at 0 or -1 when no nominal rate is set; both
    // give 0 here, not a huge unsigned rate.
    return nominal > 0 ? static_cast<uint32_t>(nominal) : 0;
}

}  // namespace zan

#include "api/FamilyTable.h"

#include "parsers/asf/AsfParser.h"
#include "parsers/asf/DvrMsParser.h"
#include "parsers/audio/AacParser.h"
#include "parsers/audio/AmrParser.h"
#include "parsers/audio/Mp3Parser.h"
#include "parsers/audio/WavParser.h"
#include "parsers/avi/AviParser.h"
#include "parsers/flash/FlvParser.h"
#include "parsers/flash/SwfParser.h"
#include "parsers/mkv/MkvParser.h"
#include "parsers/mp4/Mp4Parser.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "parsers/ogg/OggParser.h"
#include "parsers/picture/ImageParser.h"
#include "parsers/picture/PictureTagParser.h"
#include "parsers/realmedia/RealMediaParser.h"
#include "parsers/dv/DvParser.h"
#include "parsers/elementary/ElementaryVideoParser.h"
#include "parsers/mxf/MxfParser.h"
#include "parsers/slides/PresentationParser.h"
#include "parsers/ac3/Ac3Parser.h"
#include "parsers/aiff/AiffParser.h"
#include "parsers/ape/ApeParser.h"
#include "parsers/caf/CafParser.h"
#include "parsers/dsd/DffParser.h"
#include "parsers/dsd/DsfParser.h"
#include "parsers/dts/DtsParser.h"
#include "parsers/flac/FlacParser.h"
#include "parsers/musepack/MusepackParser.h"
#include "parsers/tta/TtaParser.h"
#include "parsers/wavpack/WavPackParser.h"
#include "parsers/wtv/WtvParser.h"
#include "platform/FileName.h"
#include "platform/Text.h"

namespace zan {
namespace {

// One row per family. The extension lookup walks the rows in this order
// and each row's extensions in theirs; no extension is listed twice, so
// the order never changes which code a name gives.
constexpr FamilyRow kFamilies[] = {
    {"AVI", {{MediaAvi, {u"AVI", u"AV", u"DIVX"}}}, {MediaAvi, MediaWav, MediaStereoAvi},
     &MakeParser<AviParser>, &DetectAviOrWav},
    {"Matroska", {{MediaMatroska, {u"MKV", u"MKS", u"WEBM", u"MKA"}}}, {MediaMatroska},
     &MakeParser<MkvParser>, &DetectMatroska},
    {"MP4",
     {{MediaQuickTime, {u"MOV", u"QT"}},
      {MediaMp4, {u"mp4", u"3GP", u"m4v", u"f4v", u"3G2"}},
      // M4B and M4R (audiobooks, ringtones) are beyond the original table.
      {MediaM4a, {u"m4a", u"M4B", u"M4R"}}},
     {MediaM4a, MediaQuickTime, MediaMp4, MediaStereoMp4},
     // Told apart (517, 4, 515, 2053) only by loading the whole header.
     &MakeParser<Mp4Parser>, &DetectByLoading<Mp4Parser>},
    {"ASF", {{MediaAsf, {u"WMV", u"ASF", u"ASX"}}, {MediaWmaAudio, {u"WMA"}}},
     {MediaWmaAudio, MediaAsf, MediaStereoAsf}, &MakeParser<AsfParser>, &DetectAsf},
    // RF64, BW64 (WAV beyond 4 GB) and BWF (broadcast WAV) are beyond the
    // original table.
    {"WAV", {{MediaWav, {u"WAV", u"RF64", u"BW64", u"BWF"}}}, {MediaWav}, &MakeParser<WavParser>, &DetectWav},
    {"ADTS AAC", {{MediaAac, {u"AAC"}}}, {MediaAac}, &MakeParser<AacParser>, &DetectAac},
    {"AMR", {{MediaAmr, {u"AMR"}}}, {MediaAmr}, &MakeParser<AmrParser>, &DetectAmr},
    {"RealMedia", {{MediaRealAudio, {u"RA", u"RMA"}}, {MediaRealMedia, {u"RM", u"RAM", u"RMF", u"RMVB"}}},
     {MediaRealAudio, MediaRealMedia}, &MakeParser<RealMediaParser>, &DetectRealMedia},
    {"MPEG audio", {{MediaMp3, {u"MP3"}}, {MediaMpegAudio, {u"MPA", u"MP2", u"MP1"}}},
     {MediaMpegAudio, MediaMp3}, &MakeParser<Mp3Parser>, &DetectMpegAudio},
    {"Ogg", {{MediaOggAudio, {u"OGG", u"OGA", u"OPUS", u"SPX"}}, {MediaOggVideo, {u"OGM", u"OGV"}}},
     {MediaOggAudio, MediaOggVideo, MediaOggTheora}, &MakeParser<OggParser>, &DetectOgg},
    {"image",
     {{MediaImage,
       {u"BMP", u"JPG", u"JPEG", u"WMF", u"EMF", u"FPX", u"GIF", u"PCD", u"PCX", u"PNG", u"PSD",
        u"TGA", u"ARW", u"CR2", u"CRW", u"DCR", u"DNG", u"ERF", u"KDC", u"MEF", u"NEF", u"ORF",
        u"PEF", u"PSF", u"SR2", u"X3F", u"RAW", u"MRW", u"RAF", u"TIF", u"SRF", u"RW2", u"TIFF",
        // Beyond the original table: other names of JPEG files, HEIF and
        // AVIF, WebP, JPEG XL, JPEG 2000, icons and cursors, newer camera
        // raw formats.
        u"JPE", u"JFIF", u"HEIC", u"HEIF", u"HIF", u"AVIF", u"WEBP", u"JXL", u"JP2", u"J2K", u"J2C",
        u"JPF", u"JPX", u"ICO", u"CUR", u"CR3", u"NRW", u"SRW", u"RWL", u"IIQ", u"3FR", u"FFF", u"MOS"}},
      {MediaStereoImage, {u"JPS", u"MPO"}}},
     {MediaImage, MediaStereoImage},
     // Confirmed by the import plug-in: 256, or 1792 for a stereo picture.
     &MakeParser<ImageParser>, &DetectByLoading<ImageParser>},
    {"attached picture", {{MediaAttachedPicture, {u"APIC"}}}, {MediaAttachedPicture},
     &MakeParser<PictureTagParser>, &DetectPictureTag},
    {"MPEG stream",
     {{MediaMpegStream,
       {u"MPG", u"MPEG", u"DAT", u"VOB", u"M1V", u"M2V", u"M2P", u"tp", u"MPE", u"MPV", u"trp", u"ts",
        u"evo", u"m2ts", u"mts", u"mod", u"tod"}}},
     {MediaMpegStream, MediaMpegAudio, MediaStereoMpegStream}, &MakeParser<MpegStreamParser>, &DetectMpegStream},
    {"SWF", {{MediaSwf, {u"SWF", u"AAF"}}}, {MediaSwf}, &MakeParser<SwfParser>, &DetectSwf},
    {"FLV", {{MediaFlv, {u"FLV"}}}, {MediaFlv}, &MakeParser<FlvParser>, &DetectFlv},
    {"DVR-MS", {{MediaDvrMs, {u"dvr-ms"}}}, {MediaDvrMs}, &MakeParser<DvrMsParser>, &DetectDvrMs},
    {"presentation",
     {{MediaPresentation, {u"PPT", u"PPTM", u"PPTX", u"PPS", u"PPSM", u"POT", u"POTX", u"PPSX"}}},
     {MediaPresentation}, &MakeParser<PresentationParser>, &DetectPresentation},
    // Audio families beyond the original table.
    {"FLAC", {{MediaFlac, {u"FLAC"}}}, {MediaFlac}, &MakeParser<FlacParser>, &DetectFlac},
    {"AIFF", {{MediaAiff, {u"AIF", u"AIFF", u"AIFC"}}}, {MediaAiff}, &MakeParser<AiffParser>, &DetectAiff},
    {"CAF", {{MediaCaf, {u"CAF"}}}, {MediaCaf}, &MakeParser<CafParser>, &DetectCaf},
    {"WavPack", {{MediaWavPack, {u"WV"}}}, {MediaWavPack}, &MakeParser<WavPackParser>, &DetectWavPack},
    {"Monkey's Audio", {{MediaMonkeysAudio, {u"APE"}}}, {MediaMonkeysAudio}, &MakeParser<ApeParser>,
     &DetectMonkeysAudio},
    {"Musepack", {{MediaMusepack, {u"MPC", u"MP+", u"MPP"}}}, {MediaMusepack}, &MakeParser<MusepackParser>,
     &DetectMusepack},
    {"TrueAudio", {{MediaTrueAudio, {u"TTA"}}}, {MediaTrueAudio}, &MakeParser<TtaParser>, &DetectTrueAudio},
    {"DSF", {{MediaDsf, {u"DSF"}}}, {MediaDsf}, &MakeParser<DsfParser>, &DetectDsf},
    {"DSDIFF", {{MediaDsdiff, {u"DFF"}}}, {MediaDsdiff}, &MakeParser<DffParser>, &DetectDsdiff},
    {"AC-3", {{MediaAc3, {u"AC3", u"EAC3", u"EC3"}}}, {MediaAc3}, &MakeParser<Ac3Parser>, &DetectAc3},
    {"DTS", {{MediaDts, {u"DTS"}}}, {MediaDts}, &MakeParser<DtsParser>, &DetectDts},
    // The type check answers 525 for the name alone, without opening the
    // file; the detector finds WTV content under other names.
    {"WTV", {{MediaWtv, {u"WTV"}}}, {MediaWtv}, &MakeParser<WtvParser>, &DetectWtv, /*byNameOnly*/ true},
    // Families beyond the original table.
    {"MXF", {{MediaMxf, {u"MXF"}}}, {MediaMxf}, &MakeParser<MxfParser>, &DetectMxf},
    {"DV", {{MediaDv, {u"DV", u"DIF"}}}, {MediaDv}, &MakeParser<DvParser>, &DetectDv},
    {"elementary video",
     {{MediaVideoStream, {u"H264", u"264", u"H26L", u"AVC", u"HEVC", u"H265", u"265", u"IVF", u"Y4M"}}},
     {MediaVideoStream}, &MakeParser<ElementaryVideoParser>, &DetectElementaryVideo},
};

// The row of that name; a name without a row does not compile.
consteval const FamilyRow* Family(std::string_view name) {
    for (const FamilyRow& row : kFamilies) {
        if (name == row.name) return &row;
    }
    throw "no family of that name";
}

// zan_CheckMediaType, when the extension's own detector says no, probes
// these in turn; the first code that is not 0 wins. The image detector is
// probed only for the signatures of the picture formats beyond the
// original table (a picture import accepts too much to be tried on any
// file).
constexpr OrderStep kProbeOrder[] = {
    {Family("ADTS AAC"), "\"ADIF\" or two ADTS headers a frame apart, whose layer bits 00 no MPEG audio frame has"},
    {Family("AVI"), "the RIFF form type; it answers WAVE files too (1), so it comes before WAV"},
    {Family("FLV"), "three signature bytes"},
    {Family("Matroska"), "an EBML header followed by a Segment"},
    // The audio families beyond the original table: each a signature at
    // offset 0 (after ID3v2 tags where the family allows them) or a chain of
    // sync frames from offset 0, none of which another family's file holds;
    // before MPEG audio, whose frame search finds chance frame headers in
    // their compressed data.
    {Family("FLAC"), "\"fLaC\" at the start or after ID3v2 tags"},
    {Family("AIFF"), "a FORM of type AIFF or AIFC"},
    {Family("CAF"), "\"caff\", version 1, then the desc chunk"},
    {Family("WavPack"), "a block header with a known version"},
    {Family("Monkey's Audio"), "\"MAC \" and a file version the parser reads"},
    {Family("Musepack"), "\"MP+\" of version 7, or \"MPCK\" with a stream header"},
    {Family("TrueAudio"), "\"TTA1\" and a sound format"},
    {Family("DSF"), "\"DSD \" with its fixed size, then \"fmt \""},
    {Family("DSDIFF"), "a FRM8 form of type DSD"},
    {Family("AC-3"), "three AC-3 or E-AC-3 sync frames chained from offset 0"},
    {Family("DTS"), "three DTS core frames chained from offset 0"},
    {Family("image"),
     "the signatures of HEIF, AVIF, CR3, WebP, JPEG XL, JPEG 2000 and icons, confirmed by the picture "
     "component; before MPEG audio, whose frame search finds chance frames in their data, and MP4, "
     "whose parser walks their ISO boxes",
     &DetectPictureSignature},
    // Containers that start with a 16-byte label, also before MPEG audio.
    {Family("WTV"), "a 16-byte signature GUID"},
    {Family("MXF"), "a 16-byte partition pack key at offset 0 or within a run-in of 64 KiB; before MPEG audio, "
                    "whose frame search finds chains in PCM essence"},
    {Family("DV"), "the header, subcode, VAUX, audio and video blocks of a DIF sequence, each in its place"},
    {Family("elementary video"), "the IVF or Y4M signature, or a start code with a NAL header and a sequence "
                                 "parameter set that reads; MPEG system and video start codes are no NAL headers"},
    {Family("presentation"), "a ZIP package or compound file in which the slide component finds slides; "
                             "before MPEG audio, whose frame search finds chance headers in packed data"},
    {Family("MPEG audio"), "frame headers past leading zeros and ID3v2 tags (three from where the audio "
                           "starts, else a chain of eight), which no signature at offset 0 could catch"},
    {Family("Ogg"), "\"OggS\", then the parser tells audio, video and Theora apart"},
    {Family("RealMedia"), "four signature bytes"},
    {Family("SWF"), "three signature bytes"},
    {Family("WAV"), "the RIFF WAVE form, for the files the AVI test let through"},
    {Family("ASF"), "the Header Object and its stream types; before DVR-MS, whose test every ASF file passes"},
    {Family("DVR-MS"), "any ASF Header Object the ASF test did not classify"},
    {Family("MPEG stream"), "late: it scans up to 100 KiB for packet syncs, pack and sequence headers"},
    {Family("MP4"), "late: it builds and loads the whole MP4 parser"},
    {Family("AMR"), "last: its magic lines are text that other files may begin with"},
};

// zan_GetMediaInfo, when the extension's parser fails, tries these parsers
// in turn; the first one that loads answers. MPEG audio, AMR, SWF, DVR-MS,
// presentations and the pictures of the original table are never tried:
// their tests pass on too much, or their codes come only from the
// extension.
constexpr OrderStep kFallbackOrder[] = {
    {Family("ASF"), "first: its header GUID fails at once on anything else"},
    {Family("AVI"), "before WAV: the AVI parser reads RIFF WAVE files too (and reports 1)"},
    {Family("WAV"), "RIFF WAVE files"},
    {Family("image"),
     "only files with the signature of a picture format beyond the original table; before MP4, whose "
     "parser walks the ISO boxes of HEIF, AVIF and CR3 files",
     &DetectPictureSignature},
    {Family("MP4"), "a box structure from offset 0"},
    {Family("RealMedia"), "a signature at offset 0"},
    {Family("Ogg"), "a page at offset 0"},
    {Family("Matroska"), "an EBML header at offset 0"},
    {Family("FLV"), "a signature at offset 0"},
    // Beyond the original table: signatures or frame chains at the start,
    // which no container above matches; before the engine, which scans.
    {Family("FLAC"), "a signature at the start"},
    {Family("AIFF"), "a FORM at offset 0"},
    {Family("CAF"), "a signature at offset 0"},
    {Family("WavPack"), "a block header at the start"},
    {Family("Monkey's Audio"), "a signature at the start"},
    {Family("Musepack"), "a signature at the start"},
    {Family("TrueAudio"), "a signature at the start"},
    {Family("DSF"), "a signature at offset 0"},
    {Family("DSDIFF"), "a FRM8 form at offset 0"},
    {Family("AC-3"), "sync frames chained from offset 0"},
    {Family("DTS"), "core frames chained from offset 0"},
    {Family("WTV"), "a signature GUID at offset 0"},
    {Family("MXF"), "a header partition pack at offset 0 or after a run-in"},
    {Family("DV"), "the blocks of a DIF sequence at offset 0"},
    {Family("elementary video"), "a signature at offset 0, or a byte stream whose parameter set reads"},
    {Family("MPEG stream"), "late: its engine scans the head and tail of the file"},
    {Family("ADTS AAC"), "last: its test is the weakest (two ADTS sync words)"},
};

// The extension buffer of the path splitter holds 255 characters.
constexpr size_t kMaxExtension = 255;

}  // namespace

std::span<const FamilyRow> Families() { return kFamilies; }

const FamilyRow* FindFamily(MediaTypeCode code) {
    for (const FamilyRow& row : kFamilies) {
        if (row.Serves(code)) return &row;
    }
    return nullptr;
}

ParserFactory FindParserFactory(MediaTypeCode code) {
    const FamilyRow* row = FindFamily(code);
    return row != nullptr ? row->make : nullptr;
}

Detector FindDetector(MediaTypeCode code) {
    const FamilyRow* row = FindFamily(code);
    return row != nullptr ? row->detect : nullptr;
}

std::span<const OrderStep> ProbeOrder() { return kProbeOrder; }
std::span<const OrderStep> FallbackOrder() { return kFallbackOrder; }

MediaTypeCode MediaTypeFromExtension(std::u16string_view path) {
    const std::u16string_view ext = GetExtension(path);
    if (ext.empty() || ext.size() > kMaxExtension) return MediaUnknown;
    for (const FamilyRow& row : kFamilies) {
        for (const ExtensionCode& named : row.extensions) {
            for (const char16_t* candidate : named.extensions) {
                if (EqualsNoCase(ext, candidate)) return named.code;
            }
        }
    }
    return MediaUnknown;
}

std::u16string_view SuggestedExtension(MediaTypeCode code) {
    if (code == MediaImage || code == MediaPresentation || code == MediaUnknown) return {};
    for (const FamilyRow& row : kFamilies) {
        for (const ExtensionCode& named : row.extensions) {
            if (named.code == code && named.extensions.size() != 0) return *named.extensions.begin();
        }
    }
    return {};
}

}  // namespace zan

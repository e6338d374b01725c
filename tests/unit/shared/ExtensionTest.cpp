// File-name extension to media type code.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "api/FamilyTable.h"
#include "common/TestSupport.h"
#include "platform/FileName.h"

namespace zan {
namespace {

// The codes are plain numbers, so these cases also pin the values behind the Media constants,
// which the list by constant further down cannot do. The path is narrow text that is widened in
// the test, so it has to be ASCII.
struct ExtensionCase {
    const char* path;
    MediaTypeCode code;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// ExtensionCase. Without it a case would be printed as raw bytes, among them a pointer that can
// change from run to run.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

// Holds nothing of its own; it only carries the parameter. Both lists of cases below, Rows and
// Extraction, run through the one test body.
class ExtensionTable : public ::testing::TestWithParam<ExtensionCase> {};

// The comparison ignores case, so a.AV gives 512 as AVI does, and 0 stands for no known type. The
// extension must match in full: "clip.wavx" and "clip.wav" with a trailing space both give 0,
// since nothing is trimmed. A hyphen belongs to the extension, so a.DVR-MS gives 523, and a name
// that is nothing but an extension, such as .wav, still gives 1.
TEST_P(ExtensionTable, GivesCode) {
    EXPECT_EQ(MediaTypeFromExtension(zantest::Ascii16(GetParam().path)), GetParam().code) << GetParam().path;
}

// One extension of every row, the first and last of the long rows, and the
// names whose table entry is stored in lower case.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExtensionTable,
    ::testing::Values(
        ExtensionCase{"a.avi", 512}, ExtensionCase{"a.AV", 512}, ExtensionCase{"a.divx", 512},
        ExtensionCase{"a.mkv", 520}, ExtensionCase{"a.MKS", 520}, ExtensionCase{"a.mov", 515},
        ExtensionCase{"a.qt", 515}, ExtensionCase{"a.wmv", 514}, ExtensionCase{"a.asx", 514},
        ExtensionCase{"a.wma", 3}, ExtensionCase{"a.wav", 1}, ExtensionCase{"a.aac", 10},
        ExtensionCase{"a.amr", 11}, ExtensionCase{"a.ra", 5}, ExtensionCase{"a.rma", 5},
        ExtensionCase{"a.rm", 516}, ExtensionCase{"a.rmvb", 516}, ExtensionCase{"a.mp3", 9},
        ExtensionCase{"a.mpa", 2}, ExtensionCase{"a.mp1", 2}, ExtensionCase{"a.ogg", 8},
        ExtensionCase{"a.oga", 8}, ExtensionCase{"a.opus", 8}, ExtensionCase{"a.SPX", 8},
        ExtensionCase{"a.ogm", 521}, ExtensionCase{"a.ogv", 521},
        ExtensionCase{"a.bmp", 256}, ExtensionCase{"a.Jpeg", 256}, ExtensionCase{"a.tiff", 256},
        ExtensionCase{"a.rw2", 256}, ExtensionCase{"a.apic", 257}, ExtensionCase{"a.3gp", 517},
        ExtensionCase{"a.F4V", 517}, ExtensionCase{"a.3g2", 517}, ExtensionCase{"a.M4A", 4},
        ExtensionCase{"a.mpg", 513}, ExtensionCase{"a.TS", 513}, ExtensionCase{"a.M2TS", 513},
        ExtensionCase{"a.tod", 513}, ExtensionCase{"a.swf", 522}, ExtensionCase{"a.flv", 519},
        ExtensionCase{"a.DVR-MS", 523}, ExtensionCase{"a.ppt", 524}, ExtensionCase{"a.ppsx", 524},
        ExtensionCase{"a.jps", 1792}, ExtensionCase{"a.MPO", 1792}));

// The listed edge cases of extension extraction.
INSTANTIATE_TEST_SUITE_P(
    Extraction, ExtensionTable,
    ::testing::Values(ExtensionCase{"clip.MP4", 517}, ExtensionCase{"clip.mp4", 517},
                      ExtensionCase{"clip.Mp4", 517},
                      // Only the text after the last dot counts.
                      ExtensionCase{"backup.tar.avi", 512}, ExtensionCase{"noextension", 0},
                      ExtensionCase{"endsinadot.", 0},
                      // A dot in a folder name is not an extension.
                      ExtensionCase{"/media/v1.avi/clip", 0}, ExtensionCase{"C:\\media\\v1.avi\\clip", 0},
                      ExtensionCase{"C:\\media\\clip.wav", 1}, ExtensionCase{"/media/clip.wav", 1},
                      ExtensionCase{"recording.wtv", 525}, ExtensionCase{"project.aaf", 522},
                      ExtensionCase{"clip.m2t", 0}, ExtensionCase{"", 0}, ExtensionCase{".wav", 1},
                      ExtensionCase{"clip.wav ", 0}, ExtensionCase{"clip.wavx", 0}));

// Every name of the extension table as it has always read, in its order
// and spelling, with its code: the table is built from the family rows now,
// and must give each of these the same code.
constexpr std::pair<const char*, MediaTypeCode> kEveryListedExtension[] = {
    {"AVI", MediaAvi}, {"AV", MediaAvi}, {"DIVX", MediaAvi}, {"MKV", MediaMatroska}, {"MKS", MediaMatroska},
    {"WEBM", MediaMatroska}, {"MKA", MediaMatroska}, {"MOV", MediaQuickTime}, {"QT", MediaQuickTime},
    {"WMV", MediaAsf}, {"ASF", MediaAsf}, {"ASX", MediaAsf}, {"WMA", MediaWmaAudio}, {"WAV", MediaWav},
    {"AAC", MediaAac}, {"AMR", MediaAmr}, {"RA", MediaRealAudio}, {"RMA", MediaRealAudio},
    {"RM", MediaRealMedia}, {"RAM", MediaRealMedia}, {"RMF", MediaRealMedia}, {"RMVB", MediaRealMedia},
    {"MP3", MediaMp3}, {"MPA", MediaMpegAudio}, {"MP2", MediaMpegAudio}, {"MP1", MediaMpegAudio},
    {"OGG", MediaOggAudio}, {"OGA", MediaOggAudio}, {"OPUS", MediaOggAudio}, {"SPX", MediaOggAudio},
    {"OGM", MediaOggVideo}, {"OGV", MediaOggVideo}, {"BMP", MediaImage}, {"JPG", MediaImage},
    {"JPEG", MediaImage}, {"WMF", MediaImage}, {"EMF", MediaImage}, {"FPX", MediaImage}, {"GIF", MediaImage},
    {"PCD", MediaImage}, {"PCX", MediaImage}, {"PNG", MediaImage}, {"PSD", MediaImage}, {"TGA", MediaImage},
    {"ARW", MediaImage}, {"CR2", MediaImage}, {"CRW", MediaImage}, {"DCR", MediaImage}, {"DNG", MediaImage},
    {"ERF", MediaImage}, {"KDC", MediaImage}, {"MEF", MediaImage}, {"NEF", MediaImage}, {"ORF", MediaImage},
    {"PEF", MediaImage}, {"PSF", MediaImage}, {"SR2", MediaImage}, {"X3F", MediaImage}, {"RAW", MediaImage},
    {"MRW", MediaImage}, {"RAF", MediaImage}, {"TIF", MediaImage}, {"SRF", MediaImage}, {"RW2", MediaImage},
    {"TIFF", MediaImage}, {"APIC", MediaAttachedPicture}, {"mp4", MediaMp4}, {"3GP", MediaMp4},
    {"m4v", MediaMp4}, {"f4v", MediaMp4}, {"3G2", MediaMp4}, {"m4a", MediaM4a}, {"MPG", MediaMpegStream},
    {"MPEG", MediaMpegStream}, {"DAT", MediaMpegStream}, {"VOB", MediaMpegStream}, {"M1V", MediaMpegStream},
    {"M2V", MediaMpegStream}, {"M2P", MediaMpegStream}, {"tp", MediaMpegStream}, {"MPE", MediaMpegStream},
    {"MPV", MediaMpegStream}, {"trp", MediaMpegStream}, {"ts", MediaMpegStream}, {"evo", MediaMpegStream},
    {"m2ts", MediaMpegStream}, {"mts", MediaMpegStream}, {"mod", MediaMpegStream}, {"tod", MediaMpegStream},
    {"SWF", MediaSwf}, {"AAF", MediaSwf}, {"FLV", MediaFlv}, {"dvr-ms", MediaDvrMs}, {"PPT", MediaPresentation},
    {"PPTM", MediaPresentation}, {"PPTX", MediaPresentation}, {"PPS", MediaPresentation},
    {"PPSM", MediaPresentation}, {"POT", MediaPresentation}, {"POTX", MediaPresentation},
    {"PPSX", MediaPresentation}, {"WTV", MediaWtv}, {"JPS", MediaStereoImage}, {"MPO", MediaStereoImage},
};

// Looks up each listed name behind "clip.", in the spelling of the list: "mp4" is asked as
// clip.mp4 and must give MediaMp4. The check runs one way, from this list to the table, so an
// extension added to the table is covered only once it has a row here too.
TEST(Extension, EveryListedNameGivesItsCode) {
    for (const auto& [name, code] : kEveryListedExtension) {
        // EXPECT and not ASSERT, so one run reports every name that has lost its code instead of
        // stopping at the first.
        EXPECT_EQ(MediaTypeFromExtension(zantest::Ascii16(std::string("clip.") + name)), code) << name;
    }
}

// Tests the extraction by itself, without the table. The result comes without its dot, and a name
// without an extension gives empty text rather than an error.
TEST(Extension, TextAfterTheLastDotOfTheName) {
    // Both the folder and the name have dots. Only the last one in the name counts, so the result
    // is gz and not tar.gz.
    EXPECT_EQ(GetExtension(u"/a.b/c.tar.gz"), u"gz");
    // The only dot is in the folder's name, before the last slash, so the file has no extension.
    // Taking the last dot of the whole path would wrongly give "b/c".
    EXPECT_EQ(GetExtension(u"/a.b/c"), u"");
    // A dot with nothing after it is the same as no extension.
    EXPECT_EQ(GetExtension(u"c."), u"");
}

// The path splitter's extension buffer holds 255 characters; a longer
// extension is not in the table in any case and gives 0 without reading
// past anything.
TEST(Extension, OverlongExtensionGivesZero) {
    std::u16string path = u"clip.";
    // 300 characters after the dot, well over the 255 that fit, so the case does not hang on the
    // exact limit.
    path.append(300, u'w');
    EXPECT_EQ(MediaTypeFromExtension(path), 0u);
    // The limit is on the extension, not on the name before it: with 2000 characters in front,
    // .wav must still be found and give 1. A lookup that cut the whole path to a fixed length
    // would lose the extension and give 0.
    std::u16string longName(2000, u'n');
    EXPECT_EQ(MediaTypeFromExtension(longName + u".wav"), 1u);
}

}  // namespace
}  // namespace zan

// ASF and DVR-MS parsers: the object walk and its bounds, stream
// properties, codec list, header extension, text and metadata objects, the
// stereo outcome, recordings with Binary Media audio, the two detectors,
// hostile headers (also the fuzz regressions), the header cost on a large
// sparse file, and real files made with ffmpeg (tests/media/asf).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "api/FamilyTable.h"
#include "api/MediaInfoRequest.h"
#include "core/ID3TagStep.h"
#include "io/CodecIds.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "parsers/asf/AsfGuids.h"
#include "parsers/asf/AsfPackets.h"
#include "parsers/asf/AsfParser.h"
#include "parsers/asf/AsfStereo.h"
#include "parsers/asf/DvrMsParser.h"
#include "platform/ID3TagComponent.h"
#include "platform/Platform.h"

namespace zan {
namespace {

namespace fs = std::filesystem;
using zantest::Bytes;
using zantest::WaveFields;

// ---- ASF builder ------------------------------------------------------------

Bytes GuidBytes(const Guid& g) {
    // On disk the first three fields of a GUID are little-endian and the last eight bytes stand in
    // order.
    Bytes b;
    b.LE32(g.Data1).LE16(g.Data2).LE16(g.Data3);
    for (uint8_t x : g.Data4) b.U8(x);
    return b;
}

// GUID, size (24 + body unless given), body.
Bytes Object(const Guid& id, const Bytes& body, std::optional<uint64_t> size = {}) {
    // The size field counts its own 24-byte framing. Passing a size writes a false one without
    // changing the body, which is how the tests below make broken objects.
    return Bytes().Append(GuidBytes(id)).LE64(size.value_or(24 + body.size())).Append(body);
}

// Content descriptions, descriptor names and text values count the closing zero in their length;
// codec names are written without it, hence the switch.
Bytes Utf16(std::u16string_view text, bool nul = true) {
    Bytes b;
    for (char16_t c : text) b.LE16(c);
    if (nul) b.LE16(0);
    return b;
}

// The Header Object around the given objects, then the rest of the file.
Bytes File(std::initializer_list<Bytes> headerObjects, const Bytes& after = Bytes()) {
    Bytes children;
    for (const Bytes& o : headerObjects) children.Append(o);
    // The framing takes 16 + 8 + 4 + 1 + 1 = 30 bytes, and the size covers it and the children but
    // not what comes after the header. WithHeaderObject and the detector test patch these fields
    // by offset: the size at 16, the object count at 24, the first child at 30.
    return Bytes()
        .Append(GuidBytes(asf::kHeaderObject))
        .LE64(30 + children.size())
        .LE32(static_cast<uint32_t>(headerObjects.size()))
        .U8(1)
        .U8(2)
        .Append(children)
        .Append(after);
}

// The two times have different units: the play duration counts 100 ns steps, the preroll
// milliseconds. The packet size is written as both minimum and maximum, and its default of 0 means
// that none is given, which keeps the parser from reading packets for a frame rate. The fields
// take 80 bytes.
Bytes FileProperties(uint64_t playDuration100ns, uint64_t prerollMs, uint32_t packetSize = 0) {
    Bytes b;
    b.Zeros(16).LE64(0).LE64(0).LE64(0).LE64(playDuration100ns).LE64(0).LE64(prerollMs).LE32(2);
    b.LE32(packetSize).LE32(packetSize).LE32(0);
    return Object(asf::kFileProperties, b);
}

// The type data starts 54 bytes into the body, and both lengths stand before it. The error
// correction data comes last, so the end of the object is not the end of the type data.
Bytes StreamProperties(const Guid& type, uint16_t number, const Bytes& typeData, const Bytes& errorData = {}) {
    Bytes b;
    b.Append(GuidBytes(type)).Zeros(16).LE64(0).LE32(static_cast<uint32_t>(typeData.size()));
    b.LE32(static_cast<uint32_t>(errorData.size())).LE16(number).LE32(0).Append(typeData).Append(errorData);
    return Object(asf::kStreamProperties, b);
}

// An 11-byte prefix with the picture size is followed by a 40-byte bitmap header that repeats it
// and holds the codec's four characters. The array reference of size 5 lets a call compile only
// with a four-character literal and its closing zero.
Bytes VideoData(int32_t width, int32_t height, const char (&fourcc)[5]) {
    Bytes b;
    b.LE32(width).LE32(height).U8(2).LE16(40);
    b.LE32(40).LE32(static_cast<uint32_t>(width)).LE32(static_cast<uint32_t>(height)).LE16(1).LE16(24);
    b.Text(fourcc).Zeros(20);
    return b;
}
Bytes Video(uint16_t number, int32_t width, int32_t height, const char (&fourcc)[5]) {
    return StreamProperties(asf::kVideoMedia, number, VideoData(width, height, fourcc));
}

Bytes WaveData(const WaveFields& f, const Bytes& extra = {}) {
    // The 16-bit count of extra bytes closes the wave format even when there are none.
    return zantest::WaveFormatPayload(f).LE16(static_cast<uint16_t>(extra.size())).Append(extra);
}
Bytes Audio(uint16_t number, const WaveFields& f = {}) {
    // The eight bytes of error correction data make sure that a reader goes by the type data's
    // length.
    return StreamProperties(asf::kAudioMedia, number, WaveData(f), Bytes().Zeros(8));
}

// A recording's audio: Binary Media with a media type block.
Bytes BinaryAudio(uint16_t number, const WaveFields& f, const Guid& mediaType = asf::kBinaryAudioMediaType) {
    const Bytes wave = WaveData(f);
    Bytes b;
    // The wave format sits behind a fixed block of 60 bytes and a 32-bit length. The GUID in front
    // decides whether the stream counts as audio; a test passes another one to see it refused.
    b.Append(GuidBytes(mediaType)).Zeros(16).LE32(1).LE32(0).LE32(0).Zeros(16);
    b.LE32(static_cast<uint32_t>(wave.size())).Append(wave);
    return StreamProperties(asf::kBinaryMedia, number, b);
}

// The kind is 1 for video and 2 for audio. The information identifies the codec, four characters
// for video and the format tag for audio, and ties the name to a stream.
struct CodecEntry {
    uint16_t kind;
    std::u16string name;
    Bytes information;
};
// A given count replaces the true one, so that the list can claim more entries than it holds.
Bytes CodecList(const std::vector<CodecEntry>& entries, std::optional<uint32_t> count = {}) {
    Bytes b;
    b.Zeros(16).LE32(count.value_or(static_cast<uint32_t>(entries.size())));
    for (const CodecEntry& e : entries) {
        // The name's length counts UTF-16 units, while the information's length below counts
        // bytes.
        b.LE16(e.kind).LE16(static_cast<uint16_t>(e.name.size())).Append(Utf16(e.name, false));
        b.LE16(3).Append(Utf16(u"abc", false));
        b.LE16(static_cast<uint16_t>(e.information.size())).Append(e.information);
    }
    return Object(asf::kCodecList, b);
}

Bytes HeaderExtension(std::initializer_list<Bytes> subObjects, std::optional<uint32_t> dataSize = {}) {
    Bytes data;
    for (const Bytes& o : subObjects) data.Append(o);
    Bytes b;
    // The data size stands 18 bytes into the body, apart from the object's own size. The two can
    // be made to disagree through the parameter.
    b.Zeros(16).LE16(6).LE32(dataSize.value_or(static_cast<uint32_t>(data.size()))).Append(data);
    return Object(asf::kHeaderExtension, b);
}

Bytes ExtendedStream(uint16_t number, uint32_t bitRate, uint64_t timePerFrame, const Bytes& embedded = {}) {
    Bytes b;
    // The time per frame is in 100 ns units: 400000 is 25 frames per second. The language index
    // written here is 0.
    b.LE64(0).LE64(0).LE32(bitRate).LE32(0).Zeros(24).LE16(number).LE16(0).LE64(timePerFrame);
    b.LE16(1).LE16(1);
    b.LE16(0).LE16(4).Text("name");                      // one stream name
    b.Zeros(16).LE16(0xFFFF).LE32(2).Zeros(2);           // one payload extension system
    // An embedded Stream Properties Object has no offset of its own. It is found only by stepping
    // over the stream names and the payload extension systems, which is why one of each is written
    // before it.
    b.Append(embedded);
    return Object(asf::kExtendedStreamProperties, b);
}

Bytes ContentDescription(std::u16string_view title, std::u16string_view author) {
    const Bytes t = Utf16(title), a = Utf16(author);
    Bytes b;
    // Five byte lengths come first and the texts follow without gaps, so a wrong length would
    // shift the texts after it.
    b.LE16(static_cast<uint16_t>(t.size())).LE16(static_cast<uint16_t>(a.size())).LE16(0).LE16(0).LE16(0);
    b.Append(t).Append(a);
    return Object(asf::kContentDescription, b);
}

// One attribute in a form that both ExtendedContent and Metadata can write. Type 0 is text, 1
// bytes, 2 a boolean and 3 a 32-bit number. The value is kept as raw bytes, so a test can pair a
// type with a value that does not suit it.
struct Named {
    std::u16string name;
    uint16_t type;
    Bytes value;
};
Named Text(std::u16string name, std::u16string_view value) { return {std::move(name), 0, Utf16(value)}; }
// Four bytes is the width of a boolean in the extended content; metadata records hold it in two,
// which a test writes by hand.
Named Bool(std::u16string name, uint32_t v) { return {std::move(name), 2, Bytes().LE32(v)}; }
Named U32(std::u16string name, uint32_t v) { return {std::move(name), 3, Bytes().LE32(v)}; }

Bytes ExtendedContent(const std::vector<Named>& descriptors) {
    Bytes b;
    b.LE16(static_cast<uint16_t>(descriptors.size()));
    for (const Named& d : descriptors) {
        const Bytes name = Utf16(d.name);
        // Here the name comes before the type and the value's length, and that length has 16 bits.
        // The metadata records below put the lengths first and use 32 bits for the value.
        b.LE16(static_cast<uint16_t>(name.size())).Append(name).LE16(d.type);
        b.LE16(static_cast<uint16_t>(d.value.size())).Append(d.value);
    }
    return Object(asf::kExtendedContentDescription, b);
}

Bytes Metadata(const std::vector<Named>& records) {
    Bytes b;
    b.LE16(static_cast<uint16_t>(records.size()));
    for (const Named& r : records) {
        const Bytes name = Utf16(r.name);
        // The two leading zeros are the language index and the stream number, so the record
        // belongs to the whole file.
        b.LE16(0).LE16(0).LE16(static_cast<uint16_t>(name.size())).LE16(r.type);
        b.LE32(static_cast<uint32_t>(r.value.size())).Append(name).Append(r.value);
    }
    return Object(asf::kMetadata, b);
}

Named VendorStereo(uint8_t layoutByte, uint8_t byte6 = 0xA1) {
    Bytes v;
    v.Text("NV3s").Zeros(12);
    // Byte 6 is part of the signature and byte 10 selects the layout. The case with 0xA0 in byte 6
    // shows that the four letters alone are not enough.
    v[6] = byte6;
    v[10] = layoutByte;
    return {u"NVIDIA Stereoscopic Video Format", 1, v};
}

// 26 bytes of fields stand before the packets: an id, the packet count and two reserved bytes. The
// count is 0 here, since the tests that use this object need its size and not its packets.
Bytes DataObject(size_t payload) { return Object(asf::kData, Bytes().Zeros(16).LE64(0).U8(1).U8(1).Zeros(payload)); }

// A payload of a data packet whose property flags are 0x5D, as ffmpeg
// writes them: stream number, media object number and replicated data
// length in a byte each, the offset into the media object in a dword.
struct Payload {
    uint8_t stream;
    uint32_t presentationMs;
    uint32_t offset = 0;       // into the media object
    bool compressed = false;   // sub-payloads of 10 bytes, 40 ms apart
};

// The length field exists only in packets with several payloads; in a single-payload packet the
// data runs on to the padding.
Bytes PayloadBytes(const Payload& p, bool lengthField) {
    Bytes b;
    b.U8(p.stream).U8(1);
    if (p.compressed) {
        // A replicated data length of 1 marks compressed payloads. The field that otherwise holds
        // the offset then holds the presentation time, and the one replicated byte is the step
        // between the sub-payloads. With a start of 1000 the three sub-payloads stand for 1000,
        // 1040 and 1080 ms.
        b.LE32(p.presentationMs).U8(1).U8(40);  // presentation time, 1 replicated byte: the step
        const Bytes data = Bytes().U8(10).Zeros(10).U8(10).Zeros(10).U8(10).Zeros(10);
        if (lengthField) b.LE16(static_cast<uint16_t>(data.size()));
        return b.Append(data);
    }
    // The eight replicated bytes are the media object's size and its presentation time. The size
    // of 1000 is far more than the 20 bytes of data, so the payload is a fragment and only its
    // offset tells whether it is the first.
    b.LE32(p.offset).U8(8).LE32(1000).LE32(p.presentationMs);
    if (lengthField) b.LE16(20);
    return b.Zeros(20);
}

// One data packet of packetSize bytes: multiple payloads (or a single one),
// no packet length or sequence, a padding length byte; ffmpeg's layout.
Bytes DataPacket(uint32_t packetSize, const std::vector<Payload>& payloads, bool errorCorrection = false) {
    // A list of one takes the single form, with no count byte and no length fields.
    const bool multiple = payloads.size() != 1;
    Bytes b;
    // The first byte announces two bytes of error correction data, so the packet's flags are not
    // at offset 0 in this form.
    if (errorCorrection) b.U8(0x82).U8(0).U8(0);
    b.U8(multiple ? 0x09 : 0x08).U8(0x5D);
    // The padding is known only after the payloads are appended, so a zero holds its place and is
    // patched through this offset.
    const size_t paddingAt = b.size();
    b.U8(0).LE32(0).LE16(0);
    // The high bits say that payload lengths are 16-bit, the low ones hold the number of payloads.
    if (multiple) b.U8(static_cast<uint8_t>(0x80 | payloads.size()));
    for (const Payload& p : payloads) b.Append(PayloadBytes(p, multiple));
    // The subtraction is unsigned: what has been written must fit in packetSize, or the padding
    // would become a huge number.
    const size_t padding = packetSize - b.size();
    b[paddingAt] = static_cast<uint8_t>(padding);
    return b.Zeros(padding);
}

Bytes DataObjectOf(const std::vector<Bytes>& packets) {
    // The packet count matches the list here, unlike in DataObject.
    Bytes body = Bytes().Zeros(16).LE64(packets.size()).U8(1).U8(1);
    for (const Bytes& p : packets) body.Append(p);
    return Object(asf::kData, body);
}
Bytes SimpleIndex() { return Object(asf::kSimpleIndex, Bytes().Zeros(32)); }

// ---- loading ---------------------------------------------------------------

// AsfParser or DvrMsParser, held as the common base.
using Loaded = zantest::Loaded<>;

// Both loaders have the same signature and return type, so the hostile cases can run through a
// pair of pointers to them.
Loaded LoadAsf(const std::vector<uint8_t>& bytes) { return zantest::Load<AsfParser, MediaParser>(bytes); }
Loaded LoadDvrMs(const std::vector<uint8_t>& bytes) { return zantest::Load<DvrMsParser, MediaParser>(bytes); }

// Counts what the parser asks of the file.
class CountingSource final : public ByteSource {
public:
    // Keeps a reference, so the wrapped source has to outlive this object.
    explicit CountingSource(ByteSource& inner) : inner_(inner) {}
    uint64_t GetSize() override { return inner_.GetSize(); }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
        const uint32_t ok = inner_.Read(buffer, count, got);
        // Counts the bytes delivered and not the bytes asked for; a read at the end of the file
        // adds just what it got. A caller that passes no pointer is not counted.
        if (got != nullptr) bytes += *got;
        return ok;
    }
    uint32_t Seek(int64_t offset, uint32_t origin) override { return inner_.Seek(offset, origin); }
    uint64_t bytes = 0;

private:
    ByteSource& inner_;
};

// Two views of one load: the reads FileSource made to the system, and the bytes the parser
// received through CountingSource above it.
struct FileCost {
    uint64_t systemReads = 0;
    uint64_t bytes = 0;
};

Loaded LoadAsfFile(const fs::path& path, FileCost* cost = nullptr) {
    FileSource file;
    // A function that returns a value cannot use ASSERT_TRUE, so a failed open is recorded and the
    // load still runs.
    EXPECT_TRUE(file.Open(zantest::U16(path)));
    CountingSource counting(file);
    Loaded l = zantest::LoadFrom<AsfParser, MediaParser>(counting, zantest::U16(path));
    // Taken after the load, when both counters are complete. The two sources end with this
    // function while the parser is returned, so callers are left with what the load has stored.
    if (cost != nullptr) *cost = {file.SystemReads(), counting.bytes};
    return l;
}

// ---- object walk ------------------------------------------------------------

TEST(AsfWalk, DurationIsPlayDurationLessPreroll) {
    // 123450000 x 100 ns is 12345 ms, less 3000 ms of preroll 9345. The two loads at the end have
    // a play duration equal to the preroll and one just below it: the second must stop at 0 and
    // not wrap.
    const Loaded l = LoadAsf(File({FileProperties(123450000, 3000), Audio(1)}));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->GetDurationMs(), 9345u);
    EXPECT_EQ(l.U32(KeyDuration), 9345u);
    EXPECT_EQ(LoadAsf(File({FileProperties(30000000, 3000), Audio(1)}))->GetDurationMs(), 0u);
    EXPECT_EQ(LoadAsf(File({FileProperties(29999999, 3000), Audio(1)}))->GetDurationMs(), 0u);
}

TEST(AsfWalk, NotAnAsfHeaderFails) {
    Bytes almost = File({Audio(1)});
    almost[15] ^= 1;  // last byte of the header GUID
    EXPECT_EQ(LoadAsf(almost).result, ZAN_E_FAIL);
    EXPECT_EQ(LoadAsf(Bytes().Text("RIFF").Zeros(60)).result, ZAN_E_FAIL);
    EXPECT_EQ(LoadAsf(Bytes()).result, ZAN_E_FAIL);
    EXPECT_EQ(LoadAsf(File({FileProperties(1, 0)})).result, ZAN_E_FAIL);  // no stream
}

TEST(AsfWalk, IndexAfterDataMakesSeekableAndEndsTheWalk) {
    // Video without an index is not seekable.
    EXPECT_EQ(LoadAsf(File({Video(1, 320, 240, "WMV3")}, DataObject(100))).U32(KeySeekable), 0u);
    // Nothing after the index is read: a stream there is not listed.
    const Loaded l = LoadAsf(File({Video(1, 320, 240, "WMV3")},
                                  Bytes().Append(DataObject(100)).Append(SimpleIndex()).Append(Audio(2))));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeySeekable), 1u);
    EXPECT_EQ(l.StreamCount(), 1u);
}

// An object size below 24 in the header (zeros after the last header
// object, or a broken size) ends the walk there, as sixteen zero bytes end
// it in a recording: the index after the data is not read either.
TEST(AsfWalk, SizeBelow24InTheHeaderEndsTheWholeWalk) {
    // The control for the loop below: with nothing broken in the header the index is reached and
    // the file is seekable. A 0 further down therefore shows that the whole walk ended, not just
    // the header's part.
    const Bytes after = Bytes().Append(DataObject(100)).Append(SimpleIndex());
    const Bytes v = Video(1, 320, 240, "WMV3");
    EXPECT_EQ(LoadAsf(File({v}, after)).U32(KeySeekable), 1u);
    // Sizes 8, 0 and 23, the last being the largest that cannot hold the framing. The video stream
    // stands before the bad object, so loading still succeeds.
    for (const Bytes& bad : {Object(asf::kCodecList, Bytes(), 8), Object(asf::kNullGuid, Bytes(), 0),
                             Object(asf::kFileProperties, Bytes(), 23)}) {
        const Loaded asf = LoadAsf(File({v, bad}, after));
        ASSERT_TRUE(asf.ok());
        EXPECT_EQ(asf.U32(KeySeekable), 0u);
        const Loaded dvr = LoadDvrMs(File({v, bad}, after));
        ASSERT_TRUE(dvr.ok());
        EXPECT_EQ(dvr.U32(KeySeekable), 0u);
    }
    // Zeros in a recording's header end it the same way.
    const Loaded zeros = LoadDvrMs(File({v, Object(asf::kNullGuid, Bytes().Zeros(8))}, after));
    // The size field of that object is 24 + 8 = 32 and would be valid, so here the zero GUID
    // itself ends the walk.
    ASSERT_TRUE(zeros.ok());
    EXPECT_EQ(zeros.U32(KeySeekable), 0u);
}

TEST(AsfWalk, ObjectOfNonstandardSizeIsLeftByItsSize) {
    // A File Properties Object 40 bytes longer than its fields, then a stream:
    // the stream is found where the size says.
    Bytes props = FileProperties(50000000, 0);
    Bytes body;
    // Copies the fields without the 24 bytes of framing, so that Object writes a size of 24 + 80 +
    // 40 = 144. A reader that stepped by the fields it knows would land in the 40 zeros and miss
    // the audio stream.
    for (size_t i = 24; i < props.size(); ++i) body.U8(props[i]);
    const Bytes longer = Object(asf::kFileProperties, body.Zeros(40));
    const Loaded l = LoadAsf(File({longer, Audio(1)}));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->GetDurationMs(), 5000u);
    EXPECT_EQ(l.StreamCount(), 1u);
    // One too small for its fields is skipped, not read.
    const Loaded small = LoadAsf(File({Object(asf::kFileProperties, Bytes().Zeros(40)), Audio(1)}));
    // 40 bytes cannot hold the 80 bytes of fields. No duration is set, and the stream after the
    // object is still found.
    ASSERT_TRUE(small.ok());
    EXPECT_FALSE(small.Has(KeyDuration));
}

TEST(AsfWalk, CodecListNamesAndLongNames) {
    // The long name is the first entry of the video kind, but its information does not match the
    // stream. The parser has to step over its 400 bytes and match by information; taking the first
    // entry of a kind would give this name.
    const std::u16string longName(200, u'x');
    const Loaded l = LoadAsf(File({Video(1, 640, 480, "WMV3"), Audio(2, {0x0161, 2, 44100, 16000, 2973, 16}),
                                   CodecList({{1, longName, Bytes().Text("XXXX")},
                                              {1, u"Windows Media Video 9", Bytes().Text("WMV3")},
                                              {2, u"Windows Media Audio 9.2", Bytes().LE16(0x0161)}})}));
    ASSERT_TRUE(l.ok());
    ASSERT_EQ(l.StreamCount(), 2u);
    EXPECT_EQ(l.Text16(KeyVideoCodecName), u"Windows Media Video 9");
    EXPECT_EQ(zantest::CodecName(l.Stream(0)), "Windows Media Video 9");
    EXPECT_EQ(l.Text16(KeyAudioCodecName), u"Windows Media Audio 9.2");
    EXPECT_EQ(l.Format(0).codecId, kCodecWindowsMediaVideo9);
}

TEST(AsfWalk, ExtendedStreamPropertiesBeforeOrAfterTheStreams) {
    const Bytes ext = HeaderExtension({ExtendedStream(1, 500000, 333667), ExtendedStream(2, 64000, 0)});
    const Bytes v = Video(1, 640, 480, "WMV3"), a = Audio(2);
    // The bit rate and frame time are joined to a stream by its number, so both orders of the
    // objects must give the same result.
    for (const Bytes& file : {File({FileProperties(100000000, 0), ext, v, a}), File({FileProperties(100000000, 0), v, a, ext})}) {
        const Loaded l = LoadAsf(file);
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l.U32(KeyVideoBitRate), 500000u);
        // 10000000 / 333667 is 29.97, and this route cuts the rate to a whole number. The frame
        // count follows the cut rate: 10 s x 29 = 290.
        EXPECT_EQ(l.Double(KeyFrameRate), 29.0);
        EXPECT_EQ(l.U32(KeyFrameCount), 10u * 29u);
        EXPECT_EQ(l.Format(0).format.video.bitRate, 500000u);
        EXPECT_EQ(l.Stream(1).format.audio.samplesPerSec, 44100u);
    }
}

// Without Extended Stream Properties (ffmpeg writes none) the frame rate
// comes from the presentation times of the video stream's media objects
// in the first data packets: only an object's first fragment counts,
// compressed payloads count each sub-payload, frames in decoding order
// (B-frames) are sorted, and other streams' payloads are passed over.
TEST(AsfWalk, FrameRateFromThePresentationTimesOfTheFirstPackets) {
    constexpr uint32_t kPacket = 256;
    // Makes one packet per time, with a payload of the chosen stream and one of audio stream 2 at
    // the same time. Passing stream 3 leaves video stream 1 without payloads.
    const auto frames = [&](std::vector<uint32_t> times, uint8_t stream = 1) {
        std::vector<Bytes> packets;
        for (uint32_t t : times) packets.push_back(DataPacket(kPacket, {{stream, t}, {2, t}}));
        return packets;
    };
    // Each case lists packets and the rate they must give. In Ntsc, 334 ms over 10 steps is 29.94,
    // near enough to 29.97. DecodingOrder sorts to steps of 40 ms up to 240 and then 360; the hole
    // must not pull the rate down to 7 steps in 360 ms, or 19.4. In Fragments the payloads with an
    // offset are passed over, which leaves 0, 100 and 200 ms; counting the one at 50 ms would
    // spoil the step.
    const struct {
        const char* label;
        std::vector<Bytes> packets;
        // A rate of 0 is expected where no step can be measured: a single frame, or packets
        // without payloads of the video stream.
        double fps;
    } cases[] = {
        {"TwentyFive", frames({3100, 3140, 3180, 3220, 3260}), 25.0},
        // 30000/1001 in whole milliseconds: within 0.2 % over 11 frames.
        {"Ntsc", frames({0, 33, 67, 100, 133, 167, 200, 234, 267, 300, 334}), 30000.0 / 1001},
        {"DecodingOrder", frames({0, 120, 40, 80, 240, 160, 200, 360}), 25.0},
        {"Fragments",
         {DataPacket(kPacket, {{1, 0}, {1, 0, 20}, {1, 0, 40}}), DataPacket(kPacket, {{1, 50, 60}, {1, 100}}),
          DataPacket(kPacket, {{1, 200}})},
         10.0},
        {"SinglePayloads", {DataPacket(kPacket, {{1, 0}}), DataPacket(kPacket, {{1, 50}}, true), DataPacket(kPacket, {{1, 100}})},
         20.0},
        {"Compressed", {DataPacket(kPacket, {{1, 1000, 0, true}, {1, 1120, 0, true}})}, 25.0},
        {"OneFrame", frames({40}), 0.0},
        {"OtherStreamOnly", frames({0, 40, 80}, 3), 0.0},
    };
    for (const auto& c : cases) {
        // The packet size in the File Properties must equal the size the packets were built with,
        // since it is what separates one packet from the next.
        const Loaded l = LoadAsf(File({FileProperties(20000000, 0, kPacket), Video(1, 320, 240, "WMV2"), Audio(2)},
                                      DataObjectOf(c.packets)));
        ASSERT_TRUE(l.ok()) << c.label;
        EXPECT_NEAR(l.Format(0).format.video.frameRate, c.fps, 0.05) << c.label;
        EXPECT_NEAR(l.Stream(0).format.video.frameRate, c.fps, 0.05) << c.label;
        // A missing attribute becomes NAN, which fails the comparison. An unknown rate must
        // therefore be stored as 0 and not left out.
        EXPECT_NEAR(l.Double(KeyFrameRate).value_or(NAN), c.fps, 0.05) << c.label;
    }
}

// The Extended Stream Properties' rate wins; without a packet size in the
// File Properties, or beyond the first 64 KiB, packets are not read for a
// rate.
TEST(AsfWalk, FrameRateFromPacketsOnlyWhereTheHeaderGivesNone) {
    std::vector<Bytes> packets;
    // Steps of 40 ms, so these packets alone would give 25. That makes each source of the rate
    // visible below: 29 from the header, 25 from the packets, 0 from neither.
    for (uint32_t t : {0u, 40u, 80u}) packets.push_back(DataPacket(512, {{1, t}}));
    const Bytes v = Video(1, 320, 240, "WMV2");
    const Bytes data = DataObjectOf(packets);
    const Bytes ext = HeaderExtension({ExtendedStream(1, 500000, 333667)});
    EXPECT_EQ(LoadAsf(File({FileProperties(20000000, 0, 512), ext, v}, data)).Format(0).format.video.frameRate, 29.0);
    EXPECT_EQ(LoadAsf(File({FileProperties(20000000, 0, 0), v}, data)).Format(0).format.video.frameRate, 0.0);
    EXPECT_NEAR(LoadAsf(File({FileProperties(20000000, 0, 512), v}, data)).Format(0).format.video.frameRate, 25.0, 1e-9);
    // 64 KiB of packets of another stream first: the video's come too late.
    std::vector<Bytes> late(asf::kMaxPacketBytes / 512, DataPacket(512, {{2, 0}}));
    // The same three packets that gave 25 now stand after the limit, so the 0 comes from their
    // place and not from their content.
    late.insert(late.end(), packets.begin(), packets.end());
    EXPECT_EQ(LoadAsf(File({FileProperties(20000000, 0, 512), v, Audio(2)}, DataObjectOf(late))).Format(0).format.video.frameRate,
              0.0);
}

TEST(AsfWalk, StreamEmbeddedInExtendedPropertiesAndDescribedTwice) {
    const Bytes embedded = Video(3, 1280, 720, "WVC1");
    const Loaded once = LoadAsf(File({HeaderExtension({ExtendedStream(3, 2000000, 400000, embedded)})}));
    ASSERT_TRUE(once.ok());
    ASSERT_EQ(once.StreamCount(), 1u);
    EXPECT_EQ(once.U16(KeyWidth), 1280);
    // 10000000 / 400000 = 25. The stream has no description outside the extension at this point,
    // so its number, picture and rate come from there.
    EXPECT_EQ(once.Double(KeyFrameRate), 25.0);
    EXPECT_EQ(once.U32(KeyMediaType), MediaAsf);
    // Described again at the top level: one entry, the later description.
    const Loaded twice = LoadAsf(File({HeaderExtension({ExtendedStream(3, 2000000, 400000, embedded)}),
                                       Video(3, 720, 576, "WVC1")}));
    ASSERT_EQ(twice.StreamCount(), 1u);
    // The extension comes first in the file, so the description met later replaces its 1280 x 720.
    EXPECT_EQ(twice.U16(KeyWidth), 720);
}

TEST(AsfWalk, CodecIdsReplacedByTag) {
    const Loaded l = LoadAsf(File({Video(1, 320, 240, "MP43"), Audio(2, {0x0162, 2, 48000, 24000, 4096, 24})}));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Format(0).codecId, kCodecMicrosoftMpeg4VideoCodecV3);
    EXPECT_EQ(l.Format(1).codecId, kCodecWindowsMediaAudioV9Professional);
    // The DVR-MS rules change no video id.
    const Loaded d = LoadDvrMs(File({Video(1, 320, 240, "MP43"), Audio(2, {0x0162, 2, 48000, 24000, 4096, 24})}));
    EXPECT_NE(d.Format(0).codecId, kCodecMicrosoftMpeg4VideoCodecV3);
    EXPECT_EQ(d.Format(1).codecId, kCodecWindowsMediaAudioV9Professional);
}

TEST(AsfWalk, StreamsInNumberOrderAndFirstOfEachKindReported) {
    // The streams are written as 4, 3, 5, 1, 2 and must come out as 1, 2, 3, 4. Video 1 and audio
    // 2 then supply the file's attributes, although audio 4 and video 3 were met first.
    const Loaded l = LoadAsf(File({Audio(4, {0x0161, 1, 22050, 0, 1, 16}), Video(3, 176, 144, "WMV2"),
                                   StreamProperties(asf::kBinaryMedia, 5, Bytes().Zeros(40)), Video(1, 70000, 96, "WMV1"),
                                   Audio(2, {0x0160, 2, 44100, 0, 4, 16})}));
    ASSERT_TRUE(l.ok());
    ASSERT_EQ(l.StreamCount(), 4u);  // the binary stream is not listed
    EXPECT_EQ(l.Stream(0).format.video.width, 70000u);
    // The attribute has 16 bits and the stream entry 32: a width of 70000 stays whole above and
    // becomes 4464 here.
    EXPECT_EQ(l.U16(KeyWidth), 70000 & 0xFFFF);
    EXPECT_EQ(l.Stream(1).format.audio.formatTag, 0x0160);
    EXPECT_EQ(l.U32(KeyAudioBitRate), 1411200u);  // no byte rate: bits x channels x rate
    EXPECT_EQ(l.Blob(KeyAudioFormat).value_or(std::vector<uint8_t>{}).size(), 20u);
}

TEST(AsfWalk, TextObjects) {
    const Loaded l = LoadAsf(File({ContentDescription(u"A title", u""), Audio(1),
                                   ExtendedContent({Text(u"wm/genre", u"Jazz"), Text(u"WM/AlbumTitle", u"Blue"),
                                                    U32(u"WM/TrackNumber", 3)})}));
    ASSERT_TRUE(l.ok());
    // Without a video stream the same container is reported as audio, and it is seekable with no
    // index.
    EXPECT_EQ(l.U32(KeyMediaType), MediaWmaAudio);
    EXPECT_EQ(l.U32(KeySeekable), 1u);
    EXPECT_EQ(l.Text16(KeyTitle), u"A title");
    EXPECT_EQ(l.Text16(KeyArtist), u"");
    EXPECT_EQ(l.Text16(KeyRating), u"");
    // Attribute names match without regard to case: the file has wm/genre.
    EXPECT_EQ(l.Text16(KeyGenre), u"Jazz");
    EXPECT_EQ(l.Text16(KeyAlbum), u"Blue");
}

// ---- the music library's attributes -------------------------------------------

// A Content Description with all five texts.
Bytes FullContentDescription(std::u16string_view title, std::u16string_view description) {
    const Bytes t = Utf16(title), d = Utf16(description);
    Bytes b;
    // The third and second lengths are 0 and take no bytes further on, so the description follows
    // the title directly.
    b.LE16(static_cast<uint16_t>(t.size())).LE16(0).LE16(0).LE16(static_cast<uint16_t>(d.size())).LE16(0);
    b.Append(t).Append(d);
    return Object(asf::kContentDescription, b);
}

TEST(AsfTags, MusicLibraryAttributes) {
    const Loaded l = LoadAsf(File({FullContentDescription(u"Song", u"Described"), Audio(1),
                                   ExtendedContent({Text(u"WM/TrackNumber", u"3/12"), Text(u"WM/PartOfSet", u"1/2"),
                                                    Text(u"WM/AlbumArtist", u"Band"), Text(u"wm/composer", u"Writer"),
                                                    Text(u"WM/Year", u"2021"), Text(u"WM/EncodingSettings", u"Lavf59"),
                                                    Bool(u"WM/IsCompilation", 1)})}));
    ASSERT_TRUE(l.ok());
    // One text gives two numbers: what stands before the slash is the track, what stands after it
    // the total. The disc works the same way.
    EXPECT_EQ(l.U32(KeyTrackNumber), 3u);
    EXPECT_EQ(l.U32(KeyTrackTotal), 12u);
    EXPECT_EQ(l.U32(KeyDiscNumber), 1u);
    EXPECT_EQ(l.U32(KeyDiscTotal), 2u);
    EXPECT_EQ(l.Text16(KeyAlbumArtist), u"Band");
    EXPECT_EQ(l.Text16(KeyComposer), u"Writer");
    EXPECT_EQ(l.Text16(KeyDate), u"2021");
    EXPECT_FALSE(l.Has(KeyYear));  // as before: the year comes from the tag component only
    EXPECT_EQ(l.Text16(KeyEncoder), u"Lavf59");
    EXPECT_EQ(l.U32(KeyCompilation), 1u);
    EXPECT_EQ(l.Text16(KeyDescription), u"Described");
    EXPECT_EQ(l.Text16(KeyComment), u"Described");
}

TEST(AsfTags, NumbersMetadataRecordsAndCommonNames) {
    // The 0-based WM/Track counts when WM/TrackNumber is missing; numbers
    // and booleans of metadata records (2 bytes) too.
    const Loaded zeroBased = LoadAsf(File({Audio(1), HeaderExtension({Metadata({U32(u"WM/Track", 4),
                                                                          {u"WM/IsCompilation", 2, Bytes().LE16(0)}})})}));
    ASSERT_TRUE(zeroBased.ok());
    // WM/Track counts from 0, so the stored 4 is track 5.
    EXPECT_EQ(zeroBased.U32(KeyTrackNumber), 5u);
    EXPECT_EQ(zeroBased.U32(KeyCompilation), 0u);
    const Loaded both = LoadAsf(File({Audio(1), ExtendedContent({U32(u"WM/Track", 4), U32(u"WM/TrackNumber", 7)})}));
    ASSERT_TRUE(both.ok());
    // WM/Track comes first in the file and would give 5; WM/TrackNumber wins regardless of the
    // order.
    EXPECT_EQ(both.U32(KeyTrackNumber), 7u);
    // ffmpeg writes the common names where Windows Media has none of its
    // own, and the comment as "Description".
    const Loaded common = LoadAsf(File({ContentDescription(u"t", u"a"), Audio(1),
                                        ExtendedContent({Text(u"date", u"2021-05-04"), Text(u"compilation", u"1"),
                                                         Text(u"Description", u"A comment"), Text(u"title", u"other")})}));
    ASSERT_TRUE(common.ok());
    EXPECT_EQ(common.Text16(KeyDate), u"2021-05-04");
    EXPECT_EQ(common.U32(KeyCompilation), 1u);
    EXPECT_EQ(common.Text16(KeyComment), u"A comment");
    // The later descriptor named title does not replace the title of the Content Description.
    EXPECT_EQ(common.Text16(KeyTitle), u"t");
    // Values of other types give nothing; a hostile number gives no track.
    const Loaded odd = LoadAsf(File({Audio(1), ExtendedContent({{u"WM/Composer", 1, Bytes().Text("raw")},
                                                                Text(u"WM/TrackNumber", u"999999999/0"),
                                                                {u"WM/PartOfSet", 3, Bytes().LE16(1)}})}));
    ASSERT_TRUE(odd.ok());
    EXPECT_FALSE(odd.Has(KeyComposer));
    // The number still fits in 32 bits and is kept as it is, while a total of 0 counts as no
    // total.
    EXPECT_EQ(odd.U32(KeyTrackNumber), 999999999u);
    EXPECT_FALSE(odd.Has(KeyTrackTotal));
    // The value claims to be a 32-bit number but has two bytes, so it is not read.
    EXPECT_FALSE(odd.Has(KeyDiscNumber));
}

TEST(AsfTags, DvrMsRecordingsToo) {
    const Loaded l = LoadDvrMs(File({FullContentDescription(u"Show", u"Tonight"), Audio(1),
                                     ExtendedContent({Text(u"WM/Year", u"2009"), Text(u"WM/Genre", u"News")})}));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyDate), u"2009");
    EXPECT_EQ(l.Text16(KeyComment), u"Tonight");
    EXPECT_EQ(l.Text16(KeyGenre), u"News");
}

TEST(AsfWalk, ProfileNameFromMetadata) {
    // The template name is the one thing that changes between the calls, so a different code can
    // come from nowhere else.
    const auto profile = [](std::u16string_view value) {
        return LoadAsf(File({Video(1, 320, 240, "WMV3"), HeaderExtension({Metadata({Text(u"DeviceConformanceTemplate", value)})})}));
    };
    EXPECT_EQ(profile(u"MP@ML").U32(KeyProfileCode), 1280u);
    EXPECT_EQ(profile(u"mp@ml").U32(KeyProfileCode), 1280u);
    EXPECT_EQ(profile(u"I2").U32(KeyProfileCode), 2304u);
    // A name without a code leaves the attribute unset instead of storing 0.
    EXPECT_FALSE(profile(u"L2").Has(KeyProfileCode));
}

// ---- stereo -----------------------------------------------------------------

struct StereoCase {
    const char* name;
    int32_t width, height;
    // Descriptors go into the Extended Content object after the stream, records into the Metadata
    // object of the header extension before it. Cases can so test either source, or which of the
    // two wins.
    std::vector<Named> descriptors;
    std::vector<Named> records;
    // With a type of MediaAsf no stereo outcome is expected, and the layout and view sizes are not
    // looked at.
    uint32_t type, layout, viewWidth, viewHeight;
    std::vector<uint32_t> aspect;  // empty: attribute 27 not set
};

class AsfStereoOutcome : public ::testing::TestWithParam<StereoCase> {};

TEST_P(AsfStereoOutcome, SwitchOn) {
    const StereoCase& c = GetParam();
    // The switch is read from this file in the library folder, so the object has to exist before
    // the load.
    zantest::LibraryFolder ini("ZanMediaInfo3D.ini", "Wmv3D=1");
    const Loaded l = LoadAsf(File({HeaderExtension({Metadata(c.records)}), Video(1, c.width, c.height, "WMV3"),
                                   ExtendedContent(c.descriptors)}));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->StereoEnabled(), 1u);
    EXPECT_EQ(l.U32(KeyMediaType), c.type);
    if (c.type == MediaAsf) {
        EXPECT_FALSE(l.Has(KeyStereoLayout));
        return;
    }
    EXPECT_EQ(l.U32(KeyStereoLayout), c.layout);
    EXPECT_EQ(l.U16(KeyViewWidth), c.viewWidth);
    EXPECT_EQ(l.U16(KeyViewHeight), c.viewHeight);
    if (c.aspect.empty()) {
        EXPECT_FALSE(l.Has(KeyDisplayAspect));
    } else {
        const std::vector<uint8_t> blob = l.Blob(KeyDisplayAspect).value_or(std::vector<uint8_t>{});
        ASSERT_EQ(blob.size(), 8u);
        uint32_t w, h;
        // The blob is two 32-bit numbers, width then height. They are copied out because a byte
        // vector promises no alignment for them.
        std::memcpy(&w, blob.data(), 4);
        std::memcpy(&h, blob.data() + 4, 4);
        EXPECT_EQ(w, c.aspect[0]);
        EXPECT_EQ(h, c.aspect[1]);
    }
}

// The view is half the picture in one direction, and its aspect is the reduced size: 1920 x 1080
// side by side gives 960 x 1080, or 8:9, and over-under gives 1920 x 540, or 32:9. Pixel aspect
// records multiply in: 960 x 2 to 1080 x 1 is 16:9. An unknown layout name still means stereo,
// with layout 0 and the full picture as the view. A layout found from the picture size alone sets
// no display aspect.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsfStereoOutcome,
    ::testing::Values(
        StereoCase{"NamedLayout", 1920, 1080, {Bool(u"Stereoscopic", 1), Text(u"StereoscopicLayout", u"sidebysiderf")}, {},
                   MediaStereoAsf, 1, 960, 1080, {8, 9}},
        StereoCase{"NamedLayoutWithAspect", 1920, 1080,
                   {Bool(u"Stereoscopic", 1), Text(u"StereoscopicLayout", u"SideBySideRF")},
                   {U32(u"AspectRatioX", 2), U32(u"AspectRatioY", 1)}, MediaStereoAsf, 1, 960, 1080, {16, 9}},
        StereoCase{"VendorRecord", 1280, 1440, {}, {VendorStereo(0xA2)}, MediaStereoAsf, 4, 1280, 720, {16, 9}},
        StereoCase{"VendorLayoutTen", 1920, 1080, {}, {VendorStereo(0xA7)}, MediaStereoAsf, 10, 960, 1080, {8, 9}},
        StereoCase{"VendorLayoutFourteen", 1920, 1080, {}, {VendorStereo(0xAB)}, MediaStereoAsf, 14, 1920, 540, {32, 9}},
        // The named layout wins over the record's (header extension first).
        StereoCase{"NameBeatsRecord", 1920, 1080, {Text(u"StereoscopicLayout", u"OverUnderLT")}, {VendorStereo(0xA0)},
                   MediaStereoAsf, 4, 1920, 540, {32, 9}},
        StereoCase{"UnknownLayoutName", 1920, 1080, {Bool(u"Stereoscopic", 1), Text(u"StereoscopicLayout", u"Anaglyph")},
                   {}, MediaStereoAsf, 0, 1920, 1080, {16, 9}},
        StereoCase{"SideBySideSize", 3840, 1080, {}, {}, MediaStereoAsf, 2, 1920, 1080, {}},
        StereoCase{"OverUnderSize", 1280, 1440, {}, {}, MediaStereoAsf, 4, 1280, 720, {}},
        StereoCase{"NotInATable", 1920, 1088, {}, {}, MediaAsf, 0, 0, 0, {}},
        StereoCase{"RecordWithoutSignature", 1920, 1088, {}, {VendorStereo(0xA0, 0xA0)}, MediaAsf, 0, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsfStereo, SwitchOffGivesPlainAsf) {
    // No settings file is written here, so the switch is off although the header names a known
    // layout.
    zantest::LibraryFolder ini;
    const Loaded l = LoadAsf(File({Video(1, 1920, 1080, "WMV3"),
                                   ExtendedContent({Bool(u"Stereoscopic", 1), Text(u"StereoscopicLayout", u"SideBySideLF")})}));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), MediaAsf);
    EXPECT_FALSE(l.Has(KeyStereoLayout));
    // One below 0xA0, a vendor byte used in the cases above: no layout.
    EXPECT_EQ(asf::LayoutFromVendorByte(0x9F), 0u);
}

// A real ffmpeg file with stereo descriptors added to its header: the
// header size and count are patched, the rest is kept.
std::vector<uint8_t> WithHeaderObject(std::vector<uint8_t> file, const Bytes& object) {
    // The size and count are copied as little-endian numbers at their offsets in the Header
    // Object. Both must grow with the inserted object; with the old size the header would end
    // before its last object does.
    uint64_t size;
    uint32_t count;
    std::memcpy(&size, file.data() + 16, 8);
    std::memcpy(&count, file.data() + 24, 4);
    size += object.size();
    ++count;
    std::memcpy(file.data() + 16, &size, 8);
    std::memcpy(file.data() + 24, &count, 4);
    // Offset 30 is the first child, so the new object stands in front of the existing ones.
    file.insert(file.begin() + 30, object.vec().begin(), object.vec().end());
    return file;
}

const fs::path kMedia = zantest::MediaDir() / "asf";

TEST(AsfStereo, RealFileWithStereoDescriptors) {
    zantest::LibraryFolder ini("ZanMediaInfo3D.ini", "Wmv3D=1");
    const auto file = WithHeaderObject(zantest::ReadFile(kMedia / "asf_wmv2_display_16x9.wmv"),
                                       ExtendedContent({Bool(u"Stereoscopic", 1), Text(u"StereoscopicLayout", u"OverUnderRT")}));
    const Loaded l = LoadAsf(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), MediaStereoAsf);
    EXPECT_EQ(l.U32(KeyStereoLayout), 3u);
    EXPECT_EQ(l.U16(KeyViewWidth), 64);
    EXPECT_EQ(l.U16(KeyViewHeight), 24);
    // ffmpeg's AspectRatioX/Y records (4 : 3 pixels) enter the view aspect:
    // 64 x 4 : 24 x 3 = 32 : 9.
    const std::vector<uint8_t> blob = l.Blob(KeyDisplayAspect).value_or(std::vector<uint8_t>{});
    ASSERT_EQ(blob.size(), 8u);
    // Both numbers are below 256, so the low byte of each little-endian value is enough.
    EXPECT_EQ(blob[0], 32);
    EXPECT_EQ(blob[4], 9);
    // The detector reports the stereo code with the switch on.
    MemorySource memory(file.data(), file.size());
    SourceHandle handle(&memory);
    EXPECT_EQ(DetectAsf(handle, u""), MediaStereoAsf);
}

// ---- DVR-MS -----------------------------------------------------------------

TEST(DvrMs, VideoWithBinaryMediaAudio) {
    const Loaded l = LoadDvrMs(File({FileProperties(20000000, 0), Video(1, 720, 576, "WMV3"),
                                     BinaryAudio(2, {0x0050, 2, 48000, 24000, 1, 0}),
                                     HeaderExtension({ExtendedStream(1, 5000000, 400000)}),
                                     ExtendedContent({Text(u"WM/Genre", u"News"), Bool(u"Stereoscopic", 1)})}));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), MediaDvrMs);
    // The audio stream is Binary Media, which the ASF parser does not list; here its media type
    // block makes it the second stream.
    ASSERT_EQ(l.StreamCount(), 2u);
    EXPECT_EQ(l->GetFormatCount(), 2u);
    EXPECT_EQ(l.U16(KeyWidth), 720);
    EXPECT_EQ(l.U32(KeyVideoBitRate), 0u);  // the header extension is not read
    EXPECT_EQ(l.Stream(1).format.audio.formatTag, 0x0050);
    EXPECT_EQ(l.Stream(1).format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(l.Stream(1).format.audio.channels, 2);
    // The byte rate of 24000 x 8. The stereo descriptor in this header has no effect on the type
    // above.
    EXPECT_EQ(l.U32(KeyAudioBitRate), 192000u);
    EXPECT_EQ(l.U32(KeyHasAudio), 1u);
    EXPECT_EQ(l.U32(KeySeekable), 0u);
    EXPECT_EQ(l.Text16(KeyGenre), u"News");
    EXPECT_EQ(l->GetDurationMs(), 2000u);
}

TEST(DvrMs, AudioOnlyOtherBinaryAndZeroGuid) {
    const Loaded audio = LoadDvrMs(File({BinaryAudio(1, {0x2000, 2, 48000, 48000, 1, 0})}));
    ASSERT_TRUE(audio.ok());
    EXPECT_EQ(audio.U32(KeyMediaType), MediaDvrMs);
    // As in an ASF file, audio alone is seekable without an index; the video recording above was
    // not.
    EXPECT_EQ(audio.U32(KeySeekable), 1u);
    // Binary streams of another media type: no stream, Load fails.
    EXPECT_EQ(LoadDvrMs(File({BinaryAudio(1, {}, asf::kVideoMedia)})).result, ZAN_E_FAIL);
    // The ASF parser lists no Binary Media stream.
    EXPECT_EQ(LoadAsf(File({BinaryAudio(1, {})})).result, ZAN_E_FAIL);
    // Zeros where an object should start end the walk.
    EXPECT_EQ(LoadDvrMs(File({Object(asf::kNullGuid, Bytes().Zeros(8)), Audio(1)})).result, ZAN_E_FAIL);
}

// ---- detectors ----------------------------------------------------------------

MediaTypeCode Detect(MediaTypeCode (*detect)(SourceHandle&, const char16_t*), const std::vector<uint8_t>& bytes) {
    // The source and handle live just for this call; the detector's result is a plain code and
    // needs neither afterwards.
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    return detect(handle, u"");
}

TEST(AsfDetect, StreamTypesOfTheHeader) {
    // Keeps the stereo switch off, so a video header gives the plain code whatever settings lie in
    // another folder.
    zantest::LibraryFolder ini;
    EXPECT_EQ(Detect(&DetectAsf, File({Audio(1), Video(2, 64, 48, "WMV2")})), MediaAsf);
    EXPECT_EQ(Detect(&DetectAsf, File({FileProperties(1, 0), Audio(1)})), MediaWmaAudio);
    EXPECT_EQ(Detect(&DetectAsf, File({FileProperties(1, 0)})), 0u);
    EXPECT_EQ(Detect(&DetectAsf, Bytes().Text("not an asf file at all, just text....")), 0u);
    EXPECT_EQ(Detect(&DetectDvrMs, File({Audio(1)})), MediaDvrMs);
    EXPECT_EQ(Detect(&DetectDvrMs, Bytes().Zeros(16)), 0u);
    // An object of size 0 ends the walk instead of being read again.
    Bytes zero = File({Object(asf::kFileProperties, Bytes(), 0), Video(2, 64, 48, "WMV2")});
    // The video stream comes after the object of size 0 and must not be reached; the test also
    // hangs here if the walk fails to advance.
    EXPECT_EQ(Detect(&DetectAsf, zero), 0u);
    // A Stream Properties Object below 40 bytes ends it too.
    EXPECT_EQ(Detect(&DetectAsf, File({Object(asf::kStreamProperties, Bytes().Zeros(8)), Audio(2)})), 0u);
    // A count far above what the header holds.
    Bytes many = File({Audio(1)});
    // Bytes 24 to 27 are the header's object count. The walk has to stop at the header's end and
    // keep the audio stream it found.
    many[24] = many[25] = many[26] = many[27] = 0xFF;
    EXPECT_EQ(Detect(&DetectAsf, many), MediaWmaAudio);
}

// Through the entry points, by extension and by content.
struct RequestCase {
    const char* file;
    const char* name;  // the name the file is given
    int type;
};

class AsfRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(AsfRequest, TypeCheckAndInformation) {
    const RequestCase& c = GetParam();
    zantest::LibraryFolder ini;
    zantest::TempDir dir;
    // "random" is a marker and not a media file: it stands for 4000 equal bytes that hold no ASF
    // header.
    const std::vector<uint8_t> bytes = std::string(c.file) == "random"
                                           ? std::vector<uint8_t>(4000, 0x5A)
                                           : zantest::ReadFile(kMedia / c.file);
    const std::u16string path = zantest::U16(dir.Write(c.name, bytes));
    EXPECT_EQ(CheckMediaType(path.c_str()), c.type);
    // Starts as null and is checked before the release, because the type can be reported without
    // an object. An object that is returned belongs to the caller.
    void* info = nullptr;
    EXPECT_EQ(GetMediaInfo(path.c_str(), &ZAN_IID_IMediaInfo, &info), c.type);
    if (info != nullptr) static_cast<IMediaInfo*>(info)->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsfRequest,
    ::testing::Values(RequestCase{"asf_wmv2_wmav2.wmv", "video.wmv", MediaAsf},
                      RequestCase{"asf_wmv_audio_only.wmv", "audio.wmv", MediaWmaAudio},
                      RequestCase{"asf_wma_tags.wma", "tags.wma", MediaWmaAudio},
                      RequestCase{"asf_mpeg4.asf", "mpeg4.asf", MediaAsf},
                      // Another extension: found by content (the type check
                      // probes, the information falls back to the ASF parser).
                      RequestCase{"asf_wmv2_wmav2.wmv", "video.avi", MediaAsf},
                      // A recording's extension: the DVR-MS parser.
                      RequestCase{"asf_wmv2_wmav2.wmv", "recording.dvr-ms", MediaDvrMs},
                      // Not ASF at all: the extension's code, no crash.
                      RequestCase{"random", "random.wmv", MediaAsf}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so the file name's dots and
        // hyphens are replaced.
        for (char& ch : n) {
            if (ch == '.' || ch == '-') ch = '_';
        }
        return n;
    });

// ---- hostile input -----------------------------------------------------------

// Each loads or fails, in bounded time, within the file.
struct HostileCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // One expectation for both parsers. It is true where a stream can be read before or in spite
    // of the damage.
    bool loads;
};

Bytes CutAfter(const Bytes& b, size_t n) {
    Bytes c;
    // A limit beyond the end copies the whole input.
    for (size_t i = 0; i < n && i < b.size(); ++i) c.U8(b.vec()[i]);
    return c;
}

std::vector<HostileCase> HostileCases() {
    std::vector<HostileCase> cases;
    // In this case and the next the audio stream comes after the bad object, where the walk has
    // already ended. No stream means that the load fails.
    cases.push_back({"StreamPropertiesSizeZero", File({Object(asf::kStreamProperties, Bytes(), 0), Audio(2)}), false});
    cases.push_back({"ObjectSizeBelow24", File({Object(asf::kCodecList, Bytes(), 23), Audio(2)}), false});
    // The offset plus 2^64 - 1 would wrap to a place before the object. The audio stream stands in
    // front, so the load succeeds.
    cases.push_back({"ObjectSizePastEnd", File({Audio(1), Object(asf::kCodecList, Bytes().Zeros(20), ~0ull)}), true});
    cases.push_back({"HeaderExtensionDataPastObject",
                     File({Audio(1), HeaderExtension({ExtendedStream(1, 1000, 0)}, 0xFFFFFFF0u)}), true});
    // A size of 0 inside the extension ends just the walk of its sub-objects: the audio stream
    // after the extension is still found.
    cases.push_back({"SubObjectSizeZero",
                     File({HeaderExtension({Object(asf::kMetadata, Bytes(), 0)}), Audio(1)}), true});
    {
        // The count claims 65535 descriptors, but 100 follow, each with one name unit and an empty
        // value in 8 bytes. The reader must stop where the object ends.
        Bytes many;
        many.LE16(0xFFFF);
        for (int i = 0; i < 100; ++i) many.LE16(2).LE16(0).LE16(0).LE16(0);
        cases.push_back({"65535Descriptors", File({Audio(1), Object(asf::kExtendedContentDescription, many)}), true});
    }
    {
        Bytes b;
        // The name claims 65534 bytes and has two.
        b.LE16(1).LE16(0xFFFE).Text("WM");
        cases.push_back({"DescriptorNamePastEnd", File({Audio(1), Object(asf::kExtendedContentDescription, b)}), true});
        Bytes c;
        // Title and author claim 65535 bytes each, while two bytes of text follow.
        c.LE16(0xFFFF).LE16(0xFFFF).LE16(0).LE16(0).LE16(0).Text("ab");
        cases.push_back({"ContentStringsPastEnd", File({Audio(1), Object(asf::kContentDescription, c)}), true});
        Bytes m;
        // Three records are claimed and one begins. Its value length of 0x80000000 would turn
        // negative in a signed 32-bit number, and no value follows.
        m.LE16(3).LE16(0).LE16(0).LE16(2).LE16(0).LE32(0x80000000u).LE16(0);
        cases.push_back({"MetadataLengthTwoGig", File({Audio(1), HeaderExtension({Object(asf::kMetadata, m)})}), true});
    }
    // Each description reuses number 1, also across kinds; the test below accepts up to four
    // entries from it.
    cases.push_back({"StreamNumbersReused", File({Video(1, 64, 48, "WMV2"), Audio(1), Video(1, 32, 16, "WMV1"), Audio(1)}), true});
    // The codec list claims 2^32 - 1 entries and holds one, so a loop or an allocation that
    // trusted the count would not end in time.
    cases.push_back({"CodecListCountMax", CutAfter(File({Audio(1), CodecList({{2, u"a", Bytes().LE16(0x161)}}, 0xFFFFFFFFu)}), 1000), true});
    // Cut inside the first stream's framing: no stream.
    cases.push_back({"CutBeforeTheStream", CutAfter(File({FileProperties(1, 0), Audio(1)}), 150), false});
    // Cut inside its fields: a stream of zero fields.
    cases.push_back({"CutInsideTheStream", CutAfter(File({FileProperties(1, 0), Audio(1)}), 200), true});
    cases.push_back({"CutInsideTheWaveFormat", CutAfter(File({Audio(1)}), 140), true});
    return cases;
}

// Names the case in a failure message instead of dumping its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class AsfHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(AsfHostile, LoadsOrFailsCleanly) {
    const HostileCase& c = GetParam();
    const auto start = std::chrono::steady_clock::now();
    for (auto* load : {&LoadAsf, &LoadDvrMs}) {
        const Loaded l = load(c.bytes);
        EXPECT_EQ(l.ok(), c.loads);
        if (l.ok()) {
            EXPECT_LE(l.StreamCount(), 4u);
        }
    }
    // The limit covers both parsers together and catches a walk that stands still or follows a
    // false count.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The code it returns is not checked; the detector just has to come back from the same bytes.
    Detect(&DetectAsf, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsfHostile, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- header cost --------------------------------------------------------------

TEST(AsfCost, LargeSparseFileReadsOnlyTheHeader) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    zantest::TempDir dir;
    // 36000000000 x 100 ns is 3600 s, and 3 s of preroll leave the 3597000 ms expected below.
    const Bytes header = File({FileProperties(36000000000ull, 3000), Video(1, 1280, 720, "WMV3"), Audio(2),
                               HeaderExtension({ExtendedStream(1, 4000000, 400000), ExtendedStream(2, 128000, 0)})});
    const uint64_t dataSize = 4000000000ull;
    Bytes data;
    // The size is written by hand because Object would need the whole payload in memory. The 26
    // zeros are the data object's fields; the packets after them stay a hole in the file.
    data.Append(GuidBytes(asf::kData)).LE64(dataSize).Zeros(26);
    // A simple index after the data, as an encoder writes it.
    const fs::path path = dir.WriteSparse("large.wmv", header.size() + dataSize + 56,
                                          {{0, Bytes().Append(header).Append(data).vec()},
                                           {header.size() + dataSize, SimpleIndex().vec()}});
    // An empty path means that the file could not be made on this system, which is no failure of
    // the parser.
    if (path.empty()) GTEST_SKIP() << "no sparse file";
    FileCost cost;
    const auto start = std::chrono::steady_clock::now();
    const Loaded l = LoadAsfFile(path, &cost);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const uint64_t reads = cost.systemReads;
    ASSERT_TRUE(l.ok());
    // The index lies about 4 GB into the file, so this shows that the parser jumped over the data
    // by its size.
    EXPECT_EQ(l.U32(KeySeekable), 1u);
    EXPECT_EQ(l->GetDurationMs(), 3597000u);
    EXPECT_LE(reads, 8u);
    // The bound depends on the header's size alone, so reading even a small part of the data would
    // break it.
    EXPECT_LE(cost.bytes, 2 * (header.size() + 4096));
    EXPECT_LT(elapsed, std::chrono::milliseconds(200));
    std::printf("[ cost ] %llu-byte file, %zu-byte header: %llu system reads, %llu bytes, %lld us\n",
                static_cast<unsigned long long>(fs::file_size(path)), header.size(),
                static_cast<unsigned long long>(reads), static_cast<unsigned long long>(cost.bytes),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

// The library folder is the build's output folder, where the tag
// component lives.
class WithTagComponent : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(ZAN_HAVE_ID3_COMPONENT)
        GTEST_SKIP() << "the tag component was not built";
#endif
        // The component is looked for in this folder, so it must be set before a file is loaded.
        platform::OverrideModuleFolder(zantest::Ascii16(ZAN_OUTPUT_DIR));
    }
    // An empty name takes the override back. It would otherwise stay in force for the tests that
    // run later in the process.
    void TearDown() override { platform::OverrideModuleFolder(u""); }

};

TEST_F(WithTagComponent, ComponentTextsReplaceOnlyWhenNonEmpty) {
    // The component opens only files that start with an ID3v2 tag, so an
    // ASF file keeps its own texts.
    const Loaded plain = LoadAsfFile(kMedia / "asf_wma_tags.wma");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.Text16(KeyTitle), u"Tiny Title");
    EXPECT_EQ(plain.Text16(KeyArtist), u"Some Artist");
    EXPECT_EQ(plain.Text16(KeyAlbum), u"An Album");
    EXPECT_EQ(plain.Text16(KeyGenre), u"Ambient");
    // The step itself, on an ID3v2.3 tag with a title and an empty
    // copyright frame: the empty text does not replace the parser's.
    Bytes frames;
    // The size of 4 counts the encoding byte and three letters, not the 10-byte frame header.
    frames.Text("TIT2").BE32(4).LE16(0).U8(0).Text("Tag");
    // A size of 1 leaves the encoding byte alone: the frame is present, but its text is empty.
    frames.Text("TCOP").BE32(1).LE16(0).U8(0);
    Bytes file;
    // An ID3v2 size uses seven bits per byte. The frames take 14 + 11 = 25 bytes, and below 128
    // that form equals a plain big-endian number; longer frames would need a real conversion.
    file.Text("ID3").U8(3).U8(0).U8(0).BE32(static_cast<uint32_t>(frames.size())).Append(frames).Zeros(64);
    zantest::TempDir dir;
    const std::u16string path = zantest::U16(dir.Write("tagged.mp3", file));
    {
        AttributeStore store;
        // Both attributes start with the parser's text, so the outcome shows which were replaced.
        store.SetString(KeyTitle, u"asf");
        store.SetString(KeyRights, u"asf");
        platform::ID3TagComponent component;
        RunID3PlugInStep(component, path, store, TextPolicy::NonEmptyOnly);
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        ASSERT_EQ(store.GetItem(KeyTitle, &type, &data, &size), ZAN_OK);
        // The size of a text item is its number of UTF-16 units and not of bytes, so it serves as
        // the string's length.
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(data), size), u"Tag");
        ASSERT_EQ(store.GetItem(KeyRights, &type, &data, &size), ZAN_OK);
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(data), size), u"asf");
    }
}

TEST_F(WithTagComponent, LongPathSkipsTheTagStep) {
#ifdef _WIN32
    GTEST_SKIP() << "paths beyond the system's limit";
#endif
    // A path longer than the component's buffer is not cut: the step is
    // skipped and the file is described as usual.
    zantest::TempDir dir;
    // The length is reached with nested folders of 200 characters, because file systems limit the
    // length of a single name as well.
    fs::path folder = dir.path();
    while (folder.u16string().size() < AsfParser::kMaxTagPathUnits) folder /= std::string(200, 'd');
    fs::create_directories(folder);
    const fs::path path = folder / "tagged.wma";
    zantest::WriteFile(path, zantest::ReadFile(kMedia / "asf_wma_tags.wma"));
    // Makes sure that the case is met: with a shorter path the checks below would pass without
    // testing the skip.
    ASSERT_GT(path.u16string().size(), AsfParser::kMaxTagPathUnits);
    const Loaded l = LoadAsfFile(path);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyTitle), u"Tiny Title");
}

// The Language List Object and the language index of each stream's
// Extended Stream Properties.
Bytes LanguageList(std::initializer_list<std::u16string_view> tags) {
    Bytes b;
    b.LE16(static_cast<uint16_t>(tags.size()));
    for (std::u16string_view t : tags) {
        const Bytes text = Utf16(t);
        // The length byte counts bytes with the closing zero: "en-us" is 12.
        b.U8(static_cast<uint8_t>(text.size())).Append(text);
    }
    return Object(asf::kLanguageList, b);
}

Bytes ExtendedStreamInLanguage(uint16_t number, uint16_t languageIndex) {
    Bytes b;
    // A short form with no stream names and no payload extension systems, so nothing follows the
    // fixed fields.
    b.LE64(0).LE64(0).LE32(64000).LE32(0).Zeros(24).LE16(number).LE16(languageIndex).LE64(0).LE16(0).LE16(0);
    return Object(asf::kExtendedStreamProperties, b);
}

TEST(AsfFacts, EachStreamSpeaksTheLanguageItsIndexNames) {
    // The index counts the list from 0: stream 1 speaks de-de, stream 2 en-us, and index 7 is past
    // the two entries. The order is crossed on purpose, so that going by position instead of by
    // index would show.
    const Bytes ext = HeaderExtension({LanguageList({u"en-us", u"de-de"}), ExtendedStreamInLanguage(1, 1),
                                       ExtendedStreamInLanguage(2, 0), ExtendedStreamInLanguage(3, 7)});
    const Loaded l = LoadAsf(File({FileProperties(100000000, 0), ext, Video(1, 320, 240, "WMV3"), Audio(2), Audio(3)}));
    ASSERT_TRUE(l.ok());
    // The item in the key is the stream's place in the list from 0, not its number: stream 1 is
    // item 0.
    EXPECT_EQ(l.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), "de-de");
    EXPECT_EQ(l.Text(ZAN_ITEM_KEY(KeyLanguage, 1)), "en-us");
    // An index past the list names no language.
    EXPECT_EQ(l.Text(ZAN_ITEM_KEY(KeyLanguage, 2)), std::nullopt);
}

TEST(AsfFacts, ALanguageListCutShortOrOfEndlessTagsStaysBounded) {
    Bytes huge;
    // 255 bytes are the most a length byte can claim. The number is odd and there is no closing
    // zero, so the text has to be bounded by its length.
    huge.LE16(1).U8(255).Append(Bytes().Fill(255, 'a'));
    // The second list claims 60000 tags and ends after the first length byte, which itself
    // promises four bytes that are not there.
    const Bytes ext = HeaderExtension({Object(asf::kLanguageList, huge), ExtendedStreamInLanguage(1, 0),
                                       Object(asf::kLanguageList, Bytes().LE16(60000).U8(4))});
    const Loaded l = LoadAsf(File({FileProperties(100000000, 0), ext, Audio(1)}));
    ASSERT_TRUE(l.ok());
    // 127 units of "a" are no language code.
    EXPECT_EQ(l.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), std::nullopt);
}

}  // namespace
}  // namespace zan

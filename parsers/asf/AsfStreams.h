// The stream side of an ASF header, shared by the ASF and DVR-MS parsers:
// File Properties (duration), Stream Properties (one per stream, at the top
// of the header or embedded in an Extended Stream Properties Object),
// Extended Stream Properties (bit rate and frame rate), the Codec List
// (readable codec names), and the finalisation that turns them into the
// stream records and the stream attributes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/AttributeStore.h"
#include "core/StreamRecords.h"
#include "io/ByteView.h"

namespace zan::asf {

// Minimum object sizes, framing included: an object too small for its
// fixed fields is skipped by its size instead of being read.
inline constexpr uint64_t kFilePropertiesSize = 104;
inline constexpr uint64_t kStreamPropertiesSize = 78;
inline constexpr uint64_t kExtendedStreamPropertiesSize = 88;
inline constexpr uint64_t kCodecListSize = 44;
inline constexpr uint64_t kHeaderExtensionSize = 46;

struct CodecListEntry {
    uint16_t kind = 0;  // 1 video codec, 2 audio codec
    std::u16string name;
    uint32_t information = 0;  // FourCC of a video codec, format tag of an audio codec
};

struct StreamExtra {
    uint32_t bitRate = 0;
    uint32_t frameRate = 0;  // whole frames per second
    uint32_t codecTag = 0;   // FourCC (video) or format tag (audio)
    // Index into the Language List Object; none until the Extended Stream
    // Properties give one.
    std::optional<uint16_t> languageIndex;
};

// Which codec ids the finalisation replaces by the stream's codec tag.
enum class CodecIdRules { Asf, DvrMs };

class AsfStreams {
public:
    explicit AsfStreams(AttributeStore& attributes) : attributes_(attributes) {}

    // Recordings keep their audio in Binary Media streams; with this set,
    // such a stream whose type-specific data is an audio media type block
    // is listed as an audio stream.
    void ReadBinaryAudio(bool on) { readBinaryAudio_ = on; }

    // Each reader gets the object's body, after its 24 bytes of framing.
    void ReadFileProperties(ByteView& body);
    void ReadStreamProperties(ByteView& body);
    void ReadExtendedStreamProperties(ByteView& body);
    void ReadCodecList(ByteView& body);
    // Language List Object (in the Header Extension): a count (2), then per
    // language its length in bytes (1) and the UTF-16 tag ("en-us").
    void ReadLanguageList(ByteView& body);

    // The frame rate of each video stream that no Extended Stream
    // Properties Object gave one, from the presentation times of its
    // frames in the first packets of the Data Object body.
    void MeasureFrameRates(ByteView dataBody);

    // Completes the records from the stream extras and the codec list,
    // sets the stream attributes of the first video and the first audio
    // stream and appends the records to out in stream-number order.
    void Finish(CodecIdRules rules, std::vector<StreamRecord>& out);

    uint64_t DurationMs() const { return durationMs_; }
    bool Empty() const { return streams_.empty(); }
    bool HasVideo() const { return FirstOfKind(StreamVideo) != nullptr; }
    // The video stream of lowest number, null when none.
    const StreamRecord* FirstVideo() const { return FirstOfKind(StreamVideo); }
    const std::vector<CodecListEntry>& CodecList() const { return codecs_; }

    // Name of the first codec list entry of this kind and information
    // value, null when none.
    const std::u16string* CodecListName(uint16_t kind, uint32_t information) const;

    // Stream numbers are 7 bits; the extended properties' u16 is kept.
    // Bounds the table a hostile file could grow.
    static constexpr size_t kMaxStreams = 128;
    static constexpr size_t kMaxCodecEntries = 1024;
    static constexpr size_t kMaxCodecNameUnits = 128;
    static constexpr size_t kMaxLanguages = 128;

private:
    StreamRecord* Record(int32_t number, StreamKind kind);
    StreamExtra* Extra(int32_t number);
    const StreamRecord* FirstOfKind(StreamKind kind) const;
    void ReadVideoStream(int32_t number, ByteView& data);
    void ReadAudioStream(int32_t number, const AudioFormat& wave);
    void ReadBinaryStream(int32_t number, ByteView& data);
    void CompleteRecords(CodecIdRules rules);
    void SetFirstVideoAttributes();
    void SetFirstAudioAttributes();

    AttributeStore& attributes_;
    bool readBinaryAudio_ = false;
    uint64_t durationMs_ = 0;
    uint32_t packetSize_ = 0;  // 0 when the File Properties give none
    std::map<int32_t, double> measuredFrameRates_;
    std::map<int32_t, StreamRecord> streams_;
    std::vector<CodecListEntry> codecs_;
    std::vector<std::u16string> languages_;
    std::map<int32_t, StreamExtra> extras_;
};

// avgBytesPerSec x 8, or bits x channels x rate when the former is 0.
uint32_t AudioBitRate(const AudioFormat& audio);

}  // namespace zan::asf

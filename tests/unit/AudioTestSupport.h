// Helpers of the audio parser tests: a byte builder for small fixtures,
// frame and tag builders, and loading a parser over bytes or a file.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "api/FamilyTable.h"
#include "core/MediaParser.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "parsers/audio/MpegAudioFrame.h"

namespace zan::audiotest {

using ByteVec = std::vector<uint8_t>;

// Every method that writes returns the builder itself, so a fixture reads as one chain of calls in
// file order. Bytes are appended at the end, except by the two Put methods, which patch what is
// already there.
class Bytes {
public:
    // Keeps the low eight bits only. The multi-byte writers rely on this and shift without
    // masking: BE16(0x1234) passes 0x12, then 0x1234, which is stored as 0x34.
    Bytes& U8(uint32_t v) { data_.push_back(static_cast<uint8_t>(v)); return *this; }
    Bytes& BE16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& BE32(uint32_t v) { return U8(v >> 24).U8(v >> 16).U8(v >> 8).U8(v); }
    Bytes& LE32(uint32_t v) { return U8(v).U8(v >> 8).U8(v >> 16).U8(v >> 24); }
    // Seven bits go into each byte with the top bit clear, so a size can never look like an MPEG
    // sync. 300 becomes 00 00 02 2C, as 2 * 128 + 44. Bits from 28 up are dropped.
    Bytes& Syncsafe(uint32_t v) { return U8((v >> 21) & 0x7F).U8((v >> 14) & 0x7F).U8((v >> 7) & 0x7F).U8(v & 0x7F); }
    Bytes& Text(std::string_view s) { data_.insert(data_.end(), s.begin(), s.end()); return *this; }
    // For text with zero bytes inside, which a view made from a plain literal would cut at the
    // first zero.
    Bytes& Text(const char* s, size_t n) { return Text(std::string_view(s, n)); }
    Bytes& Fill(size_t n, uint8_t v = 0) { data_.insert(data_.end(), n, v); return *this; }
    Bytes& Append(const ByteVec& v) { data_.insert(data_.end(), v.begin(), v.end()); return *this; }
    Bytes& Repeat(const ByteVec& v, size_t times) {
        for (size_t i = 0; i < times; ++i) Append(v);
        return *this;
    }
    // Overwrites bytes at an offset already written.
    Bytes& PutBE32(size_t at, uint32_t v) {
        // at() throws when the offset lies past the end, so a patch never grows the data.
        data_.at(at) = static_cast<uint8_t>(v >> 24);
        data_.at(at + 1) = static_cast<uint8_t>(v >> 16);
        data_.at(at + 2) = static_cast<uint8_t>(v >> 8);
        data_.at(at + 3) = static_cast<uint8_t>(v);
        return *this;
    }
    Bytes& PutText(size_t at, std::string_view s) {
        for (size_t i = 0; i < s.size(); ++i) data_.at(at + i) = static_cast<uint8_t>(s[i]);
        return *this;
    }
    size_t Size() const { return data_.size(); }
    const ByteVec& Vec() const { return data_; }
    // Lets a finished chain be passed or returned where a ByteVec is expected; the bytes are
    // copied.
    operator ByteVec() const { return data_; }

private:
    ByteVec data_;
};

// MPEG audio headers used by the fixtures.
inline constexpr uint32_t kMpeg1L3_128k_44k_Stereo = 0xFFFB9000;  // 417-byte frames
// Differs from the stereo header only in the channel mode bits. The frame length does not depend
// on them, so it is 417 here too.
inline constexpr uint32_t kMpeg1L3_128k_44k_Mono = 0xFFFB90C0;
inline constexpr uint32_t kMpeg1L2_192k_48k_Stereo = 0xFFFDA400;  // 576-byte frames
inline constexpr uint32_t kMpeg2L3_64k_22k_Stereo = 0xFFF38000;   // 208-byte frames
inline constexpr uint32_t kMpeg2L3_64k_22k_Mono = 0xFFF380C0;
// 144 * 64000 / 44100 gives 208, the same as 72 * 64000 / 22050 for the MPEG-2 header above, so
// the two cannot be told apart by frame spacing.
inline constexpr uint32_t kMpeg1L3_64k_44k_Stereo = 0xFFFB5000;   // 208-byte frames

// One frame: the header, then zeros (which hold no false sync).
inline ByteVec MpegFrame(uint32_t header) {
    // The spacing comes from the library's own header class. The header must describe a frame of
    // at least 4 bytes, or the unsigned subtraction below wraps.
    const uint32_t length = MpegAudioHeader(header).FrameLength();
    Bytes b;
    b.BE32(header).Fill(length - 4);
    return b;
}

inline ByteVec MpegFrames(uint32_t header, size_t count) {
    Bytes b;
    b.Repeat(MpegFrame(header), count);
    return b;
}

// ID3v2 frame: identifier, size (syncsafe for v2.4), flags, body.
inline ByteVec Id3Frame(std::string_view id, const ByteVec& body, uint8_t major = 3) {
    Bytes b;
    b.Text(id);
    // The size leaves out the frame's 10-byte header. A 200-byte body is 00 00 00 C8 in v2.3 but
    // 00 00 01 48 in v2.4; below 128 bytes both forms are the same. The v2.2 layout, with its
    // shorter identifiers and sizes, is not produced.
    if (major == 4) b.Syncsafe(static_cast<uint32_t>(body.size())); else b.BE32(static_cast<uint32_t>(body.size()));
    b.BE16(0).Append(body);
    return b;
}

// Text frame body in encoding 0 (single-byte).
inline ByteVec Latin1Body(std::string_view text) {
    Bytes b;
    b.U8(0).Text(text);
    return b;
}

// The size in the header counts frames and padding but not the 10 header bytes: 50 bytes of frames
// with 100 of padding are stored as 00 00 01 16.
inline ByteVec Id3Tag(uint8_t major, const ByteVec& frames, size_t padding = 0) {
    Bytes b;
    b.Text("ID3").U8(major).U8(0).U8(0).Syncsafe(static_cast<uint32_t>(frames.size() + padding)).Append(frames);
    b.Fill(padding);
    return b;
}

inline ByteVec Id3v1Tag(std::string_view title, std::string_view artist, std::string_view album,
                        std::string_view year, std::string_view comment, uint8_t genre) {
    // Cuts long text and pads short text with zeros, so the tag is 3 + 30 + 30 + 30 + 4 + 30 + 1 =
    // 128 bytes for any input. The min keeps the padding from wrapping below zero when the text is
    // longer than the field.
    auto field = [](Bytes& b, std::string_view s, size_t width) {
        b.Text(s.substr(0, width)).Fill(width - std::min(width, s.size()));
    };
    Bytes b;
    b.Text("TAG");
    field(b, title, 30);
    field(b, artist, 30);
    field(b, album, 30);
    field(b, year, 4);
    field(b, comment, 30);
    b.U8(genre);
    return b;
}

// ADTS frame of `length` bytes (header included, zero payload).
struct AdtsLayout {
    uint32_t sampleRateIndex = 4;  // 44100
    uint32_t channels = 2;
    uint32_t length = 100;
    uint32_t blocks = 1;
    uint32_t profile = 1;  // LC
    uint32_t layer = 0;
};

// The defaults give the header FF F1 50 80 0C 9F FC.
inline ByteVec AdtsFrame(const AdtsLayout& s) {
    // At least 7 bytes, so the header writes stay in bounds; the resize at the end cuts a shorter
    // frame back, which yields a truncated header.
    ByteVec f(std::max<uint32_t>(s.length, 7), 0);
    f[0] = 0xFF;
    f[1] = static_cast<uint8_t>(0xF1 | (s.layer << 1));  // MPEG-4, protection absent
    f[2] = static_cast<uint8_t>((s.profile << 6) | (s.sampleRateIndex << 2) | (s.channels >> 2));
    // The channel count is split over two bytes, as is the 13-bit length over three. For 100 the
    // length parts are 0, 12 and 4.
    f[3] = static_cast<uint8_t>(((s.channels & 3) << 6) | ((s.length >> 11) & 3));
    f[4] = static_cast<uint8_t>(s.length >> 3);
    f[5] = static_cast<uint8_t>(((s.length & 7) << 5) | 0x1F);
    // The block count is stored minus one, so 1 to 4 fit. The ones here and in the byte before
    // fill the buffer fullness field.
    f[6] = static_cast<uint8_t>(0xFC | ((s.blocks - 1) & 3));
    f.resize(s.length);
    return f;
}

// A parser loaded over bytes held in memory. The source stays alive with it.
struct Loaded {
    std::unique_ptr<MemorySource> memory;
    std::unique_ptr<SourceHandle> handle;
    MediaParser* parser = nullptr;
    uint32_t result = 0;

    Loaded() = default;
    // The sources live on the heap, so the addresses held by the handle and parser survive the
    // move. Clearing the old pointer keeps the parser from being deleted twice.
    Loaded(Loaded&& o) noexcept : memory(std::move(o.memory)), handle(std::move(o.handle)), parser(o.parser), result(o.result) {
        o.parser = nullptr;
    }
    // The body runs before the members are destroyed, so the parser goes while its handle and
    // memory still exist.
    ~Loaded() { delete parser; }
    // Success is a clear top bit, so 1 counts as success as well as 0.
    bool Ok() const { return static_cast<int32_t>(result) >= 0; }
};

template <class Parser>
Loaded LoadBytes(const ByteVec& bytes, const char16_t* path = u"/test/input") {
    Loaded l;
    l.memory = std::make_unique<MemorySource>(bytes);
    l.handle = std::make_unique<SourceHandle>(l.memory.get());
    l.parser = MakeParser<Parser>(l.handle.get(), path);
    l.result = l.parser->Load();
    return l;
}

// A parser loaded over a file, as the entry point does.
struct LoadedFile {
    // Held by value while the handle keeps its address, so this object must stay where it was
    // built.
    FileSource file;
    std::unique_ptr<SourceHandle> handle;
    MediaParser* parser = nullptr;
    uint32_t result = ZAN_E_FAIL;
    ~LoadedFile() { delete parser; }
    bool Ok() const { return static_cast<int32_t>(result) >= 0; }
};

inline std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::string MediaPath(const std::string& name) { return std::string(ZAN_TEST_MEDIA_DIR) + "/" + name; }

template <class Parser>
std::unique_ptr<LoadedFile> LoadPath(const std::string& path) {
    auto l = std::make_unique<LoadedFile>();
    const std::u16string wide = Widen(path);
    // A file that does not open leaves the parser null and the result at its failing start value,
    // so check Ok() before using the parser.
    if (l->file.Open(wide) == 0) return l;
    l->handle = std::make_unique<SourceHandle>(&l->file);
    l->parser = MakeParser<Parser>(l->handle.get(), wide.c_str());
    l->result = l->parser->Load();
    return l;
}

inline uint32_t U32(MediaParser& p, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    // The marker tells an absent item from a stored 0. The item's type and size are not checked,
    // so ask only for keys that hold at least four bytes.
    if (p.GetItem(key, &type, &data, &size) != 0 || data == nullptr) return 0xDEADBEEF;
    return *static_cast<const uint32_t*>(data);
}

inline bool HasKey(MediaParser& p, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    return p.GetItem(key, &type, &data, &size) == 0;
}

inline std::u16string Str(MediaParser& p, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    if (p.GetItem(key, &type, &data, &size) != 0 || data == nullptr) return u"<unset>";
    // The size is taken as a count of UTF-16 units, not bytes.
    return std::u16string(static_cast<const char16_t*>(data), size);
}

inline ZanStreamInfo Info(MediaParser& p) {
    // Zeroed first, so fields the parser leaves alone read as 0; the call's status is not looked
    // at.
    ZanStreamInfo info{};
    p.GetStreamInfo(0, &info);
    return info;
}

inline ZanStreamFormat Format(MediaParser& p) {
    ZanStreamFormat format{};
    p.GetStreamFormat(0, &format);
    return format;
}

inline std::u16string CodecName(const ZanStreamInfo& info) {
    return std::u16string(reinterpret_cast<const char16_t*>(info.codecName));
}

inline uint32_t Duration(MediaParser& p) {
    uint32_t ms = 0;
    p.GetDuration(&ms);
    return ms;
}

// A folder of its own under the system temp folder, removed at the end.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // The counter separates folders made within one clock tick.
        path_ = std::filesystem::temp_directory_path() /
                ("zan_audio_" + std::to_string(stamp) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const ByteVec& bytes) const {
        const auto p = path_ / name;
        // The stream closes on return, so the file is complete once the caller has its path.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    std::string Copy(const std::string& from, const std::string& name) const {
        const auto p = path_ / name;
        std::filesystem::copy_file(from, p, std::filesystem::copy_options::overwrite_existing);
        return p.string();
    }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty vector.
inline ByteVec ReadWholeFile(const std::string& path, size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    ByteVec v;
    char c;
    while (v.size() < limit && in.get(c)) v.push_back(static_cast<uint8_t>(c));
    return v;
}

}  // namespace zan::audiotest

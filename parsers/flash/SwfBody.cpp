#include "parsers/flash/SwfBody.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "io/Readers.h"

namespace zan::swf {

namespace {

constexpr uint64_t kSwfHeaderSize = 8;
// Decoded bytes are made in steps that start small and double up to the
// largest: a walk that stops after the first few tags decodes only those.
constexpr size_t kFirstWindowBytes = 4 * 1024;
constexpr size_t kWindowBytes = 64 * 1024;
constexpr size_t kInputBytes = 16 * 1024;
constexpr uint64_t kZlibStart = 8;
constexpr uint64_t kLzmaPropsStart = 12;
constexpr uint64_t kLzmaDataStart = 17;
constexpr size_t kLzmaPropsSize = 5;
constexpr uint64_t kLzmaMinDictionary = 4096;

void StoreLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Pulls compressed bytes from the file and decodes them. Decode() gives
// the bytes it produced, 0 at the end of the stream or on an error.
class CompressedBody::Decoder {
public:
    explicit Decoder(SourceHandle& file, uint64_t inputStart) : file_(file), inputPos_(inputStart) {}
    virtual ~Decoder() = default;
    virtual size_t Decode(uint8_t* out, size_t capacity) = 0;

protected:
    // Refills the input buffer from the file; false at its end.
    bool Refill() {
        input_.resize(kInputBytes);
        if (file_.Seek(static_cast<int64_t>(inputPos_), SeekBegin) == 0) return false;
        uint32_t got = 0;
        if (file_.Read(input_.data(), static_cast<uint32_t>(input_.size()), &got) == 0 || got == 0) return false;
        input_.resize(got);
        inputPos_ += got;
        return true;
    }

    SourceHandle& file_;
    uint64_t inputPos_;
    std::vector<uint8_t> input_;
};

namespace {

class ZlibDecoder final : public CompressedBody::Decoder {
public:
    explicit ZlibDecoder(SourceHandle& file) : Decoder(file, kZlibStart) {
        std::memset(&z_, 0, sizeof z_);
        ok_ = inflateInit(&z_) == Z_OK;
    }
    ~ZlibDecoder() override {
        if (ok_) inflateEnd(&z_);
    }

    size_t Decode(uint8_t* out, size_t capacity) override {
        if (!ok_ || ended_) return 0;
        z_.next_out = out;
        z_.avail_out = static_cast<uInt>(capacity);
        while (z_.avail_out > 0) {
            if (z_.avail_in == 0) {
                if (!Refill()) break;
                z_.next_in = input_.data();
                z_.avail_in = static_cast<uInt>(input_.size());
            }
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            if (rc != Z_OK) {
                ended_ = true;  // a damaged stream: keep what came out of it
                break;
            }
        }
        return capacity - z_.avail_out;
    }

private:
    z_stream z_;
    bool ok_ = false;
    bool ended_ = false;
};

class LzmaDecoder final : public CompressedBody::Decoder {
public:
    // maxOutput: the most bytes that will ever be asked for.
    LzmaDecoder(SourceHandle& file, uint64_t maxOutput) : Decoder(file, kLzmaDataStart) {
        // The "alone" decoder reads the properties and a 64-bit size before
        // the data; SWF stores the properties alone, so the size is given
        // as unknown and the data follows at once.
        uint8_t props[kLzmaPropsSize] = {};
        uint32_t got = 0;
        if (file.Seek(static_cast<int64_t>(kLzmaPropsStart), SeekBegin) == 0 ||
            file.Read(props, sizeof props, &got) == 0 || got != sizeof props) {
            return;
        }
        // Properties: the lc/lp/pb byte, then the 32-bit dictionary size,
        // which the decoder allocates at once. Matches reach back only into
        // bytes already decoded, so a dictionary larger than the output
        // that will be read is never used: it is cut to that.
        const uint32_t dictionary = LoadLE32(props + 1);
        const uint32_t needed = static_cast<uint32_t>(std::max<uint64_t>(maxOutput, kLzmaMinDictionary));
        if (dictionary > needed) StoreLE32(props + 1, needed);
        std::memcpy(header_, props, sizeof props);
        std::memset(header_ + kLzmaPropsSize, 0xFF, 8);
        ok_ = lzma_alone_decoder(&s_, CompressedBody::kLzmaMemoryLimit) == LZMA_OK;
        headerLeft_ = sizeof header_;
    }
    ~LzmaDecoder() override { lzma_end(&s_); }

    size_t Decode(uint8_t* out, size_t capacity) override {
        if (!ok_ || ended_) return 0;
        s_.next_out = out;
        s_.avail_out = capacity;
        while (s_.avail_out > 0) {
            if (s_.avail_in == 0) {
                if (headerLeft_ > 0) {
                    s_.next_in = header_;
                    s_.avail_in = headerLeft_;
                    headerLeft_ = 0;
                } else {
                    if (!Refill()) break;
                    s_.next_in = input_.data();
                    s_.avail_in = input_.size();
                }
            }
            const lzma_ret rc = lzma_code(&s_, LZMA_RUN);
            if (rc != LZMA_OK) {
                // The end of the stream, a damaged stream or a dictionary
                // larger than the memory limit: keep what came out.
                ended_ = true;
                break;
            }
        }
        return capacity - s_.avail_out;
    }

private:
    lzma_stream s_ = LZMA_STREAM_INIT;
    uint8_t header_[kLzmaPropsSize + 8] = {};
    size_t headerLeft_ = 0;
    bool ok_ = false;
    bool ended_ = false;
};

}  // namespace

CompressedBody::CompressedBody(SourceHandle& file, Compression method, uint32_t claimedLength)
    : file_(file), method_(method) {
    // A length that cannot even hold the header says nothing: the bound is
    // then the cap alone (the stream's own end comes first).
    const uint64_t claimed = claimedLength > kSwfHeaderSize ? claimedLength - kSwfHeaderSize : kMaxBodyBytes;
    size_ = std::min(claimed, kMaxBodyBytes);
    Restart();
}

CompressedBody::~CompressedBody() = default;

bool CompressedBody::Restart() {
    if (method_ == Compression::Zlib) {
        decoder_ = std::make_unique<ZlibDecoder>(file_);
    } else {
        decoder_ = std::make_unique<LzmaDecoder>(file_, size_);
    }
    window_.clear();
    windowStart_ = 0;
    return true;
}

// Moves the window on to the next decoded bytes; false when there are none.
bool CompressedBody::DecodeMore() {
    const uint64_t next = windowStart_ + window_.size();
    if (next >= size_) return false;
    const size_t step = window_.empty() ? kFirstWindowBytes : std::min(window_.size() * 2, kWindowBytes);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(step, kFirstWindowBytes), size_ - next));
    window_.resize(want);
    const size_t got = decoder_->Decode(window_.data(), want);
    window_.resize(got);
    windowStart_ = next;
    return got != 0;
}

uint32_t CompressedBody::Read(void* buffer, uint32_t count, uint32_t* got) {
    *got = 0;
    if (pos_ < windowStart_) Restart();
    while (pos_ >= windowStart_ + window_.size()) {
        if (!DecodeMore()) return 0;
    }
    const uint64_t offset = pos_ - windowStart_;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, window_.size() - offset));
    std::memcpy(buffer, window_.data() + offset, n);
    pos_ += n;
    *got = n;
    return 1;
}

uint32_t CompressedBody::Seek(int64_t offset, uint32_t origin) {
    int64_t base = 0;
    if (origin == SeekCurrent) base = static_cast<int64_t>(pos_);
    if (origin == SeekEnd) base = static_cast<int64_t>(size_);
    const int64_t target = base + offset;
    if (target < 0 || static_cast<uint64_t>(target) > size_) return 0;
    pos_ = static_cast<uint64_t>(target);
    return 1;
}

}  // namespace zan::swf

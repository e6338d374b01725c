// zanMediaInfo for C++17 and later: owning handles over the C interface,
// accessors that give std::optional values and strings.
//
//   zan::MediaInfo info = zan::open("clip.mp4");
//   if (info) {
//       std::cout << info.code() << " " << info.duration_ms() << " ms\n";
//       for (const zan::Stream& s : info.streams()) std::cout << s.codec_name_utf8() << "\n";
//       if (auto title = info.string_utf8(ZAN_KeyTitle)) std::cout << *title << "\n";
//   }
//
// Header-only; link the library as for the C interface.
#ifndef ZAN_MEDIA_INFO_HPP
#define ZAN_MEDIA_INFO_HPP

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zanMediaInfo.h"

namespace zan {

// One reference to an interface of an information object; released when
// the handle goes. Copies add a reference.
template <class Interface>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller holds.
    explicit Ref(Interface* adopted) noexcept : p_(adopted) {}
    // A handle of its own on an interface the caller keeps: adds a reference.
    static Ref share(Interface* p) noexcept {
        if (p != nullptr) p->AddRef();
        return Ref(p);
    }
    Ref(const Ref& other) noexcept : p_(other.p_) {
        if (p_ != nullptr) p_->AddRef();
    }
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset() noexcept {
        if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
    }
    Interface* get() const noexcept { return p_; }
    Interface* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Another interface of the same object (one more reference on the
    // shared count), empty when the object does not offer it.
    template <class Other>
    Ref<Other> as(const ZanGuid& iid) const {
        void* out = nullptr;
        if (p_ == nullptr || static_cast<int32_t>(p_->QueryInterface(&iid, &out)) < 0) return {};
        return Ref<Other>(static_cast<Other*>(out));
    }

private:
    Interface* p_ = nullptr;
};

// UTF-16 from the library as UTF-8.
inline std::string to_utf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One stream: the StreamInfo record and, when the object has one, its
// StreamFormat record.
struct Stream {
    ZanStreamInfo info{};
    std::optional<ZanStreamFormat> format;

    bool is_audio() const { return info.kind == ZAN_STREAM_AUDIO; }
    bool is_video() const { return info.kind == ZAN_STREAM_VIDEO; }
    std::u16string codec_name() const {
        size_t n = 0;
        while (n < sizeof info.codecName / sizeof info.codecName[0] && info.codecName[n] != 0) ++n;
        return std::u16string(reinterpret_cast<const char16_t*>(info.codecName), n);
    }
    std::string codec_name_utf8() const { return to_utf8(codec_name()); }
};

// An information object: empty when the file was not parsed (code() may
// still name the kind the extension or content gave).
class MediaInfo {
public:
    MediaInfo() = default;
    MediaInfo(int code, Ref<IMediaInfo> media) : code_(code), media_(std::move(media)) {
        if (media_) attributes_ = media_.template as<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    }

    explicit operator bool() const { return static_cast<bool>(media_); }
    int code() const { return code_; }
    IMediaInfo* media() const { return media_.get(); }
    IInfoAttributes* attributes() const { return attributes_.get(); }

    uint32_t duration_ms() const {
        uint32_t ms = 0;
        if (media_) media_->GetDuration(&ms);
        return ms;
    }

    std::vector<Stream> streams() const {
        std::vector<Stream> out;
        if (!media_) return out;
        uint32_t count = 0;
        media_->GetStreamCount(&count);
        const uint32_t formats = attributes_ ? attributes_->GetFormatCount() : 0;
        for (uint32_t i = 0; i < count; ++i) {
            Stream s;
            if (media_->GetStreamInfo(i, &s.info) != ZAN_OK) continue;
            ZanStreamFormat f{};
            if (i < formats && attributes_->GetStreamFormat(i, &f) == ZAN_OK) s.format = f;
            out.push_back(s);
        }
        return out;
    }

    // The name of a codec id, empty when it has none.
    std::u16string codec_name(uint32_t codecId) const {
        zan_char text[128] = {};
        if (attributes_) attributes_->GetCodecName(codecId, text, 128);
        return std::u16string(reinterpret_cast<const char16_t*>(text));
    }

    // The type of an attribute (ZAN_ATTR_...), empty when the key is unset.
    std::optional<uint32_t> type_of(uint32_t key) const {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (!media_ || media_->GetItem(key, &type, &data, &size) != ZAN_OK) return std::nullopt;
        return type;
    }
    // Numbers of types bool, u16, u32 and u64 as u64.
    std::optional<uint64_t> number(uint32_t key) const {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (!media_ || media_->GetItem(key, &type, &data, &size) != ZAN_OK || data == nullptr) return std::nullopt;
        switch (type) {
            case ZAN_ATTR_BOOL:
            case ZAN_ATTR_U32: return Load<uint32_t>(data);
            case ZAN_ATTR_U16: return Load<uint16_t>(data);
            case ZAN_ATTR_U64: return Load<uint64_t>(data);
            default: return std::nullopt;
        }
    }
    std::optional<double> real(uint32_t key) const {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (!media_ || media_->GetItem(key, &type, &data, &size) != ZAN_OK || type != ZAN_ATTR_DOUBLE) {
            return std::nullopt;
        }
        return Load<double>(data);
    }
    std::optional<std::u16string> string(uint32_t key) const {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (!media_ || media_->GetItem(key, &type, &data, &size) != ZAN_OK || type != ZAN_ATTR_STRING) {
            return std::nullopt;
        }
        return std::u16string(static_cast<const char16_t*>(data), size);
    }
    std::optional<std::string> string_utf8(uint32_t key) const {
        auto text = string(key);
        if (!text) return std::nullopt;
        return to_utf8(*text);
    }
    std::optional<std::vector<uint8_t>> bytes(uint32_t key) const {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (!media_ || media_->GetItem(key, &type, &data, &size) != ZAN_OK || type != ZAN_ATTR_BLOB) {
            return std::nullopt;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(p, p + size);
    }

private:
    template <class T>
    static T Load(const void* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    int code_ = 0;
    Ref<IMediaInfo> media_;
    Ref<IInfoAttributes> attributes_;
};

// A path as the NUL-terminated UTF-16 the exports take.
inline std::u16string path_text(const std::filesystem::path& path) { return path.u16string(); }

// Parses the file; the object is released when the last copy of the
// result goes.
inline MediaInfo open(const std::filesystem::path& path) {
    const std::u16string text = path_text(path);
    IMediaInfo* media = nullptr;
    const int code = zan_GetMediaInfo(reinterpret_cast<const zan_char*>(text.c_str()), &media);
    return MediaInfo(code, Ref<IMediaInfo>(media));
}

// The kind of the file by extension and content, without parsing it.
inline int check(const std::filesystem::path& path) {
    const std::u16string text = path_text(path);
    return zan_CheckMediaType(reinterpret_cast<const zan_char*>(text.c_str()));
}

}  // namespace zan

#endif  // ZAN_MEDIA_INFO_HPP

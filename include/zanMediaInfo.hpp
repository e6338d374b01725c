// zanMediaInfo for C++17 and later: owning handles over the C interface,
// accessors that give std::optional values and strings.
//
//   zan::MediaInfo info = zan::open("clip.mp4");
//   if (info) {
//       std::cout << info.code() << " " << info.duration_ms() << " ms\n";
//       for (const zan::Stream& s : info.streams()) std::cout << s.codec_name_utf8() << "\n";
//       if (auto title = info.string_utf8(ZAN_KeyTitle)) std::cout << *title << "\n";
//   } else {
//       std::cout << info.failure_reason() << ": " << info.message() << "\n";  // "not_found: no such file"
//   }
//
// Header-only; link the library as for the C interface. Nothing here throws
// on a path or from a destructor: a name that is not valid UTF-8 (POSIX) is
// passed on byte for byte (see path_text), and releasing a reference
// cannot fail.
#ifndef ZAN_MEDIA_INFO_HPP
#define ZAN_MEDIA_INFO_HPP

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
    ~Ref() noexcept { reset(); }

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

// Why a file could not be described (the reasons of the JSON description's
// "error"): Failure::None, NotFound, AccessDenied, SharingViolation,
// NotAFile, OpenFailed, NotRecognised, Unreadable, ComponentMissing.
enum class Failure : uint32_t {
#define ZAN_CPP_FAILURE(name, value, reason, text) name = value,
    ZAN_FAILURE_REASONS(ZAN_CPP_FAILURE)
#undef ZAN_CPP_FAILURE
};

// The JSON name of a reason ("not_found").
inline const char* failure_name(Failure failure) {
    switch (static_cast<uint32_t>(failure)) {
#define ZAN_CPP_FAILURE_NAME(name, value, reason, text) \
    case value: return reason;
        ZAN_FAILURE_REASONS(ZAN_CPP_FAILURE_NAME)
#undef ZAN_CPP_FAILURE_NAME
    }
    return "unreadable";
}

// Its English description ("no such file").
inline const char* failure_text(Failure failure) {
    switch (static_cast<uint32_t>(failure)) {
#define ZAN_CPP_FAILURE_TEXT(name, value, reason, text) \
    case value: return text;
        ZAN_FAILURE_REASONS(ZAN_CPP_FAILURE_TEXT)
#undef ZAN_CPP_FAILURE_TEXT
    }
    return "unreadable";
}

namespace detail {

// Reads the JSON string that starts at text[at] (its opening quote) as
// UTF-8; empty when there is none.
inline std::string json_string(std::string_view text, size_t at) {
    std::string out;
    if (at >= text.size() || text[at] != '"') return out;
    std::u16string pending;  // \u escapes, turned to UTF-8 together (pairs)
    auto flush = [&] {
        out += to_utf8(pending);
        pending.clear();
    };
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') break;
        if (c != '\\' || i + 1 >= text.size()) {
            flush();
            out += c;
            continue;
        }
        const char e = text[++i];
        if (e == 'u' && i + 4 < text.size()) {
            uint32_t unit = 0;
            for (size_t k = 1; k <= 4; ++k) {
                const char h = text[i + k];
                unit = unit * 16 + static_cast<uint32_t>(h >= 'a' ? h - 'a' + 10 : h >= 'A' ? h - 'A' + 10 : h - '0');
            }
            pending.push_back(static_cast<char16_t>(unit));
            i += 4;
            continue;
        }
        flush();
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            default: out += e; break;
        }
    }
    flush();
    return out;
}

// The string value of key inside the "error" object of a description.
inline std::string json_error_field(std::string_view json, std::string_view key) {
    const size_t error = json.find("\"error\":");
    if (error == std::string_view::npos) return {};
    const std::string quoted = "\"" + std::string(key) + "\":";
    const size_t at = json.find(quoted, error);
    if (at == std::string_view::npos) return {};
    size_t value = at + quoted.size();
    while (value < json.size() && json[value] == ' ') ++value;
    return json_string(json, value);
}

}  // namespace detail

// An information object, or why there is none. code() may name the kind
// even without an object (the extension or content gave it).
class MediaInfo {
public:
    MediaInfo() = default;
    MediaInfo(int code, Ref<IMediaInfo> media) : code_(code), media_(std::move(media)) {
        if (media_) attributes_ = media_.template as<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    }
    // No object: why, and the description's message ("recognised as MPEG
    // program or transport stream (513) by its name, but the component
    // AuxParse1 it needs is missing").
    MediaInfo(int code, Failure failure, std::string message)
        : code_(code), failure_(failure), message_(std::move(message)) {}

    explicit operator bool() const { return static_cast<bool>(media_); }
    int code() const { return code_; }
    IMediaInfo* media() const { return media_.get(); }
    IInfoAttributes* attributes() const { return attributes_.get(); }

    // Failure::None when there is an object.
    Failure failure() const { return media_ ? Failure::None : failure_; }
    const char* failure_reason() const { return failure_name(failure()); }
    // UTF-8; empty when there is an object.
    const std::string& message() const { return message_; }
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
    Failure failure_ = Failure::NotRecognised;
    std::string message_;
    Ref<IMediaInfo> media_;
    Ref<IInfoAttributes> attributes_;
};

namespace detail {

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
inline size_t utf8_sequence_at(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
    const auto cont = [&](size_t k) { return i + k < text.size() && (at(k) & 0xC0) == 0x80; };
    const uint8_t b0 = at(0);
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 < 0xE0) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 < 0xF0) {
        if (!cont(1) || !cont(2)) return 0;
        const uint32_t c = ((b0 & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
        return c >= 0x800 && !(c >= 0xD800 && c <= 0xDFFF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 < 0xF5) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        const uint32_t c = ((b0 & 0x07u) << 18) | ((at(1) & 0x3Fu) << 12) | ((at(2) & 0x3Fu) << 6) | (at(3) & 0x3Fu);
        return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// UTF-8 to UTF-16; a byte that is not part of well-formed UTF-8 becomes
// U+DC00 + byte, which the library turns back into the byte on POSIX.
inline std::u16string bytes_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence_at(text, i);
        if (n == 0) {
            out.push_back(static_cast<char16_t>(0xDC00 + static_cast<uint8_t>(text[i++])));
            continue;
        }
        uint32_t c = static_cast<uint8_t>(text[i]);
        if (n > 1) c &= 0xFFu >> (n + 1);
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += n;
    }
    return out;
}

}  // namespace detail

// A path as the UTF-16 the exports take. On Windows the path's own UTF-16;
// on POSIX the name's bytes read as UTF-8, each byte that is not part of
// well-formed UTF-8 carried as U+DC00 + byte, which the library turns back
// into that byte when it opens the file (any name opens, whatever its
// encoding). Never throws on a name.
inline std::u16string path_text(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
#else
    return detail::bytes_to_utf16(path.native());
#endif
}
// A path given as UTF-8 (any bytes on POSIX).
inline std::u16string path_text(std::string_view utf8) { return detail::bytes_to_utf16(utf8); }

namespace detail {

// Why the file at text (UTF-16) has no object: the library describes it
// again and names the reason in its JSON description.
inline MediaInfo failed(int code, const std::u16string& text) {
    const auto* name = reinterpret_cast<const zan_char*>(text.c_str());
    std::string json(4096, '\0');
    uint32_t length = 0;
    zan_DescribeJson(name, json.data(), static_cast<uint32_t>(json.size()), &length);
    if (length >= json.size()) {
        json.assign(static_cast<size_t>(length) + 1, '\0');
        zan_DescribeJson(name, json.data(), static_cast<uint32_t>(json.size()), &length);
    }
    json.resize(length < json.size() ? length : 0);
    const std::string reason = json_error_field(json, "reason");
    // A file that read this time (being written meanwhile) still has no
    // object here: it counts as unreadable.
    Failure failure = code != 0 ? Failure::Unreadable : Failure::NotRecognised;
#define ZAN_CPP_FAILURE_MATCH(name, value, text, message) \
    if (reason == text && value != 0) failure = Failure::name;
    ZAN_FAILURE_REASONS(ZAN_CPP_FAILURE_MATCH)
#undef ZAN_CPP_FAILURE_MATCH
    std::string message = json_error_field(json, "message");
    if (message.empty() || reason != failure_name(failure)) message = failure_text(failure);
    return MediaInfo(code, failure, std::move(message));
}

inline MediaInfo open_text(const std::u16string& text) {
    IMediaInfo* media = nullptr;
    const int code = zan_GetMediaInfo(reinterpret_cast<const zan_char*>(text.c_str()), &media);
    if (media != nullptr) return MediaInfo(code, Ref<IMediaInfo>(media));
    return failed(code, text);
}

}  // namespace detail

// Parses the file; the object is released when the last copy of the
// result goes. Without an object, failure() and message() say why.
inline MediaInfo open(const std::filesystem::path& path) { return detail::open_text(path_text(path)); }
// The path as UTF-8 (on POSIX any bytes, passed on as they are).
inline MediaInfo open(const char* utf8) { return detail::open_text(path_text(std::string_view(utf8))); }
inline MediaInfo open(const std::string& utf8) { return detail::open_text(path_text(std::string_view(utf8))); }

// The kind of the file by extension and content, without parsing it.
inline int check(const std::filesystem::path& path) {
    const std::u16string text = path_text(path);
    return zan_CheckMediaType(reinterpret_cast<const zan_char*>(text.c_str()));
}
inline int check(const char* utf8) {
    const std::u16string text = path_text(std::string_view(utf8));
    return zan_CheckMediaType(reinterpret_cast<const zan_char*>(text.c_str()));
}
inline int check(const std::string& utf8) { return check(utf8.c_str()); }

}  // namespace zan

#endif  // ZAN_MEDIA_INFO_HPP

// Reading back what an information object holds, the same way in every
// test: a parser loaded in a unit test (common/Harness.h), or an object
// handed out by the exports (Describe below).
//
// Attributes come back as std::optional: empty when the key is missing,
// and a test failure (with the empty value) when the key holds another
// type than the reader's. Streams are read by index; an index that is not
// there fails the test and gives a zeroed record.
//
//     const auto info = zantest::Describe(file);      // zan_GetMediaInfo
//     EXPECT_EQ(info.code, 1);
//     EXPECT_EQ(info.U32(ZAN_KeyMediaType), 1u);
//     EXPECT_EQ(info.Text(ZAN_KeyTitle), "Title");     // UTF-8
//     EXPECT_FALSE(info.Has(ZAN_KeyArtist));
//     EXPECT_EQ(info.Stream(0).format.audio.channels, 2);
//     EXPECT_EQ(info.CodecName(0), "PCM");
//
// Uses only the public header, so the ABI tests can use it too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zanMediaInfo.h"

namespace zantest {

inline constexpr uint32_t kAttrBool = ZAN_ATTR_BOOL;
inline constexpr uint32_t kAttrU16 = ZAN_ATTR_U16;
inline constexpr uint32_t kAttrU32 = ZAN_ATTR_U32;
inline constexpr uint32_t kAttrDouble = ZAN_ATTR_DOUBLE;
inline constexpr uint32_t kAttrU64 = ZAN_ATTR_U64;
inline constexpr uint32_t kAttrString = ZAN_ATTR_STRING;
inline constexpr uint32_t kAttrBlob = ZAN_ATTR_BLOB;

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string Utf8(std::u16string_view text) {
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

// A NUL-terminated UTF-16 text of the interface (zan_char or uint16_t).
template <class Unit>
std::u16string FromZan(const Unit* s, size_t limit = SIZE_MAX) {
    std::u16string out;
    for (size_t i = 0; s != nullptr && i < limit && s[i] != 0; ++i) out.push_back(static_cast<char16_t>(s[i]));
    return out;
}

// The codec name of a stream record (at most 65 units), in UTF-8.
inline std::string CodecName(const ZanStreamInfo& info) {
    return Utf8(FromZan(info.codecName, sizeof info.codecName / sizeof info.codecName[0]));
}

// One attribute as GetItem gave it.
struct RawAttr {
    uint32_t type = 0;
    const void* data = nullptr;
    uint32_t size = 0;
};

// The readers over anything with GetItem(key, &type, &data, &size): a
// parser, an IMediaInfo or an IInfoAttributes.
template <class Store>
std::optional<RawAttr> FindAttr(Store& store, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    if (store.GetItem(key, &type, &data, &size) != ZAN_OK) return std::nullopt;
    return RawAttr{type, data, size};
}

template <class Store>
bool HasAttr(Store& store, uint32_t key) {
    return FindAttr(store, key).has_value();
}

// A fixed-size value of one of the given types.
template <class T, class Store>
std::optional<T> AttrNumber(Store& store, uint32_t key, std::initializer_list<uint32_t> types) {
    const auto a = FindAttr(store, key);
    if (!a) return std::nullopt;
    bool typed = false;
    for (uint32_t t : types) typed = typed || a->type == t;
    if (!typed || a->data == nullptr) {
        ADD_FAILURE() << "key " << key << " holds type " << a->type << " (size " << a->size << ")";
        return std::nullopt;
    }
    T v{};
    std::memcpy(&v, a->data, sizeof v);
    return v;
}

// A U32 or a Bool key (both hold 32 bits).
template <class Store>
std::optional<uint32_t> AttrU32(Store& s, uint32_t key) { return AttrNumber<uint32_t>(s, key, {kAttrU32, kAttrBool}); }
template <class Store>
std::optional<uint16_t> AttrU16(Store& s, uint32_t key) { return AttrNumber<uint16_t>(s, key, {kAttrU16}); }
template <class Store>
std::optional<uint64_t> AttrU64(Store& s, uint32_t key) { return AttrNumber<uint64_t>(s, key, {kAttrU64}); }
template <class Store>
std::optional<double> AttrDouble(Store& s, uint32_t key) { return AttrNumber<double>(s, key, {kAttrDouble}); }
// Booleans are stored as 32-bit values; a U32 key is a failure here.
template <class Store>
std::optional<uint32_t> AttrBool(Store& s, uint32_t key) { return AttrNumber<uint32_t>(s, key, {kAttrBool}); }

// UTF-16 text exactly as stored; the size counts code units.
template <class Store>
std::optional<std::u16string> AttrString(Store& s, uint32_t key) {
    const auto a = FindAttr(s, key);
    if (!a) return std::nullopt;
    if (a->type != kAttrString || a->data == nullptr) {
        ADD_FAILURE() << "key " << key << " holds type " << a->type << ", not text";
        return std::nullopt;
    }
    return std::u16string(static_cast<const char16_t*>(a->data), a->size);
}

template <class Store>
std::optional<std::vector<uint8_t>> AttrBlob(Store& s, uint32_t key) {
    const auto a = FindAttr(s, key);
    if (!a) return std::nullopt;
    if (a->type != kAttrBlob) {
        ADD_FAILURE() << "key " << key << " holds type " << a->type << ", not bytes";
        return std::nullopt;
    }
    const auto* b = static_cast<const uint8_t*>(a->data);
    return b == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(b, b + a->size);
}

// What one information object holds, through its IMediaInfo and
// IInfoAttributes interfaces (a parser is both). Every reader of the tests.
class InfoReader {
public:
    bool Has(uint32_t key) const { return media_ != nullptr && HasAttr(*media_, key); }
    // The type a key holds (ZAN_ATTR_...), empty when it is missing.
    std::optional<uint32_t> Type(uint32_t key) const {
        const auto a = media_ != nullptr ? FindAttr(*media_, key) : std::nullopt;
        return a ? std::optional<uint32_t>(a->type) : std::nullopt;
    }
    std::optional<RawAttr> Raw(uint32_t key) const { return media_ != nullptr ? FindAttr(*media_, key) : std::nullopt; }
    std::optional<uint32_t> U32(uint32_t key) const { return Read([&](auto& m) { return AttrU32(m, key); }); }
    std::optional<uint16_t> U16(uint32_t key) const { return Read([&](auto& m) { return AttrU16(m, key); }); }
    std::optional<uint64_t> U64(uint32_t key) const { return Read([&](auto& m) { return AttrU64(m, key); }); }
    std::optional<double> Double(uint32_t key) const { return Read([&](auto& m) { return AttrDouble(m, key); }); }
    std::optional<uint32_t> Bool(uint32_t key) const { return Read([&](auto& m) { return AttrBool(m, key); }); }
    // Text in UTF-8, for comparing with literals.
    std::optional<std::string> Text(uint32_t key) const {
        const auto t = Text16(key);
        return t ? std::optional<std::string>(Utf8(*t)) : std::nullopt;
    }
    // Text as stored, every code unit (an embedded NUL, an odd surrogate).
    std::optional<std::u16string> Text16(uint32_t key) const { return Read([&](auto& m) { return AttrString(m, key); }); }
    std::optional<std::vector<uint8_t>> Blob(uint32_t key) const { return Read([&](auto& m) { return AttrBlob(m, key); }); }

    // GetDuration, in milliseconds.
    uint32_t Duration() const {
        uint32_t ms = 0;
        if (media_ != nullptr) {
            EXPECT_EQ(media_->GetDuration(&ms), ZAN_OK);
        }
        return ms;
    }
    // GetStreamCount; IInfoAttributes::GetFormatCount must agree with it.
    uint32_t StreamCount() const {
        uint32_t n = 0;
        if (media_ != nullptr) {
            EXPECT_EQ(media_->GetStreamCount(&n), ZAN_OK);
        }
        if (attrs_ != nullptr) {
            EXPECT_EQ(attrs_->GetFormatCount(), n) << "format records against stream records";
        }
        return n;
    }
    // GetStreamInfo(i); a failure and a zeroed record when there is none.
    ZanStreamInfo Stream(uint32_t i) const {
        ZanStreamInfo info{};
        if (media_ == nullptr || media_->GetStreamInfo(i, &info) != ZAN_OK) {
            ADD_FAILURE() << "no stream record " << i;
            info = ZanStreamInfo{};
        }
        return info;
    }
    // GetStreamFormat(i) of IInfoAttributes; the same on failure.
    ZanStreamFormat Format(uint32_t i) const {
        ZanStreamFormat format{};
        if (attrs_ == nullptr || attrs_->GetStreamFormat(i, &format) != ZAN_OK) {
            ADD_FAILURE() << "no stream format " << i;
            format = ZanStreamFormat{};
        }
        return format;
    }
    std::string CodecName(uint32_t i) const { return zantest::CodecName(Stream(i)); }
    // The index of the n-th stream of a kind (ZAN_STREAM_AUDIO, _VIDEO).
    std::optional<uint32_t> StreamOfKind(uint32_t kind, uint32_t n = 0) const {
        const uint32_t count = StreamCount();
        for (uint32_t i = 0; i < count; ++i) {
            ZanStreamInfo info{};
            if (media_->GetStreamInfo(i, &info) == ZAN_OK && info.kind == kind && n-- == 0) return i;
        }
        return std::nullopt;
    }

    IMediaInfo* media() const { return media_; }
    IInfoAttributes* attributes() const { return attrs_; }

protected:
    void Point(IMediaInfo* media, IInfoAttributes* attrs) {
        media_ = media;
        attrs_ = attrs;
    }

private:
    template <class F>
    auto Read(F&& read) const -> decltype(read(*static_cast<IMediaInfo*>(nullptr))) {
        if (media_ == nullptr) return std::nullopt;
        return read(*media_);
    }

    IMediaInfo* media_ = nullptr;
    IInfoAttributes* attrs_ = nullptr;
};

// A file described through the exports, as a host does: the code of
// zan_GetMediaInfo and, when it handed back an object, that object's
// readers. Holds one reference to each interface and releases them.
class Described : public InfoReader {
public:
    int code = 0;

    Described() = default;
    Described(Described&& o) noexcept : InfoReader(o), code(o.code) { o.Point(nullptr, nullptr); }
    Described& operator=(Described&&) = delete;
    Described(const Described&) = delete;
    ~Described() {
        if (attributes() != nullptr) attributes()->Release();
        if (media() != nullptr) media()->Release();
    }

    // An object was handed back.
    bool ok() const { return media() != nullptr; }

    static Described Of(const zan_char* path) {
        Described d;
        IMediaInfo* media = nullptr;
        d.code = zan_GetMediaInfo(path, &media);
        void* attrs = nullptr;
        if (media != nullptr && media->QueryInterface(&ZAN_IID_IInfoAttributes, &attrs) != ZAN_OK) attrs = nullptr;
        d.Point(media, static_cast<IInfoAttributes*>(attrs));
        return d;
    }
};

inline Described Describe(const std::filesystem::path& file) {
    std::u16string text = file.u16string();
    std::basic_string<zan_char> path(text.begin(), text.end());
    return Described::Of(path.c_str());
}

}  // namespace zantest

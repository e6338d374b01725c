// Writes JSON text into a caller's buffer without allocating: every byte
// goes to the buffer while it fits and is counted either way, so the same
// writing run over a null buffer measures the text exactly.
//
//     JsonWriter w(buffer, size);
//     w.BeginObject();
//     w.Key("code");
//     w.Unsigned(1);
//     w.EndObject();
//     if (w.Length() <= size) ...   // all of it is in buffer
//
// Strings are written as UTF-8 with the escapes JSON needs; UTF-16 text
// that is not well formed (a lone surrogate) and UTF-8 text that is not
// become U+FFFD, so the output is always valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zan {

class JsonWriter {
public:
    // buffer may be null when capacity is 0 (measuring only).
    JsonWriter(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The name of the next member of an object (ASCII names only).
    void Key(std::string_view name);

    void String(std::u16string_view text);
    void Utf8String(std::string_view text);
    void Unsigned(uint64_t value);
    void Signed(int64_t value);
    void Bool(bool value) { Raw(value ? "true" : "false"); }
    void Null() { Raw("null"); }
    // JSON has no NaN or infinity: those are written as null.
    void Double(double value);
    // Bytes as standard base64 with padding.
    void Base64(const uint8_t* bytes, size_t size);
    // A value already in JSON form (a number written by the caller).
    void Raw(std::string_view text);

    // Bytes of the text so far, whether or not they fitted.
    size_t Length() const { return length_; }
    bool Fits() const { return length_ <= capacity_; }

private:
    void Put(char c) {
        if (length_ < capacity_) buffer_[length_] = c;
        ++length_;
    }
    void Put(std::string_view text) {
        if (length_ < capacity_) {
            const size_t room = capacity_ - length_;
            std::memcpy(buffer_ + length_, text.data(), text.size() < room ? text.size() : room);
        }
        length_ += text.size();
    }
    void PutCodePoint(uint32_t c);
    // Plain ASCII needs no escape: it goes out as it is.
    static bool IsPlain(uint32_t c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }
    void Separate();
    void Open(char c);
    void Close(char c);

    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool needComma_ = false;
    bool afterKey_ = false;
};

}  // namespace zan

#include "platform/ID3TagComponent.h"

#include "plugins/PuxID3Parser/ID3TagReader.h"

namespace zan::platform {
namespace {

// No tag holds a picture this large; a component that claims one is not
// believed (the component itself reads at most 16 MiB of tag).
constexpr uint32_t kMaxPictureBytes = 64u << 20;
// Text indices asked for at most, whatever a later component claims.
constexpr uint32_t kMaxTextCount = 64;

bool Succeeded(uint32_t result) { return static_cast<int32_t>(result) >= 0; }

// A component of the second version of the contract answers for the
// second interface on the same object and says how many texts it has; one
// of the original contract refuses, and has the original eight.
uint32_t TextCountOf(ID3TagReader* reader) {
    void* second = nullptr;
    if (!Succeeded(reader->QueryInterface(&ZAN_IID_ID3TagReader2, &second)) || second == nullptr) {
        return ZAN_ID3_TEXT_COUNT_V1;
    }
    auto* v2 = static_cast<ID3TagReader2*>(second);
    const uint32_t count = v2->GetTextCount();
    v2->Release();
    if (count < ZAN_ID3_TEXT_COUNT_V1) return ZAN_ID3_TEXT_COUNT_V1;
    return count < kMaxTextCount ? count : kMaxTextCount;
}

}  // namespace

ID3TagComponent::~ID3TagComponent() {
    if (input_ != nullptr) input_->Release();
    input_ = nullptr;
    if (reader_ != nullptr) reader_->Release();
    reader_ = nullptr;
    textCount_ = 0;
}

bool ID3TagComponent::Load() {
    if (reader_ != nullptr) return true;
    // Full path beside the library only (the cache never loads by bare
    // name): a bare name would let the system search (current folder,
    // PATH) pick up a planted file.
    auto create = ComponentFunction<CreatePuxID3v2ParserFn>(u"PuxID3Parser.dll", "CreatePuxID3v2Parser");
    if (create == nullptr) return false;
    void* object = nullptr;
    create(&ZAN_IID_ID3TagReader, &object);  // its result is not used; the pointer tells
    reader_ = static_cast<ID3TagReader*>(object);
    if (reader_ == nullptr) return false;
    textCount_ = TextCountOf(reader_);
    void* input = nullptr;
    if (Succeeded(reader_->QueryInterface(&ZAN_IID_ID3TagReaderInput, &input))) {
        input_ = static_cast<ID3TagReaderInput*>(input);
    }
    return true;
}

bool ID3TagComponent::Open(const ZanReader* reader, std::u16string_view filePath) {
    if (reader_ == nullptr) return false;
    if (reader != nullptr && input_ != nullptr) return Succeeded(input_->OpenReader(reader));
    if (!filePath.empty()) return OpenFile(filePath);
    if (reader != nullptr) NoteMissingComponent(u"PuxID3Parser.dll");
    return false;
}

bool ID3TagComponent::OpenFile(std::u16string_view path) {
    if (reader_ == nullptr || path.empty()) return false;
    std::basic_string<zan_char> terminated(path.begin(), path.end());
    return Succeeded(reader_->OpenFile(terminated.c_str()));
}

bool ID3TagComponent::GetText(uint32_t index, std::u16string* text, uint32_t maxUnits) {
    if (reader_ == nullptr || text == nullptr || maxUnits == 0 || index >= textCount_) return false;
    std::vector<zan_char> buffer(maxUnits, 0);
    if (!Succeeded(reader_->GetText(index, buffer.data(), maxUnits))) return false;
    // The text ends at its NUL, or at the buffer's end if the component
    // left none.
    size_t n = 0;
    while (n < buffer.size() && buffer[n] != 0) ++n;
    text->assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

std::vector<uint8_t> ID3TagComponent::GetPicture(uint32_t* value) {
    std::vector<uint8_t> picture;
    if (reader_ == nullptr) return picture;
    const uint32_t size = reader_->GetPicture(nullptr, 0, nullptr);
    if (!Succeeded(size) || size == 0 || size > kMaxPictureBytes) return picture;
    picture.resize(size);
    uint32_t out = 0;
    uint32_t written = reader_->GetPicture(picture.data(), size, &out);
    // A failure the second time gives nothing; a length beyond the buffer
    // is cut to it.
    if (!Succeeded(written)) return {};
    if (written > size) written = size;
    picture.resize(written);
    if (value != nullptr) *value = out;
    return picture;
}

}  // namespace zan::platform

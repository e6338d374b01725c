// Binding of the ID3v2 tag component (PuxID3Parser): takes it from the
// component cache (loaded once per process from the library's own folder),
// creates its ID3TagReader and releases the reader again.
// A missing component, export or object is not an error: every call then
// simply reports that it has nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ComponentCache.h"
#include "platform/Platform.h"

struct ID3TagReader;
struct ID3TagReaderInput;
struct ZanReader;

namespace zan::platform {

class ID3TagComponent {
public:
    ID3TagComponent() = default;
    // Releases the reader; the component stays loaded for the next parse.
    ~ID3TagComponent();
    ID3TagComponent(const ID3TagComponent&) = delete;
    ID3TagComponent& operator=(const ID3TagComponent&) = delete;

    // Loads the component and creates the reader unless that happened
    // already; true when a reader is at hand. The component is looked up
    // only beside the library, never through the system's search path.
    bool Load();
    bool IsLoaded() const { return reader_ != nullptr; }

    // The number of text indices the reader answers: 8 for a component of
    // the original contract, more for later versions (see ID3TagReader.h);
    // 0 without a reader.
    uint32_t TextCount() const { return textCount_; }

    // Reads the tags of the file; false when there is no reader or the
    // component cannot read the file.
    bool OpenFile(std::u16string_view path);
    // Reads the tags of the source behind reader (when not null), or, with
    // a component that predates readers, of the file at filePath (when not
    // empty); false when neither can be read. A component that cannot read
    // the reader and has no path to read is noted as missing.
    bool Open(const ZanReader* reader, std::u16string_view filePath);
    // Text index 0..TextCount() - 1 (title, album, artist, genre, comment,
    // copyright, rating, year, then the music library's tags) of the last
    // opened file, at most maxUnits - 1 units. False for an index beyond
    // TextCount().
    bool GetText(uint32_t index, std::u16string* text, uint32_t maxUnits = 1024);
    // The attached picture of the last opened file (empty when none);
    // value receives the component's out-value, the ID3 picture type.
    std::vector<uint8_t> GetPicture(uint32_t* value);

private:
    ID3TagReader* reader_ = nullptr;
    uint32_t textCount_ = 0;
    // The same object's reader interface, when the component has one.
    ID3TagReaderInput* input_ = nullptr;
    // The reader's code is in the component.
    ComponentUse use_;
};

}  // namespace zan::platform

// A reader in the host's terms (ZanReader) over one of the library's own
// sources, for the run-time components: they read the file through it
// instead of opening it by name, so that the library's file, a host's
// reader and the bytes already read all serve them alike.
//
// Reads go to the source at their offset and leave its current position
// where it was. The reader lives as long as this object; the name is the
// file's name as the host gave it (for its extension), empty for none.
#pragma once

#include <string>
#include <string_view>

#include "io/ByteSource.h"
#include "zanMediaInfo.h"

namespace zan {

class SourceReader {
public:
    SourceReader(ByteSource& source, std::u16string_view name);
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    const ZanReader* Get() const { return &reader_; }

private:
    static int32_t ZAN_STDCALL ReadAt(void* context, uint64_t offset, void* buffer, uint32_t count);

    ByteSource& source_;
    std::basic_string<zan_char> name_;
    ZanReader reader_{};
};

}  // namespace zan

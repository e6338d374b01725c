#include "io/SourceReader.h"

#include <algorithm>

namespace zan {

SourceReader::SourceReader(ByteSource& source, std::u16string_view name)
    : source_(source), name_(name.begin(), name.end()) {
    reader_.structSize = sizeof(ZanReader);
    reader_.context = this;
    reader_.size = source.GetSize();
    reader_.readAt = &SourceReader::ReadAt;
    reader_.name = name_.empty() ? nullptr : name_.c_str();
    reader_.modified = ZAN_READER_NO_TIME;
}

int32_t ZAN_STDCALL SourceReader::ReadAt(void* context, uint64_t offset, void* buffer, uint32_t count) {
    auto* self = static_cast<SourceReader*>(context);
    if (buffer == nullptr) return -1;
    // The reader's contract caps a count at 2^30; the result must fit.
    count = std::min<uint32_t>(count, 1u << 30);
    uint32_t got = 0;
    // Nothing read (the end, or a source that failed) reads as the end:
    // the library itself tells a failed source apart when the call ends.
    if (count == 0 || self->source_.ReadAt(offset, buffer, count, &got) == 0) return 0;
    return static_cast<int32_t>(std::min(got, count));
}

}  // namespace zan

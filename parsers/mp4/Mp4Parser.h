// The ISO base media file family: MP4, M4A, M4V, F4V, 3GP, 3G2 and
// QuickTime MOV. Load walks the box tree from the start of the file (file
// type, movie with its tracks, user data, a compressed movie header) and
// reports media type 517 (video), 4 (audio only), 515 (QuickTime: a codec
// or header form outside the supported set) or, with the "Mp43D" switch,
// 2053 for stereoscopic material.
//
// SetItem of keys 206 and 207 writes a corrected time into the file's
// movie header for files whose camera text names a maker known to need it.
#pragma once

#include <string>

#include "core/MediaParser.h"
#include "parsers/mp4/Mp4Context.h"

namespace zan {

class Mp4Parser final : public MediaParser {
public:
    Mp4Parser(SourceHandle* source, const char16_t* path);

    uint32_t ZAN_STDCALL SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) override;

    // The code Load decided (the value of attribute 1 after a successful Load).
    MediaTypeCode MediaType() const { return facts_.mediaType; }
    const Mp4Facts& Facts() const { return facts_; }

protected:
    uint32_t LoadFile() override;

private:
    std::u16string path_;
    Mp4Facts facts_;
};

}  // namespace zan

/*
 * Takes ownership of a parser that was just built and reduces it to one type code, destroying it
 * on every return.
 */
#include "core/Detector.h"

#include <memory>

namespace zan {

MediaTypeCode LoadedType(MediaParser* built, LoadWhen when) {
    const std::unique_ptr<MediaParser> parser(built);
    if (parser == nullptr) return 0;
    if (when == LoadWhen::StereoSwitchOn && parser->StereoEnabled() != 1) return 0;
    if (static_cast<int32_t>(parser->Load()) < 0) return 0;
    return parser->ReportedType();
}

}  // namespace zan

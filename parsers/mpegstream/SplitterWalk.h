// The walk over the stream splitter's objects: factory, source, splitter,
// first program, its H.264 video elements, and the first element that
// answers the stereo interface without being an MVC dependent view. Every
// object taken on the way is released on every path.
#pragma once

#include <string>

#include "parsers/mpegstream/MpegStreamParser.h"
#include "plugins/StreamSplitter/SplitterApi.h"

namespace zan {

enum class SplitterWalkResult {
    Failed,     // no factory, source, splitter, program or element list
    NoElement,  // the list holds no element with stereo signalling to report
    Answered,   // *answer is filled
};

// Asks the splitter about the file at path. The arrangement is asked for
// only with wantArrangement (the stereo switch on).
SplitterWalkResult WalkSplitter(CreateSplitterFactoryFn create, const std::u16string& path, bool wantArrangement,
                                SplitterAnswer* answer);
// The same, the splitter reading through reader (the parser's source); a
// splitter that predates readers opens the file at filePath instead (when
// not empty), and without a path it is noted as missing.
SplitterWalkResult WalkSplitter(CreateSplitterFactoryFn create, const ZanReader* reader, const std::u16string& filePath,
                                bool wantArrangement, SplitterAnswer* answer);

}  // namespace zan

// Content detectors: each looks at the file behind the handle and returns
// the media type code it recognises, or 0. Which detector confirms which
// extension, and the order in which they are probed, is the family
// table's (api/FamilyTable.cpp). A detector reads through io/ByteView.h,
// a few small reads, never the whole file; one that builds a parser
// destroys it before returning.
#pragma once

#include "core/MediaParser.h"
#include "core/MediaTypes.h"
#include "core/ParserFactory.h"
#include "io/SourceHandle.h"

namespace zan {

using Detector = MediaTypeCode (*)(SourceHandle& src, const char16_t* path);

// When a built parser's answer counts: always, or only when its family's
// stereo switch is on (the parser then tells the stereoscopic code from
// the plain one, which a cheaper test decides otherwise).
enum class LoadWhen { Always, StereoSwitchOn };

// Loads the parser and destroys it; the code it reports (attribute key 1),
// or 0 when it is null, fails to load, or `when` says its answer does not
// count.
MediaTypeCode LoadedType(MediaParser* parser, LoadWhen when);

// Detection by loading the family's parser from offset 0: for families
// whose codes only the whole header tells apart.
template <class Parser, LoadWhen when = LoadWhen::Always>
MediaTypeCode DetectByLoading(SourceHandle& src, const char16_t* path) {
    src.Seek(0, SeekBegin);
    return LoadedType(MakeParser<Parser>(&src, path), when);
}

}  // namespace zan

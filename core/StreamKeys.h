// The summary keys of a file's first video and first audio stream: the
// attributes a host reads without walking the stream records (picture size,
// frame rate, codec names, bit rates, the audio format block).
#pragma once

#include "core/AttributeStore.h"
#include "core/StreamRecords.h"

namespace zan {

// Has-video, width, height (at most 65535 each), frame rate, video bit rate
// and codec name from the stream's information record.
void SetVideoStreamKeys(AttributeStore& attributes, const StreamRecord& video);

// Has-audio, audio bit rate (the format record's, which counts the coded
// rate), codec name, and the audio format attribute (the record's first
// 20 bytes).
void SetAudioStreamKeys(AttributeStore& attributes, const StreamRecord& audio);

}  // namespace zan

// Loading MP4 fixtures (bytes in memory or files on disk) and reading the
// parser's attributes back, plus temporary folders for INI files and
// files the tests write.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "unit/mp4/Mp4BoxBuilder.h"
#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/MemorySource.h"
#include "parsers/mp4/Mp4Parser.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan::test {

// The parser loaded with the shared harness (tests/common/Harness.h); the
// path is what the parser is told (it keeps it for the time write-back).
using LoadedMp4 = zantest::Loaded<Mp4Parser>;
inline LoadedMp4 LoadMp4(const Bytes& bytes, const char16_t* path = u"") {
    return zantest::Load<Mp4Parser>(bytes, path);
}
inline LoadedMp4 LoadMp4File(const std::filesystem::path& file) { return zantest::LoadFile<Mp4Parser>(file); }

// A movie with one video and one audio track in QuickTime form (no ftyp).
inline Bytes AvcAacMovie(const Bytes& extraMoov = {}) {
    return Box("moov", Cat(Mvhd(1000, 10000), VideoTrack(Avc1Entry(1920, 1080), 1920, 1080),
                           AudioTrack(Mp4aEntry()), extraMoov));
}

}  // namespace zan::test

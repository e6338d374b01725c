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
#include "common/Readers.h"
#include "common/TestSupport.h"
#include "api/OpenedFile.h"
#include "io/MemorySource.h"
#include "parsers/mp4/Mp4Parser.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan::test {

struct LoadedMp4 {
    std::unique_ptr<Mp4Parser> parser;
    uint32_t result = 0;

    bool ok() const { return static_cast<int32_t>(result) >= 0; }
    Mp4Parser& operator*() const { return *parser; }
    Mp4Parser* operator->() const { return parser.get(); }
};

inline LoadedMp4 LoadMp4(const Bytes& bytes, const char16_t* path = u"") {
    MemorySource memory(bytes);
    SourceHandle handle(&memory);
    LoadedMp4 out;
    out.parser = std::make_unique<Mp4Parser>(&handle, path);
    out.result = out.parser->Load();
    out.parser->DetachSource();
    return out;
}

inline LoadedMp4 LoadMp4File(const std::filesystem::path& file) {
    const std::u16string path = Utf8ToUtf16(file.string());
    LoadedMp4 out;
    auto opened = OpenedFile::Open(path.c_str());
    if (!opened) {
        ADD_FAILURE() << "cannot open " << file;
        return out;
    }
    out.parser = std::make_unique<Mp4Parser>(&opened->handle, path.c_str());
    out.result = out.parser->Load();
    out.parser->DetachSource();
    return out;
}

inline std::optional<uint32_t> U32(MediaParser& p, uint32_t key) { return zantest::AttrU32(p, key); }
inline std::optional<uint32_t> U16(MediaParser& p, uint32_t key) { return zantest::AttrU16(p, key); }
inline std::optional<double> Double(MediaParser& p, uint32_t key) { return zantest::AttrDouble(p, key); }
inline std::optional<std::string> String(MediaParser& p, uint32_t key) {
    const auto text = zantest::AttrString(p, key);
    if (!text) return std::nullopt;
    return Utf16ToUtf8(*text);
}
inline std::optional<Bytes> Blob(MediaParser& p, uint32_t key) { return zantest::AttrBlob(p, key); }
inline ZanStreamFormat Format(MediaParser& p, uint32_t index) {
    ZanStreamFormat f{};
    EXPECT_EQ(p.GetStreamFormat(index, &f), 0u);
    return f;
}
inline ZanStreamInfo Info(MediaParser& p, uint32_t index) {
    ZanStreamInfo i{};
    EXPECT_EQ(p.GetStreamInfo(index, &i), 0u);
    return i;
}
inline std::string CodecName(const ZanStreamInfo& info) {
    return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(info.codecName)));
}

// A fresh folder under the test temp folder, removed at the end.
using TempFolder = zantest::TempDir;

inline Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the library look for its INI files in a temporary folder for the
// lifetime of the object.
class IniFolder {
public:
    IniFolder() { platform::OverrideModuleFolder(Utf8ToUtf16(folder_.path().string())); }
    ~IniFolder() { platform::OverrideModuleFolder(u""); }
    void Main(const std::string& text) const { folder_.WriteText("ZanMediaInfo.ini", text); }
    void Stereo(const std::string& text) const { folder_.WriteText("ZanMediaInfo3D.ini", text); }

private:
    TempFolder folder_;
};

// A movie with one video and one audio track in QuickTime form (no ftyp).
inline Bytes AvcAacMovie(const Bytes& extraMoov = {}) {
    return Box("moov", Cat(Mvhd(1000, 10000), VideoTrack(Avc1Entry(1920, 1080), 1920, 1080),
                           AudioTrack(Mp4aEntry()), extraMoov));
}

}  // namespace zan::test

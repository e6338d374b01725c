// Loading one family's parser in a unit test, over bytes built with
// zantest::Bytes or over a file, and reading back what it found with the
// readers of common/Readers.h (the same ones the ABI tests use through the
// exports).
//
//     const auto wav = zantest::Load<WavParser>(WavHeader(36).Zeros(64));
//     ASSERT_TRUE(wav.ok());                            // Load succeeded
//     EXPECT_EQ(wav.U32(KeyMediaType), MediaWav);       // std::optional
//     EXPECT_EQ(wav.Duration(), 1000u);
//     EXPECT_EQ(wav.Format(0).format.audio.channels, 2);
//     EXPECT_EQ(wav->ReportedType(), MediaWav);         // the parser itself
//
//     const auto mp4 = zantest::LoadFile<Mp4Parser>(zantest::MediaFile("mp4/opus.mp4"));
//     const auto cut = zantest::LoadWritten<Mp3Parser>(bytes, "cut.mp3");  // a file
//     EXPECT_EQ(cut.SystemReads(), 1u);
//
//     zan::ByteSource& counting = ...;                  // a source the test keeps
//     const auto avi = zantest::LoadFrom<AviParser>(counting);
//     const zantest::Loaded<> any = zantest::Load<AsfParser, MediaParser>(bytes);  // held as the base
//
// As the entry points do, the source is detached once Load returns, so a
// getter that still reads the file shows up as a failure, and a file is
// closed then; the parser gets the path (when its constructor takes one)
// and keeps it for its life.
//
// LibraryFolder points the library's own folder (where it looks for its INI
// files and components) at a temporary folder for one test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/Paths.h"
#include "common/Readers.h"
#include "core/MediaParser.h"
#include "io/ByteSource.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "platform/Platform.h"

namespace zantest {

// A parser of one family after Load, with the readers of InfoReader.
template <class Parser = zan::MediaParser>
class Loaded : public InfoReader {
public:
    // What Load returned: ZAN_OK, or a failure (ZAN_E_FAIL).
    uint32_t result = ZAN_E_FAIL;

    bool ok() const { return static_cast<int32_t>(result) >= 0; }
    Parser* operator->() const { return parser_.get(); }
    Parser& parser() const { return *parser_; }
    Parser* get() const { return parser_.get(); }

    Loaded() = default;
    Loaded(Loaded&&) noexcept = default;
    Loaded& operator=(Loaded&&) noexcept = default;

    // Builds the parser on the source and loads it. path is the file's
    // path as the entry points pass it (some families read the extension).
    // Made is the class built; Parser, what the test holds it as (a base
    // class, for tests that load several families the same way).
    template <class Made = Parser>
    void Run(zan::SourceHandle* handle, std::u16string_view path) {
        path_ = std::make_unique<std::u16string>(path);
        if constexpr (std::is_constructible_v<Made, zan::SourceHandle*, const char16_t*>) {
            parser_ = std::make_unique<Made>(handle, path_->c_str());
        } else {
            parser_ = std::make_unique<Made>(handle);
        }
        result = parser_->Load();
        parser_->DetachSource();
        Point(parser_.get(), parser_.get());
    }

    // A parser built elsewhere (by its family's factory, or on a path it
    // opens itself), loaded here.
    void Adopt(std::unique_ptr<Parser> parser) {
        parser_ = std::move(parser);
        result = parser_->Load();
        parser_->DetachSource();
        Point(parser_.get(), parser_.get());
    }

    // What reading the file cost (LoadFile, LoadWritten): system reads and
    // bytes; 0 over memory.
    uint64_t SystemReads() const { return file != nullptr ? file->SystemReads() : 0; }
    uint64_t SystemBytes() const { return file != nullptr ? file->SystemBytes() : 0; }

    // The counts of the file, kept when it is closed (file->SystemReads()
    // reads the same as SystemReads()).
    struct FileCost {
        uint64_t reads = 0, bytes = 0;
        uint64_t SystemReads() const { return reads; }
        uint64_t SystemBytes() const { return bytes; }
    };
    void SetFileCost(uint64_t reads, uint64_t bytes) {
        cost_ = std::make_unique<FileCost>(FileCost{reads, bytes});
        file = cost_.get();
    }
    const FileCost* file = nullptr;

    // What Loaded keeps alive for the parser's life, in the order they go.
    std::unique_ptr<TempDir> ownedDir;
    std::unique_ptr<zan::ByteSource> ownedSource;
    std::unique_ptr<zan::SourceHandle> ownedHandle;

private:
    std::unique_ptr<FileCost> cost_;
    std::unique_ptr<std::u16string> path_;
    std::unique_ptr<Parser> parser_;
};

template <class Parser, class As>
void OpenAndRun(Loaded<As>& out, const fs::path& file) {
    auto source = std::make_unique<zan::FileSource>();
    if (source->Open(file.u16string()) == 0) {
        ADD_FAILURE() << "cannot open " << file;
        return;
    }
    zan::SourceHandle handle(source.get());
    out.template Run<Parser>(&handle, file.u16string());
    // As the entry points do, the file is closed once the parser is loaded
    // (a test may then remove or change it).
    out.SetFileCost(source->SystemReads(), source->SystemBytes());
}

// Over a source the caller keeps (a counting or failing source).
template <class Parser, class As = Parser>
Loaded<As> LoadFrom(zan::ByteSource& source, std::u16string_view path = u"") {
    Loaded<As> out;
    out.ownedHandle = std::make_unique<zan::SourceHandle>(&source);
    out.template Run<Parser>(out.ownedHandle.get(), path);
    return out;
}

// Over bytes in memory. The path defaults to none; give one with the
// extension when the family looks at it.
template <class Parser, class As = Parser>
Loaded<As> Load(const std::vector<uint8_t>& bytes, std::u16string_view path = u"") {
    Loaded<As> out;
    out.ownedSource = std::make_unique<zan::MemorySource>(bytes);
    out.ownedHandle = std::make_unique<zan::SourceHandle>(out.ownedSource.get());
    out.template Run<Parser>(out.ownedHandle.get(), path);
    return out;
}

// Over a file, opened as the entry points open it. A file that cannot be
// opened fails the test and gives a Loaded without a parser (ok() false).
template <class Parser, class As = Parser>
Loaded<As> LoadFile(const fs::path& file) {
    Loaded<As> out;
    OpenAndRun<Parser>(out, file);
    return out;
}

// Over bytes written to a file of the given name in a temporary folder of
// its own (for read counts, or families that look at the path).
template <class Parser, class As = Parser>
Loaded<As> LoadWritten(const std::vector<uint8_t>& bytes, std::string_view name = "input") {
    Loaded<As> out;
    out.ownedDir = std::make_unique<TempDir>();
    OpenAndRun<Parser>(out, out.ownedDir->Write(name, bytes));
    return out;
}

// The library's folder for one test: INI files written into a temporary
// folder, and the components copied there when a test needs them.
class LibraryFolder {
public:
    LibraryFolder() { zan::platform::OverrideModuleFolder(dir_.path().u16string()); }
    // With one INI file of section [ZanMediaInfo] holding the given lines:
    //     LibraryFolder ini("ZanMediaInfo3D.ini", "Avi3D=1");
    LibraryFolder(std::string_view iniName, std::string_view switchLines) : LibraryFolder() {
        WriteSwitches(iniName, switchLines);
    }
    ~LibraryFolder() { zan::platform::OverrideModuleFolder(u""); }
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;

    // ZanMediaInfo.ini and ZanMediaInfo3D.ini, written as given.
    const LibraryFolder& MainIni(std::string_view text) const { return Write("ZanMediaInfo.ini", text); }
    const LibraryFolder& StereoIni(std::string_view text) const { return Write("ZanMediaInfo3D.ini", text); }
    // Section [ZanMediaInfo] with one line per switch ("Avi3D=1").
    static std::string Switches(std::string_view lines) {
        return "[ZanMediaInfo]\r\n" + std::string(lines) + "\r\n";
    }
    const LibraryFolder& WriteSwitches(std::string_view iniName, std::string_view lines) const {
        return Write(iniName, Switches(lines));
    }
    const LibraryFolder& Write(std::string_view name, std::string_view text) const {
        dir_.WriteText(name, text);
        return *this;
    }
    // A folder of components (AddOn_Ingest, Mx_Engine ...) copied from
    // `from` (the output folder, or a test component's folder).
    const LibraryFolder& CopyFolder(const fs::path& from, std::string_view name) const {
        fs::copy(from / fs::path(name), dir_ / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return *this;
    }
    fs::path Put(std::string_view name, const std::vector<uint8_t>& bytes) const { return dir_.Write(name, bytes); }
    const fs::path& path() const { return dir_.path(); }
    fs::path operator/(std::string_view name) const { return dir_ / name; }

private:
    TempDir dir_;
};

}  // namespace zantest

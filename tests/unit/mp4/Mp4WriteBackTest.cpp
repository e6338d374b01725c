// Time write-back through SetItem(206 / 207): only for files with a KODAK
// camera text, only into the movie header Load found, and never anything
// but the 4 bytes of the time.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>

#include "unit/mp4/Mp4TestSupport.h"
#include "core/AttributeKeys.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Headers.h"

namespace zan {
namespace {

using namespace zan::test;

// Builds small MP4 files in memory, writes them to a temporary folder, loads them, sets a time
// through SetItem and compares the bytes on disk with those from before. CameraFile supplies the
// layout, and CreationOffset finds where a time must land without asking the parser. The success
// tests check the attribute and the stored value. The refusal tests alter the file after Load, or
// start from a header form that is refused, and mostly end in ExpectRefused. Order matters there:
// write, load, alter, then set.
constexpr uint32_t kCreation = 3660000000u;      // seconds since 1904
constexpr uint32_t kModification = 3660000100u;

Bytes KodakInfo() {
    const std::string text = "KODAK Zi8 Pocket Video Camera";
    // The item holds a 16-bit text length (29 here), a 16-bit 0 and the characters. The escape
    // \xA9 stops before the i, which is no hex digit.
    return Box("udta", Box("\xA9inf", Cat(Be16(static_cast<uint32_t>(text.size())), Be16(0), Text(text))));
}

Bytes CameraFile(bool kodak, const Bytes& mvhd = Mvhd(1000, 5000, kCreation, kModification)) {
    // The movie header is the first box in moov and the camera text the last, so leaving the text
    // out does not move the time fields.
    return Cat(Ftyp("isom"), Box("mdat", Zeros(64)),
               Box("moov", Cat(mvhd, VideoTrack(Avc1Entry(640, 480), 640, 480), kodak ? KodakInfo() : Bytes{})));
}

// Offset of the movie header's creation time in CameraFile's layout.
size_t CreationOffset(const Bytes& file) {
    for (size_t i = 0; i + 4 <= file.size(); ++i) {
        // The match is at the box type; 4 bytes of type and 4 of version and flags precede the
        // creation time. In a version 0 header the modification time follows 4 bytes later.
        if (file[i] == 'm' && file[i + 1] == 'v' && file[i + 2] == 'h' && file[i + 3] == 'd') return i + 4 + 4;
    }
    // 0 stands for "no movie header": a real match gives at least 8.
    return 0;
}

std::vector<size_t> DifferingBytes(const Bytes& a, const Bytes& b) {
    std::vector<size_t> at;
    // Only the common length is compared, so bytes added or cut at the end do not show here; a
    // caller has to compare the sizes itself.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) at.push_back(i);
    }
    return at;
}

uint32_t SetTime(MediaParser& p, uint32_t key, uint32_t value) {
    return p.SetItem(key, ZAN_ATTR_U32, &value, sizeof(value));
}

class Mp4WriteBack : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so files of one test are not seen by
    // the next.
    zantest::TempDir folder_;
};

TEST_F(Mp4WriteBack, WithoutCameraTextOnlyTheAttributeChanges) {
    const auto file = folder_.Write("plain.mp4", CameraFile(false));
    const Bytes before = zantest::ReadFile(file);
    auto p = LoadMp4File(file);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(SetTime(p.parser(), KeyCreationTime, 12345), ZAN_OK);
    EXPECT_EQ(p.U32(KeyCreationTime), 12345u);
    // SetItem reported success and the attribute reads 12345, yet without the camera text the file
    // must stay byte for byte the same.
    EXPECT_EQ(zantest::ReadFile(file), before);
}

TEST_F(Mp4WriteBack, ChangesExactlyTheFourBytesOfTheTime) {
    const auto file = folder_.Write("kodak.mp4", CameraFile(true));
    const Bytes before = zantest::ReadFile(file);
    const size_t creationAt = CreationOffset(before);
    auto p = LoadMp4File(file);
    ASSERT_TRUE(p.ok());
    // Without the camera text SetItem would still return ZAN_OK but leave the file alone, so this
    // has to hold before the byte checks mean anything.
    ASSERT_TRUE(p->Facts().cameraText);
    EXPECT_EQ(p->Facts().movieHeader.creationTimePos, creationAt);
    // Kept as the parser reports it, since the reported value depends on the zone of the machine
    // and is not simply kCreation less the epoch difference.
    const uint32_t oldCreation = *p.U32(KeyCreationTime);

    const uint32_t v = 1600000000u;
    // Through the IMediaInfo table, which forwards to the same SetItem.
    IMediaInfo* media = p->AsMediaInfo();
    EXPECT_EQ(media->SetItem(KeyModificationTime, ZAN_ATTR_U32, &v, 4), ZAN_OK);
    const Bytes after = zantest::ReadFile(file);
    const auto changed = DifferingBytes(before, after);
    ASSERT_EQ(after.size(), before.size());
    // At most 4, not exactly 4: a byte of the new time that equals the old one at that place is
    // not counted as changed.
    ASSERT_LE(changed.size(), 4u);
    for (size_t at : changed) {
        EXPECT_GE(at, creationAt + 4);
        EXPECT_LT(at, creationAt + 8);
    }
    const uint32_t stored = LoadBE32(after.data() + creationAt + 4);
    // The expected value comes from the conversion function itself; ZoneSixtyMinutesWest checks
    // the same conversion against plain numbers.
    EXPECT_EQ(stored, ReportedToFileTime(v, platform::MinutesWestOfUtc()));
    EXPECT_EQ(p.U32(KeyModificationTime), v);
    EXPECT_EQ(p.U32(KeyCreationTime), oldCreation);

    // Loading again gives the value back.
    auto again = LoadMp4File(file);
    EXPECT_EQ(again.U32(KeyModificationTime), v);
    EXPECT_EQ(again.U32(KeyCreationTime), oldCreation);

    // The creation time goes to the 4 bytes before.
    EXPECT_EQ(SetTime(again.parser(), KeyCreationTime, v + 1), ZAN_OK);
    const Bytes third = zantest::ReadFile(file);
    EXPECT_EQ(LoadBE32(third.data() + creationAt), ReportedToFileTime(v + 1, platform::MinutesWestOfUtc()));
    // Compared with the state after the first write, so this also shows that the modification time
    // stored then survives. Exactly 4 works here: the old low byte is 0x00, while the new time is
    // odd in any zone of whole minutes, and the upper bytes differ too.
    EXPECT_EQ(DifferingBytes(after, third).size(), 4u);
}

// A camera file whose header leaves its times unset (0) reports neither
// key, and setting one still writes it into the file.
TEST_F(Mp4WriteBack, UnsetTimesAreNotReportedAndCanStillBeWritten) {
    const auto file = folder_.Write("unset.mp4", CameraFile(true, Mvhd(1000, 5000, 0, 0)));
    const size_t creationAt = CreationOffset(zantest::ReadFile(file));
    auto p = LoadMp4File(file);
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(p.U32(KeyCreationTime).has_value());
    EXPECT_FALSE(p.U32(KeyModificationTime).has_value());
    const uint32_t v = 1600000000u;
    EXPECT_EQ(SetTime(p.parser(), KeyCreationTime, v), ZAN_OK);
    // The key had no value after Load; a successful write-back makes it appear.
    EXPECT_EQ(p.U32(KeyCreationTime), v);
    EXPECT_EQ(LoadBE32(zantest::ReadFile(file).data() + creationAt),
              ReportedToFileTime(v, platform::MinutesWestOfUtc()));
    auto again = LoadMp4File(file);
    EXPECT_EQ(again.U32(KeyCreationTime), v);
    // The other time is still 0 in the file, so a new Load leaves it out again.
    EXPECT_FALSE(again.U32(KeyModificationTime).has_value());
}

#ifndef _WIN32
// The zone comes from TZ on POSIX systems.
TEST_F(Mp4WriteBack, ZoneSixtyMinutesWest) {
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv, and guarded because a
    // std::string cannot be built from null.
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "ZZZ+1", 1);
    ::tzset();
    // POSIX counts TZ offsets as positive to the west, so +1 means one hour behind UTC, or 60
    // minutes west.
    ASSERT_EQ(platform::MinutesWestOfUtc(), 60);
    const auto file = folder_.Write("zone.mp4", CameraFile(true));
    const size_t creationAt = CreationOffset(zantest::ReadFile(file));
    auto p = LoadMp4File(file);
    // 3660000000 - 2082844800 + 3600 = 1577158800: reading adds the minutes west, writing takes
    // them off.
    EXPECT_EQ(p.U32(KeyCreationTime), kCreation - kMp4EpochTo1970 + 3600);
    // A reported 0 is a real time, the start of 1970, and not the unset mark: the file gets
    // 2082844800 - 3600 = 2082841200.
    EXPECT_EQ(SetTime(p.parser(), KeyCreationTime, 0), ZAN_OK);
    EXPECT_EQ(LoadBE32(zantest::ReadFile(file).data() + creationAt), 2082844800u - 3600u);
    // An empty TZ is not the same as no TZ, so a variable that was absent is removed rather than
    // set to an empty text.
    if (oldTz) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}
#endif

// Each refusal returns 0x80004005, leaves the attribute and every byte of
// the file as they were.
void ExpectRefused(Mp4Parser& p, const std::filesystem::path& file) {
    // Read after the caller has altered the file, so the comparison is with the altered bytes and
    // not with those Load saw.
    const Bytes before = zantest::ReadFile(file);
    const auto old = zantest::AttrU32(p, KeyModificationTime);
    EXPECT_EQ(SetTime(p, KeyModificationTime, 1600000000u), ZAN_E_FAIL);
    EXPECT_EQ(zantest::ReadFile(file), before);
    EXPECT_EQ(zantest::AttrU32(p, KeyModificationTime), old);
}

// A read-only file (the read-only attribute on Windows) cannot be opened
// for writing: the write-back is refused and the value stays as it was.
TEST_F(Mp4WriteBack, RefusedForReadOnlyFile) {
    const auto file = folder_.Write("readonly.mp4", CameraFile(true));
    auto p = LoadMp4File(file);
    ASSERT_TRUE(p.ok());
    namespace fs = std::filesystem;
    // Without further options permissions replaces the whole set, which takes the owner's write
    // bit away. Load is already done, so only the write-back meets the read-only file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root on Linux, and Wine run by root, write read-only files all the same.
    if (std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).is_open()) {
        // GTEST_SKIP returns from the test at once, so the write bit has to come back before it.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        GTEST_SKIP() << "this system lets the test write a read-only file";
    }
    ExpectRefused(p.parser(), file);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Mp4WriteBack, RefusedWhenTheFileGrew) {
    const auto file = folder_.Write("grew.mp4", CameraFile(true));
    auto p = LoadMp4File(file);
    // The temporary stream closes at the end of the statement, so the extra byte is on disk before
    // the refusal is checked. The movie header itself has not moved.
    std::ofstream(file, std::ios::binary | std::ios::app) << "x";
    ExpectRefused(p.parser(), file);
}

TEST_F(Mp4WriteBack, RefusedWhenTheMovieHeaderIsNotWhereItWas) {
    const Bytes original = CameraFile(true);
    const size_t typeAt = CreationOffset(original) - 8;  // "mvhd"
    for (const size_t at : {typeAt, typeAt - 4, typeAt + 4}) {  // type, size, version
        // Written and loaded afresh in each round, because the round before left a changed header
        // behind.
        const auto file = folder_.Write("moved.mp4", original);
        auto p = LoadMp4File(file);
        ASSERT_TRUE(p.ok());
        Bytes changed = original;
        // The flipped bit turns the type's m into l, adds 0x01000000 to the big-endian size, or
        // turns version 0 into 1. The file keeps its length, so a check of the size alone would
        // not catch it.
        changed[at] ^= 0x01;
        folder_.Write("moved.mp4", changed);
        ExpectRefused(p.parser(), file);
    }
}

TEST_F(Mp4WriteBack, RefusedForVersion1Header) {
    const auto file = folder_.Write("v1.mp4", CameraFile(true, MvhdV1(1000, 5000, kCreation, kModification)));
    auto p = LoadMp4File(file);
    ASSERT_TRUE(p.ok());
    // Rules out the missing camera text as an explanation: the refusal has to come from the
    // header, whose version 1 times are 64 bits wide, not 32.
    ASSERT_TRUE(p->Facts().cameraText);
    ExpectRefused(p.parser(), file);
}

TEST_F(Mp4WriteBack, RefusedForCompressedHeader) {
    const Bytes moov = Box("moov", Cat(Mvhd(1000, 5000, kCreation, kModification),
                                       VideoTrack(Avc1Entry(640, 480), 640, 480), KodakInfo()));
    // compressBound gives the worst case for the buffer; compress then sets packedSize to the
    // length really used, and the resize cuts the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(moov.size()));
    Bytes packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, moov.data(), static_cast<uLong>(moov.size())), Z_OK);
    packed.resize(packedSize);
    // dcom names the method, and cmvd holds the unpacked size and the zlib data. The times exist
    // only inside the packed bytes, so there are no 4 bytes in the file to overwrite.
    const Bytes bytes = Cat(Ftyp("qt  "), Box("moov", Box("cmov", Cat(Box("dcom", Text("zlib")),
                                                                    Box("cmvd", Cat(Be32(static_cast<uint32_t>(
                                                                                        moov.size())),
                                                                                    packed))))));
    const auto file = folder_.Write("cmov.mov", bytes);
    auto p = LoadMp4File(file);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p->Facts().cameraText);
    ExpectRefused(p.parser(), file);
}

TEST_F(Mp4WriteBack, RefusedWhenTheFileIsGone) {
    const auto file = folder_.Write("gone.mp4", CameraFile(true));
    auto p = LoadMp4File(file);
    std::filesystem::remove(file);
    // ExpectRefused reads the file before and after, so with the file removed the checks are
    // written out here.
    const auto old = p.U32(KeyModificationTime);
    EXPECT_EQ(SetTime(p.parser(), KeyModificationTime, 5), ZAN_E_FAIL);
    EXPECT_EQ(p.U32(KeyModificationTime), old);
    // A refused write must not create a new file under the old name either.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Mp4WriteBack, OtherKeysAndNullDataAreNotWrittenBack) {
    const auto file = folder_.Write("other.mp4", CameraFile(true));
    const Bytes before = zantest::ReadFile(file);
    auto p = LoadMp4File(file);
    const uint32_t v = 7;
    // The duration also lives in the movie header, but setting it changes only the attribute.
    EXPECT_EQ(p->SetItem(KeyDuration, ZAN_ATTR_U32, &v, 4), ZAN_OK);
    EXPECT_EQ(p.U32(KeyDuration), 7u);
    EXPECT_EQ(p->SetItem(KeyCreationTime, ZAN_ATTR_U32, nullptr, 4), ZAN_E_FAIL);
    // One comparison at the end covers both calls: the key that is not a time and the time without
    // data.
    EXPECT_EQ(zantest::ReadFile(file), before);
}

}  // namespace
}  // namespace zan

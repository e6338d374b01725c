// The information object as a host sees it: reference counts across the
// three interfaces, interface queries, stream slots, attributes and codec
// names. The asan preset turns a use after the last Release into a
// failure, and LeakSanitizer a missing destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

// Writes small media files into a temporary folder, opens them through the exports and checks
// results together with the exact counts that AddRef and Release return. The WavObject fixture
// opens one WAV per test and keeps the first reference in media. TearDown gives that reference
// back and expects zero, so a test has to release whatever it took itself. The tests after the
// fixture's open their own files: a picture, then many objects alive at once, on one thread and on
// eight.
constexpr ZanGuid kOtherIid = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

// What GetItem returns for a key, for the failures the interface promises.
template <class Interface>
uint32_t GetItemResult(Interface* obj, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    return obj->GetItem(key, &type, &data, &size);
}

// One WAV object, with the one reference zan_GetMediaInfo hands back.
class WavObject : public ::testing::Test {
protected:
    // If an assertion fails here, gtest skips the test body but still runs TearDown, which is why
    // media starts as null.
    void SetUp() override {
        ASSERT_EQ(zan_GetMediaInfo(Utf16Path(dir.Write("cd.wav", CdWav())).z(), &media), 1);
        ASSERT_NE(media, nullptr);
    }
    // media is null when opening failed or when a test has already given up the fixture's
    // reference and cleared the pointer.
    void TearDown() override {
        if (media != nullptr) {
            EXPECT_EQ(media->Release(), 0u);
        }
    }
    // A successful query adds a reference that the caller must release. T has to be the interface
    // that iid names, because the cast from void* checks nothing. EXPECT does not stop the test,
    // so a refused query that leaves out alone returns null.
    template <class T>
    T* Query(const ZanGuid& iid) {
        void* out = nullptr;
        EXPECT_EQ(media->QueryInterface(&iid, &out), ZAN_OK);
        return static_cast<T*>(out);
    }

    TempDir dir;
    IMediaInfo* media = nullptr;
};

TEST_F(WavObject, HostHoldsExactlyOneReference) {
    EXPECT_EQ(media->AddRef(), 2u);
    EXPECT_EQ(media->Release(), 1u);
}

TEST_F(WavObject, CountsAcrossTheThreeInterfaces) {
    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);  // 2
    auto* root = Query<IInfoObject>(ZAN_IID_IInfoObject);            // 3
    ASSERT_NE(attrs, nullptr);
    ASSERT_NE(root, nullptr);
    // One count serves all three interfaces. It stands at 3 after the two queries, and three
    // AddRefs bring it to 6. The five releases pay back two references each for root and attrs and
    // one for media, leaving the fixture's own.
    EXPECT_EQ(attrs->AddRef(), 4u);
    EXPECT_EQ(root->AddRef(), 5u);
    EXPECT_EQ(media->AddRef(), 6u);
    EXPECT_EQ(root->Release(), 5u);
    EXPECT_EQ(attrs->Release(), 4u);
    EXPECT_EQ(media->Release(), 3u);
    EXPECT_EQ(root->Release(), 2u);
    EXPECT_EQ(attrs->Release(), 1u);
}

TEST_F(WavObject, QueryFromEveryInterface) {
    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    auto* root = Query<IInfoObject>(ZAN_IID_IInfoObject);
    void* out = nullptr;
    // out is reused without a Release in between. Each query still counts, and the loop at the end
    // pays for them all.
    ASSERT_EQ(attrs->QueryInterface(&ZAN_IID_IMediaInfo, &out), ZAN_OK);
    // Asking for an interface from another one must give the same pointer as before, not a new
    // wrapper.
    EXPECT_EQ(out, media);
    ASSERT_EQ(root->QueryInterface(&ZAN_IID_IInfoAttributes, &out), ZAN_OK);
    EXPECT_EQ(out, attrs);
    ASSERT_EQ(attrs->QueryInterface(&ZAN_IID_IInfoObject, &out), ZAN_OK);
    EXPECT_EQ(out, root);
    EXPECT_EQ(media->AddRef(), 7u) << "the host's reference, five queries and this AddRef";
    // Six releases through root return 6 down to 1, whichever interface the references came from.
    // The loop ends at 1 to leave the fixture's reference for TearDown.
    for (uint32_t left = 6; left >= 1; --left) EXPECT_EQ(root->Release(), left);
}

TEST_F(WavObject, RefusedQueriesDoNotCount) {
    // A marker value that is compared but never dereferenced. It shows whether a refused query
    // touches out.
    void* out = reinterpret_cast<void*>(0x77);
    EXPECT_EQ(media->QueryInterface(&kOtherIid, &out), ZAN_E_NOINTERFACE);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x77)) << "out is not written";
    EXPECT_EQ(media->QueryInterface(&ZAN_IID_IInfoAttributes, nullptr), ZAN_E_INVALIDARG);
    EXPECT_EQ(media->QueryInterface(&ZAN_IID_IInfoObject, nullptr), ZAN_E_INVALIDARG);
    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    EXPECT_EQ(attrs->QueryInterface(&kOtherIid, &out), ZAN_E_NOINTERFACE);
    // The count was 2 after the one good query. Had any of the four refused ones added a
    // reference, this would return more than 1.
    EXPECT_EQ(attrs->Release(), 1u) << "only the successful query counted";
}

// The last Release, through whichever interface, destroys the object.
TEST_F(WavObject, LastReleaseThroughAnotherInterface) {
    auto* root = Query<IInfoObject>(ZAN_IID_IInfoObject);
    EXPECT_EQ(media->Release(), 1u);
    // The object lives on through root, but this reference is spent. Without clearing media,
    // TearDown would call Release on a destroyed object.
    media = nullptr;
    EXPECT_EQ(root->Release(), 0u);
}

TEST_F(WavObject, StreamSlots) {
    uint32_t count = 0;
    ASSERT_EQ(media->GetStreamCount(&count), ZAN_OK);
    ASSERT_EQ(count, 1u);
    ZanStreamInfo info{};
    ASSERT_EQ(media->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(FromZan(info.codecName), u"PCM");
    EXPECT_EQ(info.format.audio.samplesPerSec, 44100u);
    EXPECT_EQ(info.format.audio.channels, 2u);

    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    EXPECT_EQ(attrs->GetFormatCount(), 1u);
    ZanStreamFormat format{};
    ASSERT_EQ(attrs->GetStreamFormat(0, &format), ZAN_OK);
    EXPECT_EQ(format.codecId, 0x100001u);
    // 44100 samples times 2 channels times 16 bits gives 1411200 bits per second.
    EXPECT_EQ(format.format.audio.bitRate, 1411200u);
    EXPECT_EQ(attrs->Release(), 1u);
}

TEST_F(WavObject, OutOfRangeIndices) {
    ZanStreamInfo info;
    // Filling the record with 0x3C makes a 32-bit field read 0x3C3C3C3C, so a refused call that
    // wrote to kind would show below.
    std::memset(&info, 0x3C, sizeof info);
    // With one stream, 1 is the first index past the end. The two large values are the highest
    // signed 32-bit number and the one that reads as -1 when signed, which a signed comparison
    // would let through.
    for (uint32_t index : {1u, 2u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(media->GetStreamInfo(index, &info), ZAN_E_INVALIDARG) << index;
    }
    EXPECT_EQ(info.kind, 0x3C3C3C3Cu);
    EXPECT_EQ(media->GetStreamInfo(0, nullptr), ZAN_E_INVALIDARG);
    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    ZanStreamFormat format;
    std::memset(&format, 0x3C, sizeof format);
    for (uint32_t index : {1u, 0xFFFFFFFFu}) EXPECT_EQ(attrs->GetStreamFormat(index, &format), ZAN_E_INVALIDARG);
    EXPECT_EQ(format.codecId, 0x3C3C3C3Cu);
    EXPECT_EQ(attrs->GetStreamFormat(0, nullptr), ZAN_E_INVALIDARG);
    EXPECT_EQ(attrs->Release(), 1u);
}

TEST_F(WavObject, Attributes) {
    EXPECT_EQ(AttrU32(*media, ZAN_KeyMediaType), 1u);
    EXPECT_EQ(FindAttr(*media, ZAN_KeyMediaType)->type, static_cast<uint32_t>(ZAN_ATTR_U32));
    EXPECT_EQ(AttrU32(*media, ZAN_KeyDuration), 10000u);
    EXPECT_EQ(FindAttr(*media, ZAN_KeyDuration)->type, static_cast<uint32_t>(ZAN_ATTR_U32));
    EXPECT_EQ(GetItemResult(media, ZAN_KeyVideoCodecName), ZAN_E_FAIL);
    EXPECT_EQ(GetItemResult(media, 19), ZAN_E_FAIL);
    const auto codec = FindAttr(*media, ZAN_KeyAudioCodecName);
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->type, static_cast<uint32_t>(ZAN_ATTR_STRING));
    EXPECT_EQ(codec->size, 3u);
    EXPECT_EQ(AttrString(*media, ZAN_KeyAudioCodecName), u"PCM");
    uint32_t ms = 0;
    ASSERT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 10000u);
}

// SetItem through one interface is seen through the other: both reach the
// same store.
TEST_F(WavObject, HostAttributesThroughBothInterfaces) {
    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    const char16_t note[] = u"host note";
    ASSERT_EQ(media->SetItem(600, ZAN_ATTR_STRING, reinterpret_cast<const zan_char*>(note), 0), ZAN_OK);
    EXPECT_EQ(AttrString(*attrs, 600), u"host note");
    const double rate = 25.0;
    ASSERT_EQ(attrs->SetItem(9, ZAN_ATTR_DOUBLE, &rate, 8), ZAN_OK);
    EXPECT_EQ(AttrDouble(*media, 9), 25.0);
    EXPECT_EQ(attrs->SetItem(9, 9, &rate, 8), ZAN_E_FAIL);
    EXPECT_EQ(FindAttr(*media, 9)->type, static_cast<uint32_t>(ZAN_ATTR_DOUBLE));
    EXPECT_EQ(attrs->Release(), 1u);
}

TEST_F(WavObject, CodecNames) {
    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    zan_char text[64];
    std::fill(std::begin(text), std::end(text), static_cast<zan_char>('#'));
    // A size of 0 does not mean an empty buffer: the full name is written. The caller must then
    // provide enough room itself, here 64 characters.
    ASSERT_EQ(attrs->GetCodecName(0x100017, text, 0), ZAN_OK);
    EXPECT_EQ(FromZan(text), u"Windows Media Audio");
    ASSERT_EQ(attrs->GetCodecName(0x10001, text, 0xFFFFFFFFu), ZAN_OK);
    EXPECT_EQ(FromZan(text), u"H.264");
    ASSERT_EQ(attrs->GetCodecName(0, text, 0), ZAN_OK);
    EXPECT_EQ(FromZan(text), u"Unknown");
    // The buffer is filled again so that text[1] can show that only the terminator was written.
    std::fill(std::begin(text), std::end(text), static_cast<zan_char>('#'));
    ASSERT_EQ(attrs->GetCodecName(0x100038, text, 0), ZAN_OK);
    EXPECT_EQ(text[0], 0) << "an id without a name gives the empty string";
    EXPECT_EQ(text[1], static_cast<zan_char>('#'));
    EXPECT_EQ(attrs->Release(), 1u);
}

// The size is honoured, and what is written is always terminated.
TEST_F(WavObject, CodecNameNeverPassesTheBufferSize) {
    auto* attrs = Query<IInfoAttributes>(ZAN_IID_IInfoAttributes);
    // The buffer is larger than the biggest size in the table, so text[c.size] stays a valid
    // element even for 64.
    zan_char text[80];
    struct Case {
        uint32_t size;
        std::u16string expected;
    } cases[] = {{1, u""}, {4, u"Win"}, {19, u"Windows Media Audi"}, {20, u"Windows Media Audio"}, {64, u"Windows Media Audio"}};
    for (const Case& c : cases) {
        std::fill(std::begin(text), std::end(text), static_cast<zan_char>('#'));
        ASSERT_EQ(attrs->GetCodecName(0x100017, text, c.size), ZAN_OK);
        EXPECT_EQ(FromZan(text), c.expected) << c.size;
        EXPECT_EQ(text[c.size], static_cast<zan_char>('#')) << "nothing past the buffer, size " << c.size;
    }
    EXPECT_EQ(attrs->Release(), 1u);
}

TEST(PictureObject, SlotsFillTheWholeRecord) {
    TempDir dir;
    IMediaInfo* media = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(Utf16Path(dir.Write("cover.apic", PictureTagHeader(70000, 480))).z(), &media), 257);
    LastRef<IMediaInfo> ref(media);
    EXPECT_EQ(AttrU16(*media, ZAN_KeyWidth), 4464u);
    EXPECT_EQ(AttrU16(*media, ZAN_KeyHeight), 480u);
    ZanStreamInfo info;
    std::memset(&info, 0x11, sizeof info);
    ASSERT_EQ(media->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(info.format.video.width, 70000u);
    EXPECT_EQ(info.format.video.height, 480u);
    EXPECT_EQ(info.codecName[0], 0u) << "every field is written, not only kind and size";
    EXPECT_EQ(info.format.video.bitRate, 0u);
    ZanStreamFormat format;
    std::memset(&format, 0x11, sizeof format);
    IInfoAttributes* attrs = nullptr;
    ASSERT_EQ(media->QueryInterface(&ZAN_IID_IInfoAttributes, reinterpret_cast<void**>(&attrs)), ZAN_OK);
    ASSERT_EQ(attrs->GetStreamFormat(0, &format), ZAN_OK);
    EXPECT_EQ(format.codecId, 0u);
    EXPECT_EQ(format.format.video.width, 70000u);
    EXPECT_EQ(format.format.video.frameRate, 0.0);
    attrs->Release();
    EXPECT_EQ(media->GetStreamInfo(1, &info), ZAN_E_INVALIDARG);
    uint32_t count = 0, ms = 9;
    EXPECT_EQ(media->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 0u);
}

// Objects are independent: several live at once, from the same file.
TEST(ManyObjects, IndependentLifetimes) {
    TempDir dir;
    const Utf16Path path(dir.Write("cd.wav", CdWav()));
    IMediaInfo* objects[8] = {};
    for (auto*& o : objects) ASSERT_EQ(zan_GetMediaInfo(path.z(), &o), 1);
    // All eight are still alive here, so neighbours, including the last and the first, must have
    // different addresses.
    for (size_t i = 0; i < 8; ++i) EXPECT_NE(objects[i], objects[(i + 1) % 8]);
    // Releasing every second object first shows that the remaining ones keep their data and their
    // own counts.
    for (size_t i = 0; i < 8; i += 2) EXPECT_EQ(objects[i]->Release(), 0u);
    for (size_t i = 1; i < 8; i += 2) {
        uint32_t ms = 0;
        EXPECT_EQ(objects[i]->GetDuration(&ms), ZAN_OK);
        EXPECT_EQ(ms, 10000u);
        EXPECT_EQ(objects[i]->Release(), 0u);
    }
}

// Calls on different threads share nothing but the module handle.
TEST(ManyObjects, ConcurrentCalls) {
    TempDir dir;
    // The files are written before any thread starts, and the threads only read them.
    const Utf16Path wav(dir.Write("cd.wav", CdWav()));
    const Utf16Path picture(dir.Write("cover.apic", PictureTagHeader(64, 48)));
    const Utf16Path damaged(dir.Write("bad.wav", Bytes().Text("RIFX").Zeros(40)));
    std::vector<std::thread> threads;
    // Each thread adds only to its own element, and the vector is never resized, so no lock is
    // needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                IMediaInfo* media = nullptr;
                if (zan_GetMediaInfo(wav.z(), &media) != 1 || media == nullptr) ++failures[t];
                uint32_t ms = 0;
                if (media != nullptr && (media->GetDuration(&ms) != ZAN_OK || ms != 10000)) ++failures[t];
                if (media != nullptr && media->Release() != 0) ++failures[t];
                void* out = nullptr;
                if (zan_GetMediaInfo2(picture.z(), &ZAN_IID_IInfoObject, &out) != 257 || out == nullptr) {
                    ++failures[t];
                } else if (static_cast<IInfoObject*>(out)->Release() != 0) {
                    ++failures[t];
                }
                // media still holds the pointer released above, so this passes only if the failed
                // call sets it to null. The code stays 1 although no object is made.
                if (zan_GetMediaInfo(damaged.z(), &media) != 1 || media != nullptr) ++failures[t];
                if (zan_CheckMediaType(wav.z()) != 1) ++failures[t];
            }
        });
    }
    // Joining comes before the counters are read and before the paths and the folder go out of
    // scope.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace zantest

// The three interfaces of an information object: interface queries,
// reference counting and the standard stream slots.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "core/InfoObjectBase.h"
#include "io/MemorySource.h"
#include "parsers/audio/WavParser.h"
#include "unit/shared/TestParser.h"

namespace zan {
namespace {

using zantest::TestParser;

// An id that belongs to none of the three interfaces, for the queries that must be refused.
constexpr ZanGuid kOtherIid = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A loaded WAV object with one reference held by the test.
class LoadedWav : public ::testing::Test {
protected:
    // Load needs the source, so it is detached only afterwards; the tests then work on what the
    // object has stored. Assigning parser to the three pointers gives each one its own view of the
    // object. A new object has a count of 0, so the first AddRef must answer 1.
    void SetUp() override {
        parser = new WavParser(&handle);
        ASSERT_EQ(parser->Load(), ZAN_OK);
        parser->DetachSource();
        media = parser;
        attrs = parser;
        root = parser;
        ASSERT_EQ(media->AddRef(), 1u);
    }
    // Every test has to bring the count back to 1, because this Release must be the last one. It
    // also deletes the object, which is why no test deletes parser itself.
    void TearDown() override {
        if (parser != nullptr) {
            EXPECT_EQ(media->Release(), 0u);
        }
    }

    // The handle keeps the address of memory, so memory is declared first. Both outlive the
    // parser, which TearDown releases before the members are destroyed.
    MemorySource memory{zantest::WavHeader(1764036).vec()};
    SourceHandle handle{&memory};
    WavParser* parser = nullptr;
    IMediaInfo* media = nullptr;
    IInfoAttributes* attrs = nullptr;
    IInfoObject* root = nullptr;
};

TEST_F(LoadedWav, QueryForEachInterfaceFromEachInterface) {
    struct Query {
        const ZanGuid* iid;
        void* expected;
    };
    const Query queries[] = {{&ZAN_IID_IMediaInfo, media}, {&ZAN_IID_IInfoAttributes, attrs},
                             {&ZAN_IID_IInfoObject, root}};
    // Starts with the fixture's own reference; three ids asked through three interfaces make it
    // 10.
    uint32_t count = 1;
    for (const Query& q : queries) {
        void* out = nullptr;
        ASSERT_EQ(media->QueryInterface(q.iid, &out), ZAN_OK);
        EXPECT_EQ(out, q.expected);
        // Cleared so that a query that writes nothing cannot pass with the pointer of the one
        // before.
        out = nullptr;
        ASSERT_EQ(attrs->QueryInterface(q.iid, &out), ZAN_OK);
        EXPECT_EQ(out, q.expected);
        out = nullptr;
        ASSERT_EQ(root->QueryInterface(q.iid, &out), ZAN_OK);
        EXPECT_EQ(out, q.expected);
        count += 3;
    }
    // Each successful query added one reference to the same count.
    EXPECT_EQ(parser->RefCount(), count);
    // Gives back the nine references through one interface, whichever handed them out, and leaves
    // one for TearDown.
    for (uint32_t i = count; i > 1; --i) EXPECT_EQ(root->Release(), i - 1);
}

TEST_F(LoadedWav, ThePointersAreDistinctViewsOfOneObject) {
    // Compared as void pointers, so that the bare addresses count and no conversion between the
    // types takes part.
    EXPECT_NE(static_cast<void*>(media), static_cast<void*>(attrs));
    EXPECT_NE(static_cast<void*>(attrs), static_cast<void*>(root));
    // The attributes stored once are seen through both interfaces.
    uint32_t t1 = 0, t2 = 0, s1 = 0, s2 = 0;
    void *d1 = nullptr, *d2 = nullptr;
    ASSERT_EQ(media->GetItem(KeyMediaType, &t1, &d1, &s1), ZAN_OK);
    ASSERT_EQ(attrs->GetItem(KeyMediaType, &t2, &d2, &s2), ZAN_OK);
    // Both interfaces return the address of the same stored value, not copies of it.
    EXPECT_EQ(d1, d2);
    const uint32_t value = 42;
    ASSERT_EQ(media->SetItem(500, ZAN_ATTR_U32, &value, 4), ZAN_OK);
    ASSERT_EQ(attrs->GetItem(500, &t2, &d2, &s2), ZAN_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(d2), 42u);
}

// Each interface adds and releases once, in a different order. Separate counts per interface would
// show at the second line, where attrs would answer something other than 3.
TEST_F(LoadedWav, AddRefThroughAnyInterfaceChangesTheSameCount) {
    EXPECT_EQ(media->AddRef(), 2u);
    EXPECT_EQ(attrs->AddRef(), 3u);
    EXPECT_EQ(root->AddRef(), 4u);
    EXPECT_EQ(attrs->Release(), 3u);
    EXPECT_EQ(root->Release(), 2u);
    EXPECT_EQ(media->Release(), 1u);
}

TEST_F(LoadedWav, UnknownIidIsRefusedWithoutCounting) {
    // A marker that is never dereferenced; it only shows whether a refused query wrote to out.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(media->QueryInterface(&kOtherIid, &out), ZAN_E_NOINTERFACE);
    EXPECT_EQ(attrs->QueryInterface(&kOtherIid, &out), ZAN_E_NOINTERFACE);
    // The id is checked before the out pointer: an unknown id with a null out is still a missing
    // interface, while a known id with a null out is an invalid argument.
    EXPECT_EQ(root->QueryInterface(&kOtherIid, nullptr), ZAN_E_NOINTERFACE);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1234)) << "out is not written";
    EXPECT_EQ(parser->RefCount(), 1u);
}

TEST_F(LoadedWav, KnownIidWithNullOut) {
    EXPECT_EQ(media->QueryInterface(&ZAN_IID_IInfoAttributes, nullptr), ZAN_E_INVALIDARG);
    EXPECT_EQ(root->QueryInterface(&ZAN_IID_IMediaInfo, nullptr), ZAN_E_INVALIDARG);
    EXPECT_EQ(parser->RefCount(), 1u);
}

TEST_F(LoadedWav, InfoObjectQueryHandsBackALiveObject) {
    void* out = nullptr;
    ASSERT_EQ(media->QueryInterface(&ZAN_IID_IInfoObject, &out), ZAN_OK);
    // This cast is valid only because the query for this id stored exactly an IInfoObject pointer;
    // a cast to another interface would use the wrong view.
    auto* obj = static_cast<IInfoObject*>(out);
    EXPECT_EQ(parser->RefCount(), 2u);
    void* back = nullptr;
    ASSERT_EQ(obj->QueryInterface(&ZAN_IID_IMediaInfo, &back), ZAN_OK);
    uint32_t count = 0;
    EXPECT_EQ(static_cast<IMediaInfo*>(back)->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(static_cast<IMediaInfo*>(back)->Release(), 2u);
    EXPECT_EQ(obj->Release(), 1u);
}

TEST_F(LoadedWav, StreamSlotsRefuseOutOfRange) {
    uint32_t count = 0;
    ASSERT_EQ(media->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(attrs->GetFormatCount(), 1u);
    ZanStreamInfo info;
    // The pattern makes any write by a refused call visible: an untouched kind reads 0xABABABAB.
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(media->GetStreamInfo(count, &info), ZAN_E_INVALIDARG);
    // The largest index would wrap to 0 if a check added one to it before comparing.
    EXPECT_EQ(media->GetStreamInfo(0xFFFFFFFFu, &info), ZAN_E_INVALIDARG);
    EXPECT_EQ(info.kind, 0xABABABABu) << "nothing written";
    EXPECT_EQ(media->GetStreamInfo(0, nullptr), ZAN_E_INVALIDARG);
    ZanStreamFormat format;
    EXPECT_EQ(attrs->GetStreamFormat(1, &format), ZAN_E_INVALIDARG);
    EXPECT_EQ(attrs->GetStreamFormat(0, nullptr), ZAN_E_INVALIDARG);
    ASSERT_EQ(media->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_AUDIO);
    ASSERT_EQ(attrs->GetStreamFormat(0, &format), ZAN_OK);
    EXPECT_EQ(format.kind, ZAN_STREAM_AUDIO);
}

// One interface reports through an out parameter and a result code, the other returns the value
// itself; both must give the same number.
TEST_F(LoadedWav, DurationThroughBothInterfaces) {
    uint32_t ms = 0;
    ASSERT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 10000u);
    EXPECT_EQ(attrs->GetDurationMs(), 10000u);
}

TEST_F(LoadedWav, CodecNames) {
    char16_t text[64];
    std::fill(std::begin(text), std::end(text), u'#');
    // The last argument does not limit what is written: 0 and 12345 both give the full name with
    // its terminator, so the buffer must be large enough for the name.
    ASSERT_EQ(attrs->GetCodecName(0x100017, reinterpret_cast<zan_char*>(text), 0), ZAN_OK);
    EXPECT_EQ(std::u16string(text), u"Windows Media Audio");
    ASSERT_EQ(attrs->GetCodecName(0, reinterpret_cast<zan_char*>(text), 12345), ZAN_OK);
    EXPECT_EQ(std::u16string(text), u"Unknown");
    // Refilled so that the check of text[1] proves that only the terminator was written.
    std::fill(std::begin(text), std::end(text), u'#');
    ASSERT_EQ(attrs->GetCodecName(0x100038, reinterpret_cast<zan_char*>(text), 0), ZAN_OK);
    EXPECT_EQ(text[0], u'\0') << "an id without a name gives the empty string";
    EXPECT_EQ(text[1], u'#');
}

TEST(InfoObject, LastReleaseDestroys) {
    bool destroyed = false;
    auto* p = new TestParser(&destroyed);
    EXPECT_EQ(p->RefCount(), 0u) << "no reference after construction";
    IMediaInfo* media = p;
    EXPECT_EQ(media->AddRef(), 1u);
    EXPECT_EQ(media->AddRef(), 2u);
    EXPECT_EQ(media->Release(), 1u);
    EXPECT_FALSE(destroyed);
    // The last reference goes through another interface than the one that added it, and must still
    // destroy the whole object.
    EXPECT_EQ(static_cast<IInfoAttributes*>(p)->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(InfoObject, ConcurrentAddRefAndReleaseKeepTheCount) {
    bool destroyed = false;
    auto* p = new TestParser(&destroyed);
    IMediaInfo* media = p;
    // This reference is held throughout, so the count cannot fall to 0 while the threads run.
    media->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Threads 0, 3 and 6 use one interface, 1, 4 and 7 the second, 2 and 5 the third. Each
        // adds and releases in pairs, so any lost update leaves a count other than 1.
        threads.emplace_back([p, t] {
            for (int i = 0; i < 20000; ++i) {
                if (t % 3 == 0) {
                    static_cast<IInfoObject*>(p)->AddRef();
                    static_cast<IInfoObject*>(p)->Release();
                } else if (t % 3 == 1) {
                    static_cast<IInfoAttributes*>(p)->AddRef();
                    static_cast<IInfoAttributes*>(p)->Release();
                } else {
                    static_cast<IMediaInfo*>(p)->AddRef();
                    static_cast<IMediaInfo*>(p)->Release();
                }
            }
        });
    }
    // After the joins no other thread touches the object, so the flag and the count can be read
    // plainly.
    for (auto& th : threads) th.join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(p->RefCount(), 1u);
    EXPECT_EQ(media->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

// While a parser is being built or torn down only the base exists, and it
// offers no interface.
TEST(InfoObject, BaseAloneOffersNothing) {
    struct Bare final : InfoObjectBase {
        void ZAN_STDCALL DeleteThis() override { delete this; }
    };
    auto* bare = new Bare;
    IInfoObject* root = bare;
    void* out = nullptr;
    for (const ZanGuid* iid : {&ZAN_IID_IMediaInfo, &ZAN_IID_IInfoAttributes, &ZAN_IID_IInfoObject, &kOtherIid}) {
        EXPECT_EQ(root->QueryInterface(iid, &out), ZAN_E_NOINTERFACE);
    }
    EXPECT_EQ(out, nullptr);
    // Release destroys when the count comes down to 0, so a reference has to be added first.
    EXPECT_EQ(root->AddRef(), 1u);
    EXPECT_EQ(root->Release(), 0u);  // destroys; LeakSanitizer checks
}

TEST(InfoObject, NullIidIsRefused) {
    // Lives on the stack, so the tests that do this must never release it down to 0; a refused
    // query leaves the count at 0.
    TestParser p;
    void* out = nullptr;
    EXPECT_EQ(static_cast<IMediaInfo&>(p).QueryInterface(nullptr, &out), ZAN_E_NOINTERFACE);
    EXPECT_EQ(p.RefCount(), 0u);
}

TEST(InfoObject, UnloadedParserHasNoStreams) {
    TestParser p;
    // The odd starting values here and below prove that the calls write 0 and do not merely
    // succeed.
    uint32_t count = 7;
    EXPECT_EQ(static_cast<IMediaInfo&>(p).GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(static_cast<IInfoAttributes&>(p).GetFormatCount(), 0u);
    ZanStreamInfo info{};
    EXPECT_EQ(static_cast<IMediaInfo&>(p).GetStreamInfo(0, &info), ZAN_E_INVALIDARG);
    uint32_t ms = 5;
    EXPECT_EQ(static_cast<IMediaInfo&>(p).GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 0u);
}

// After the entry point has detached the source, Load fails instead of
// reading a closed file.
TEST(InfoObject, LoadAfterDetachFails) {
    TestParser p;
    EXPECT_EQ(static_cast<IMediaInfo&>(p).Load(), ZAN_OK);
    p.DetachSource();
    EXPECT_EQ(static_cast<IMediaInfo&>(p).Load(), ZAN_E_FAIL);
    // The refused second call never reached the class's own loading, which ran once.
    EXPECT_EQ(p.loads, 1);
}

}  // namespace
}  // namespace zan

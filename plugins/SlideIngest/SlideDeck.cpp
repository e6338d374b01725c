/*
 * Tells the two presentation formats apart by their first bytes, hands the file to the matching
 * reader, and works out how long a deck plays. The readers fill a local deck, so the caller's is
 * left untouched on failure.
 */
#include "plugins/SlideIngest/SlideDeck.h"

#include <algorithm>
#include <limits>

#include "plugins/SlideIngest/BinaryPresentation.h"
#include "plugins/SlideIngest/PresentationPackage.h"

namespace zan::ingest {
namespace {

bool StartsWith(ByteView file, const uint8_t* signature, size_t n) {
    ByteView v = file;
    uint8_t head[8] = {};
    return n <= sizeof head && v.Read(head, n) && std::equal(head, head + n, signature);
}

}  // namespace

uint32_t DeckDurationMs(const SlideDeck& deck) {
    // The product is taken in 64 bits: 858993 slides still fit, while 858994 would pass the u32
    // maximum and saturate.
    const uint64_t ms = uint64_t{deck.slides} * kSlideMs;
    return ms > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                     : static_cast<uint32_t>(ms);
}

bool ReadSlideDeck(ByteView file, SlideDeck* deck) {
    static constexpr uint8_t kZip[4] = {'P', 'K', 3, 4};
    static constexpr uint8_t kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    SlideDeck found;
    bool ok = false;
    if (StartsWith(file, kZip, sizeof kZip)) {
        ok = ReadPackageDeck(file, &found);
    } else if (StartsWith(file, kCompound, sizeof kCompound)) {
        ok = ReadBinaryDeck(file, &found);
    }
    // A tiny but positive slide side can round to 0 pixels, so the size is checked again here.
    if (!ok || found.width == 0 || found.height == 0) return false;
    *deck = found;
    return true;
}

}  // namespace zan::ingest

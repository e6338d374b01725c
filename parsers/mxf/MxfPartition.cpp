/*
 * Reads partition packs, finds the one that opens the file and marks out the metadata behind it.
 * ReadPartition does the parsing for both the direct try and the run-in search of
 * FindHeaderPartition, and the pack end it stores is where HeaderMetadataRegion starts. Positions
 * are absolute offsets in the source, so they hold across views.
 */
#include "parsers/mxf/MxfPartition.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zan::mxf {
namespace {

// Fixed fields of a pack before its batch of essence containers.
constexpr uint64_t kPackFixedBytes = 88;
// Fill items between the pack and the metadata.
constexpr int kMaxFillItems = 16;
// The partition pack key up to its kind byte, for the run-in search.
constexpr uint8_t kHeaderPackPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                         0x0D, 0x01, 0x02, 0x01, 0x01, 0x02};

// Where a header partition pack starts within the bytes, or -1.
int64_t FindHeaderKey(const std::vector<uint8_t>& head) {
    const uint8_t* begin = head.data();
    const uint8_t* end = begin + head.size();
    const uint8_t* p = begin;
    while (end - p >= static_cast<ptrdiff_t>(sizeof kHeaderPackPrefix)) {
        p = static_cast<const uint8_t*>(std::memchr(p, 0x06, static_cast<size_t>(end - p)));
        // memchr may stop in the last 13 bytes, where comparing a whole prefix would read past the
        // end.
        if (p == nullptr || end - p < static_cast<ptrdiff_t>(sizeof kHeaderPackPrefix)) break;
        bool match = true;
        // Byte 7 is the version byte of the label, so any value is accepted there.
        for (size_t i = 0; i < sizeof kHeaderPackPrefix && match; ++i) match = i == 7 || p[i] == kHeaderPackPrefix[i];
        if (match) return p - begin;
        ++p;
    }
    return -1;
}

}  // namespace

std::optional<Partition> ReadPartition(ByteView& view) {
    const auto klv = ReadKlv(view);
    if (!klv) return std::nullopt;
    const auto key = AsPartitionKey(klv->key);
    if (!key || klv->length < kPackFixedBytes) return std::nullopt;
    // The fields are read through a child view; the skip of the full length below then takes the
    // caller's view past the batch as well.
    ByteView pack = view.Child(klv->length);
    Partition p;
    p.key = *key;
    p.start = klv->start;
    pack.Skip(2 + 2 + 4);
    p.thisPartition = pack.BE64();
    pack.Skip(8);  // previous partition
    p.footerPartition = pack.BE64();
    p.headerByteCount = pack.BE64();
    p.indexByteCount = pack.BE64();
    pack.Skip(4 + 8 + 4);  // index SID, body offset, body SID
    pack.Read(p.operationalPattern.data(), p.operationalPattern.size());
    if (pack.RanOut()) return std::nullopt;
    if (klv->length > view.Left()) return std::nullopt;
    view.Skip(klv->length);
    p.packEnd = view.Position();
    return p;
}

std::optional<Partition> FindHeaderPartition(ByteView& file) {
    file.Seek(file.Begin());
    if (auto header = ReadPartition(file); header && header->key.kind == PartitionKind::Header) return header;
    ByteView head(file.Source(), file.Begin(), file.End());
    // The 16 extra bytes let a key that starts at exactly 65,536 still lie whole within the bytes
    // searched.
    const int64_t at = FindHeaderKey(head.Bytes(static_cast<size_t>(std::min(head.Size(), kMaxRunIn + 16))));
    // -1 is no match, and 0 is the start of the file, already tried above.
    if (at <= 0) return std::nullopt;
    ByteView rest(file.Source(), file.Begin() + static_cast<uint64_t>(at), file.End());
    auto header = ReadPartition(rest);
    if (!header || header->key.kind != PartitionKind::Header) return std::nullopt;
    return header;
}

ByteView HeaderMetadataRegion(ByteView& view, const Partition& partition) {
    view.Seek(partition.packEnd);
    for (int i = 0; i < kMaxFillItems; ++i) {
        const uint64_t at = view.Position();
        const auto klv = ReadKlv(view);
        // Going back before the test leaves the first item that is not fill inside the region.
        view.Seek(at);
        if (!klv || !IsFill(klv->key) || klv->End() > view.End()) break;
        view.Seek(klv->End());
    }
    const uint64_t begin = view.Position();
    const uint64_t count = partition.headerByteCount;
    // Comparing the count with the bytes left avoids an overflow in begin + count. From 512 in a
    // view ending at 10,000, a count of 4,096 ends at 4,608; 0 or 20,000 ends at 10,000.
    const uint64_t end = count != 0 && count <= view.End() - begin ? begin + count : view.End();
    return ByteView(view.Source(), begin, end);
}

}  // namespace zan::mxf

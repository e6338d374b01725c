/*
 * Loads an MXF file by describing the header partition's metadata, completing that description
 * from the footer partition where needed, and publishing the result as stream records and
 * attributes. LoadFile drives the steps: it finds the header, describes its sets, and may call
 * FindFooter and then IndexDurationMs before Publish. Partition offsets count from the header
 * partition, so the header's start is carried along as the run-in. Nothing is published until a
 * description has at least one stream.
 */
#include "parsers/mxf/MxfParser.h"

#include <algorithm>
#include <string_view>

#include "core/FactRecorder.h"
#include "core/StreamKeys.h"
#include "io/Saturate.h"
#include "parsers/mxf/MxfLabels.h"

namespace zan {
namespace {

using mxf::Partition;
using mxf::PartitionKind;

constexpr uint64_t kRipLengthField = 4;
// A random index pack: key, length, then a u32 body SID and a u64 offset
// per partition, then its own length (u32).
constexpr uint64_t kRipEntry = 12;
constexpr uint32_t kMaxIndexSegments = 4096;

}  // namespace

// LoadFile returns its failures before Publish, so a file that cannot be described keeps media
// type 0.
MxfParser::MxfParser(SourceHandle* src) : MediaParser(src) {
    SetU32(KeyMediaType, 0);
    SetBool(KeyHasAudio, 0);
    SetBool(KeyHasVideo, 0);
    SetBool(KeySeekable, 1);
}

// The footer partition: at the header's footer offset, else at the last
// offset the random index pack lists.
std::optional<Partition> MxfParser::FindFooter(ByteView& file, const Partition& header, uint64_t runIn) {
    uint64_t offset = header.footerPartition;
    if (offset == 0 && file.Size() >= kRipLengthField) {
        file.Seek(file.End() - kRipLengthField);
        const uint32_t ripLength = file.BE32();
        if (ripLength > 16 + 1 + kRipEntry + kRipLengthField && ripLength <= file.Size()) {
            ByteView rip(file.Source(), file.End() - ripLength, file.End());
            const auto klv = mxf::ReadKlv(rip);
            if (klv && mxf::IsRandomIndexPack(klv->key) && klv->length >= kRipEntry + kRipLengthField &&
                klv->End() <= rip.End()) {
                // The last entry starts 12 + 4 bytes before the end of the value. Entries are in
                // file order, so it names the partition nearest the end of the file.
                rip.Seek(klv->End() - kRipLengthField - kRipEntry);
                rip.Skip(4);  // body SID
                offset = rip.BE64();
            }
        }
    }
    // Still 0 means that neither source gave an offset. The run-in is taken off the size here and
    // added to the offset below: offset 1,000,000 after a run-in of 4,096 is found at 1,004,096.
    if (offset == 0 || offset > file.Size() - runIn) return std::nullopt;
    ByteView at(file.Source(), runIn + offset, file.End());
    auto footer = mxf::ReadPartition(at);
    // In a file without a footer the last entry names another kind of partition, which is refused
    // here.
    if (!footer || footer->key.kind != PartitionKind::Footer) return std::nullopt;
    return footer;
}

// The duration the footer's index table segments cover: their index
// durations in their edit rate, summed.
std::optional<uint64_t> MxfParser::IndexDurationMs(ByteView& file, const Partition& footer) {
    ByteView region = mxf::HeaderMetadataRegion(file, footer);
    ByteView index(file.Source(), region.Begin() + footer.headerByteCount, file.End());
    int64_t total = 0;
    mxf::Rational rate;
    // 17 bytes are a 16-byte key and the shortest length field. Fill items use up the count too,
    // so it bounds the loop.
    for (uint32_t n = 0; n < kMaxIndexSegments && index.Has(17); ++n) {
        const auto klv = mxf::ReadKlv(index);
        if (!klv || klv->length > index.Left()) break;
        ByteView value = index.Take(klv->length);
        if (mxf::IsFill(klv->key)) continue;
        if (!mxf::IsIndexTableSegment(klv->key)) break;
        while (value.Has(4)) {
            const uint16_t tag = value.BE16();
            ByteView item = value.Take(value.BE16());
            if (tag == 0x3F0B) {
                rate.num = item.SBE32();
                rate.den = item.SBE32();
            } else if (tag == 0x3F0D) {
                // Read as signed, so that -1 and 0 add nothing; a value that would overflow the
                // sum is left out. Segments of 250 and 500 units at 25/1 give 750 units, or 30,000
                // ms.
                const int64_t d = static_cast<int64_t>(item.BE64());
                if (d > 0 && d < INT64_MAX - total) total += d;
            }
        }
    }
    if (total == 0) return std::nullopt;
    return mxf::EditUnitsToMs(total, rate);
}

uint32_t MxfParser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    ByteView file(*source);
    const auto header = mxf::FindHeaderPartition(file);
    if (!header) return ZAN_E_FAIL;
    const uint64_t runIn = header->start;

    mxf::MxfMetadata metadata;
    {
        ByteView region = mxf::HeaderMetadataRegion(file, *header);
        metadata.Read(region);
    }
    mxf::Description description = mxf::Describe(metadata);
    if (!header->Final() || description.streams.empty() || !description.durationMs) {
        if (const auto footer = FindFooter(file, *header, runIn)) {
            // HeaderMetadataRegion takes a count of 0 as "to the end of the view", so a footer
            // without metadata must not get that far.
            if (footer->headerByteCount != 0) {
                mxf::MxfMetadata closing;
                ByteView region = mxf::HeaderMetadataRegion(file, *footer);
                closing.Read(region);
                mxf::Description later = mxf::Describe(closing);
                // The footer's description replaces the header's as a whole, title and encoder
                // included, but the header's duration is kept when the footer gives none.
                if (!later.streams.empty()) {
                    if (!later.durationMs) later.durationMs = description.durationMs;
                    description = std::move(later);
                }
            }
            if (!description.durationMs) description.durationMs = IndexDurationMs(file, *footer);
        }
    }
    if (description.streams.empty()) return ZAN_E_FAIL;
    Publish(description);
    return ZAN_OK;
}

void MxfParser::Publish(const mxf::Description& description) {
    // An unknown duration is published as 0.
    durationMs = SaturateToU32(description.durationMs.value_or(0));
    bool video = false;
    bool audio = false;
    for (const StreamRecord& r : description.streams) {
        AddStream(r);
        // The file-wide keys describe the first stream of each kind.
        if (r.info.kind == StreamVideo && !video) {
            video = true;
            SetVideoStreamKeys(attributes, r);
        } else if (r.info.kind == StreamAudio && !audio) {
            audio = true;
            SetAudioStreamKeys(attributes, r);
        }
    }
    if (!description.title.empty()) SetString(KeyTitle, description.title);
    FactRecorder facts(attributes);
    // The depths and chromas run parallel to the streams, so i is also the stream's number.
    for (size_t i = 0; i < description.bitDepths.size(); ++i) {
        if (description.bitDepths[i] != 0) facts.BitDepth(static_cast<uint32_t>(i), description.bitDepths[i]);
        facts.ChromaSubsampling(static_cast<uint32_t>(i), description.chromas[i]);
    }
    facts.Text(KeyEncoder, description.encoder);
    SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaMxf);
}

}  // namespace zan

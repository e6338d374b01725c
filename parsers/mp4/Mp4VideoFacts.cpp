/*
 * Chooses the configuration record by the sample entry's type, lets the reader for that codec fill
 * the coding facts, then merges in the colour box.
 */
#include "parsers/mp4/Mp4VideoFacts.h"

#include <span>

#include "formats/AvcDecoderConfig.h"
#include "io/ByteCursor.h"
#include "io/Readers.h"

namespace zan {
namespace {

// A missing box gives an empty span, so callers hand the result on without a null check. The span
// views the box's payload and copies nothing.
std::span<const uint8_t> Payload(const Mp4EntryBoxes& children, uint32_t type) {
    const Mp4EntryBoxes::Box* box = children.Find(type);
    return box != nullptr ? std::span<const uint8_t>(box->payload) : std::span<const uint8_t>();
}

// What the configuration record of the entry's codec tells.
VideoCodingFacts FromConfiguration(const Mp4EntryBoxes& children, uint32_t entryType) {
    VideoCodingFacts facts;
    switch (entryType) {
        case FourCC("avc1"):
        case FourCC("avc3"): {
            const std::span<const uint8_t> record = Payload(children, FourCC("avcC"));
            ByteCursor c(record.data(), record.size());
            AvcDecoderConfig config;
            ReadAvcDecoderConfig(c, &config);
            // Without a parameter set in the record, the facts keep their initial values.
            if (!config.sps.empty()) ReadH264SpsFacts(config.sps, &facts);
            break;
        }
        case FourCC("hvc1"):
        case FourCC("hev1"): {
            const std::span<const uint8_t> record = Payload(children, FourCC("hvcC"));
            const std::span<const uint8_t> sps = HevcConfigSps(record);
            // The parameter set is the first choice. When it is absent or cannot be read, the
            // record itself still supplies the bit depth, but no colour.
            if (sps.empty() || !ReadHevcSpsFacts(sps, &facts)) ReadHevcConfigBitDepth(record, &facts.bitDepth);
            break;
        }
        case FourCC("av01"):
            ReadAv1ConfigRecord(Payload(children, FourCC("av1C")), &facts);
            break;
        case FourCC("vp08"):
        case FourCC("vp09"):
            ReadVpConfigRecord(Payload(children, FourCC("vpcC")), &facts);
            break;
        default:
            break;
    }
    return facts;
}

}  // namespace

VideoCodingFacts ReadEntryVideoFacts(const Mp4EntryBoxes& children, uint32_t entryType) {
    VideoCodingFacts facts = FromConfiguration(children, entryType);
    ColourDescription box;
    if (ReadColourBox(Payload(children, FourCC("colr")), &box)) {
        // The direction matters: the box is the one being filled, so its own values win over the
        // record's. The merged result then replaces the record's colour.
        box.FillFrom(facts.colour);
        facts.colour = box;
    }
    return facts;
}

}  // namespace zan

#include "parsers/asf/AsfPackets.h"

#include <algorithm>
#include <cmath>

namespace zan::asf {
namespace {

constexpr uint64_t kDataObjectFields = 16 + 8 + 2;
// Payloads per packet: the count has 6 bits; sub-payloads are bounded by
// the payload's bytes (one size byte each at least).
constexpr uint32_t kMaxPayloads = 63;

// A field whose size a 2-bit code gives: none, a byte, a word, a dword.
uint32_t ReadSized(ByteView& v, uint32_t code) {
    switch (code & 3u) {
        case 1: return v.U8();
        case 2: return v.LE16();
        case 3: return v.LE32();
        default: return 0;
    }
}

struct PacketReader {
    uint32_t stream;
    std::vector<uint32_t>* times;

    bool Full() const { return times->size() >= kMaxPresentationTimes; }
    void Add(uint32_t ms) {
        if (!Full()) times->push_back(ms);
    }

    // One payload's header and data; false when the packet cannot be read
    // further.
    bool Payload(ByteView& packet, uint8_t properties, bool multiple, uint32_t lengthCode, uint64_t dataEnd) {
        const uint8_t number = packet.U8();
        ReadSized(packet, properties >> 4);  // media object number
        const uint32_t offset = ReadSized(packet, properties >> 2);
        const uint32_t replicatedLength = ReadSized(packet, properties);
        ByteView replicated = packet.Take(replicatedLength);
        uint64_t length = multiple ? ReadSized(packet, lengthCode) : (dataEnd > packet.Position() ? dataEnd - packet.Position() : 0);
        if (packet.RanOut()) return false;
        ByteView data = packet.Take(length);
        if (packet.RanOut()) return false;
        if ((number & 0x7Fu) != stream) return true;
        if (replicatedLength == 1) {
            // Compressed: sub-payloads at the presentation time in the offset
            // field, each the replicated byte's step after the one before.
            const uint8_t step = replicated.U8();
            uint32_t ms = offset;
            while (!data.AtEnd() && !Full()) {
                const uint8_t size = data.U8();
                if (!data.Skip(size)) break;
                Add(ms);
                ms += step;
            }
        } else if (replicatedLength >= 8 && offset == 0) {
            // The first fragment of a media object: its presentation time.
            replicated.Skip(4);
            Add(replicated.LE32());
        }
        return true;
    }

    void Packet(ByteView packet) {
        uint8_t flags = packet.U8();
        if (flags & 0x80u) {
            // Error correction data: its length in the low 4 bits.
            packet.Skip(flags & 0x0Fu);
            flags = packet.U8();
        }
        const uint8_t properties = packet.U8();
        ReadSized(packet, flags >> 5);  // packet length: the fixed size is used
        ReadSized(packet, flags >> 1);  // sequence
        const uint32_t padding = ReadSized(packet, flags >> 3);
        packet.Skip(4 + 2);  // send time, duration
        if (packet.RanOut()) return;
        const uint64_t dataEnd = packet.End() > padding ? packet.End() - padding : 0;
        const bool multiple = (flags & 1u) != 0;
        uint32_t count = 1;
        uint32_t lengthCode = 0;
        if (multiple) {
            const uint8_t payloadFlags = packet.U8();
            count = payloadFlags & 0x3Fu;
            lengthCode = payloadFlags >> 6;
        }
        for (uint32_t i = 0; i < count && i < kMaxPayloads && !Full() && !packet.RanOut(); ++i) {
            if (!Payload(packet, properties, multiple, lengthCode, dataEnd)) return;
        }
    }
};

}  // namespace

std::vector<uint32_t> ReadPresentationTimes(ByteView dataBody, uint32_t packetSize, uint32_t stream) {
    std::vector<uint32_t> times;
    if (packetSize == 0 || !dataBody.Skip(kDataObjectFields)) return times;
    ByteView packets = dataBody.Child(std::min<uint64_t>(dataBody.Left(), kMaxPacketBytes));
    PacketReader reader{stream, &times};
    // Each packet takes packetSize bytes, so the walk always advances.
    while (packets.Has(packetSize) && !reader.Full()) reader.Packet(packets.Take(packetSize));
    return times;
}

std::optional<double> FrameRateFromTimes(std::vector<uint32_t> times) {
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 2) return std::nullopt;
    std::vector<uint32_t> steps;
    for (size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
    std::vector<uint32_t> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // Frame numbers: a step of about n medians passes n - 1 frames that
    // are not in the times. The frame duration is then the slope of the
    // least-squares line through (frame number, time), which the
    // millisecond rounding of each time moves far less than it moves the
    // first and the last time.
    double frame = 0;
    double sumK = 0, sumT = 0, sumKK = 0, sumKT = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        if (i > 0) frame += std::max(1.0, std::round(steps[i - 1] / median));
        const double t = static_cast<double>(times[i] - times[0]);
        sumK += frame;
        sumT += t;
        sumKK += frame * frame;
        sumKT += frame * t;
    }
    const double n = static_cast<double>(times.size());
    const double spread = n * sumKK - sumK * sumK;
    if (spread <= 0) return std::nullopt;
    const double duration = (n * sumKT - sumK * sumT) / spread;
    if (!(duration > 0)) return std::nullopt;
    return 1000.0 / duration;
}

}  // namespace zan::asf

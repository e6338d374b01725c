// MPEG-1 system streams (ISO/IEC 11172-1) and MPEG-2 program streams
// (ISO/IEC 13818-1 2.5): packs (00 00 01 BA) with the system clock
// reference, system headers (BB), and PES packets. DVD and HD DVD put AC-3,
// DTS and LPCM audio in private stream 1 (BD) behind a sub-stream id.
#include <algorithm>

#include "Demuxed.h"
#include "PesPacket.h"

namespace zan::mxpar {
namespace {

constexpr size_t kMaxStreams = 64;

// The SCR of a pack header at p (00 00 01 BA ...) and the pack header's
// length; false when it does not fit or is neither MPEG-1 nor MPEG-2.
bool ParsePack(std::span<const uint8_t> p, uint64_t* scr, size_t* length) {
    if (p.size() < 12) return false;
    const uint8_t* b = p.data() + 4;
    if ((b[0] & 0xC0) == 0x40) {
        if (p.size() < 14) return false;
        *scr = (uint64_t{static_cast<uint8_t>((b[0] >> 3) & 7)} << 30) | (uint64_t{static_cast<uint8_t>(b[0] & 3)} << 28) |
               (uint64_t{b[1]} << 20) | (uint64_t{static_cast<uint8_t>(b[2] >> 3)} << 15) |
               (uint64_t{static_cast<uint8_t>(b[2] & 3)} << 13) | (uint64_t{b[3]} << 5) | (b[4] >> 3);
        *length = 14 + (p[13] & 7);
        return true;
    }
    if ((b[0] & 0xF0) == 0x20) {
        *scr = ReadTimeStamp(b);
        *length = 12;
        return true;
    }
    return false;
}

bool IsPrefix(std::span<const uint8_t> d, size_t at) {
    return at + 4 <= d.size() && d[at] == 0 && d[at + 1] == 0 && d[at + 2] == 1;
}

// Calls visit(code, bytes) for each pack, system header and PES packet,
// bytes being the whole unit (cut at the end of the data); resynchronises
// on the next start code when the layout is lost.
template <class Visit>
void ForEachUnit(std::span<const uint8_t> d, Visit visit) {
    size_t at = 0;
    while (at + 4 <= d.size()) {
        if (!IsPrefix(d, at) || d[at + 3] < 0xB9) {
            ++at;
            continue;
        }
        const uint8_t code = d[at + 3];
        size_t length = 4;
        if (code == 0xBA) {
            uint64_t scr = 0;
            if (!ParsePack(d.subspan(at), &scr, &length)) length = 4;
        } else if (code != 0xB9) {
            if (at + 6 > d.size()) return;
            length = 6 + ((size_t{d[at + 4]} << 8) | d[at + 5]);
        }
        visit(code, d.subspan(at, std::min(length, d.size() - at)));
        at += length;
    }
}

struct StreamKey {
    EsCodec codec = EsCodec::Unknown;
    uint32_t id = 0;            // stream id << 8 | sub-stream id
    size_t header = 0;          // bytes of the private stream 1 header
};

// What a PES packet of stream id `id` carries, given its payload.
StreamKey KeyOf(uint8_t id, std::span<const uint8_t> payload) {
    StreamKey key;
    if (id >= 0xC0 && id <= 0xDF) return {EsCodec::MpegAudio, uint32_t{id} << 8, 0};
    if ((id >= 0xE0 && id <= 0xEF) || id == 0xFD) return {EsCodec::AnyVideo, uint32_t{id} << 8, 0};
    if (id != 0xBD || payload.empty()) return key;
    const uint8_t sub = payload[0];
    const uint32_t full = (uint32_t{id} << 8) | sub;
    if (sub >= 0x80 && sub <= 0x87) return {EsCodec::Ac3, full, 4};
    if (sub >= 0xC0 && sub <= 0xCF) return {EsCodec::Ac3, full, 4};  // E-AC-3 in HD DVD
    if (sub >= 0x88 && sub <= 0x8F) return {EsCodec::Dts, full, 4};
    if (sub >= 0xA0 && sub <= 0xA7) return {EsCodec::DvdLpcm, full, 7};
    return key;  // sub-pictures and others are not reported
}

}  // namespace

bool DemuxProgramStream(std::span<const uint8_t> head, std::span<const uint8_t> tail, Demuxed* out) {
    bool sawPack = false;
    std::vector<uint32_t> ids;  // stream key id per stream, in order of appearance
    ForEachUnit(head, [&](uint8_t code, std::span<const uint8_t> unit) {
        if (code == 0xBA) {
            uint64_t scr = 0;
            size_t length = 0;
            if (!ParsePack(unit, &scr, &length)) return;
            sawPack = true;
            if (!out->haveFirst) out->first = scr, out->haveFirst = true;
            return;
        }
        PesHeader header;
        if (code < 0xBC || !ParsePesHeader(unit, &header)) return;
        const std::span<const uint8_t> payload = unit.subspan(header.payloadOffset);
        const StreamKey key = KeyOf(code, payload);
        if (key.codec == EsCodec::Unknown || payload.size() < key.header) return;
        auto found = std::find(ids.begin(), ids.end(), key.id);
        size_t index = static_cast<size_t>(found - ids.begin());
        if (found == ids.end()) {
            if (ids.size() >= kMaxStreams) return;
            ids.push_back(key.id);
            out->streams.push_back(std::make_unique<ElementaryStream>(key.codec, key.id));
        }
        ElementaryStream& stream = *out->streams[index];
        if (key.codec == EsCodec::DvdLpcm) stream.SetLpcmInfo(payload[5]);
        if (header.hasPts) stream.AddTimeStamp(header.pts);
        stream.AddPayload(payload.subspan(key.header));
    });
    if (!sawPack) {
        out->streams.clear();
        return false;
    }
    ForEachUnit(tail, [&](uint8_t code, std::span<const uint8_t> unit) {
        uint64_t scr = 0;
        size_t length = 0;
        if (code == 0xBA) {
            if (ParsePack(unit, &scr, &length)) out->last = scr, out->haveLast = true;
            return;
        }
        PesHeader header;
        if (code < 0xBC || !ParsePesHeader(unit, &header) || !header.hasPts) return;
        const StreamKey key = KeyOf(code, unit.subspan(header.payloadOffset));
        auto found = std::find(ids.begin(), ids.end(), key.id);
        if (key.codec != EsCodec::Unknown && found != ids.end())
            out->streams[static_cast<size_t>(found - ids.begin())]->AddTailTimeStamp(header.pts);
    });
    Program program;
    program.number = 1;
    for (size_t i = 0; i < out->streams.size(); ++i) {
        out->streams[i]->Describe();
        (out->streams[i]->IsVideo() ? program.video : program.audio).push_back(i);
    }
    out->programs.push_back(program);
    return true;
}

bool DemuxVideoElementaryStream(std::span<const uint8_t> head, uint64_t fileSize, Demuxed* out,
                                uint64_t* duration100ns) {
    if (head.size() < 12 || !IsPrefix(head, 0) || head[3] != 0xB3) return false;
    auto stream = std::make_unique<ElementaryStream>(EsCodec::Mpeg12Video, 0xE0);
    stream->AddPayload(head);
    stream->Describe();
    const VideoProperties& v = stream->Video();
    if (v.width == 0 || v.frameRate <= 0) return false;
    *duration100ns = 0;
    if (head.size() >= fileSize) {
        // The whole file is at hand: count the pictures (start code 00).
        uint64_t pictures = 0;
        for (size_t at = 0; at + 3 < head.size(); ++at) {
            if (head[at] == 0 && head[at + 1] == 0 && head[at + 2] == 1 && head[at + 3] == 0) ++pictures;
        }
        *duration100ns = static_cast<uint64_t>(static_cast<double>(pictures) * 1e7 / v.frameRate);
    } else if (v.bitRate != 0) {
        *duration100ns = static_cast<uint64_t>(static_cast<double>(fileSize) * 8 * 1e7 / v.bitRate);
    }
    Program program;
    program.number = 1;
    program.video.push_back(0);
    out->streams.push_back(std::move(stream));
    out->programs.push_back(program);
    return true;
}

}  // namespace zan::mxpar

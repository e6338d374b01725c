#include "StereoSignalling.h"

#include "SplitterApi.h"
#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan::splitter {
namespace {

constexpr uint8_t kNalSei = 6;
constexpr uint8_t kNalSubsetSps = 15;
constexpr uint8_t kNalSliceExtension = 20;
constexpr uint32_t kSeiFramePacking = 45;
constexpr uint8_t kStreamTypeH264 = 0x1B;
constexpr uint8_t kStreamTypeMvc = 0x20;
// SEI NAL units are short; user data of some encoders runs to a few KiB.
constexpr size_t kMaxSeiBytes = 16 * 1024;
// Enough for the first frames of a stream; the head read bounds it as well.
constexpr size_t kMaxNalUnits = 4096;

// frame_packing_arrangement_type values.
constexpr uint32_t kPackingSideBySide = 3;
constexpr uint32_t kPackingTopAndBottom = 4;
constexpr uint32_t kPacking2d = 6;

enum class Packing { None, Cancelled, Found };

// frame_packing_arrangement( payloadSize ): id ue(v), cancel flag, then
// type u(7), quincunx_sampling_flag u(1), content_interpretation_type u(6).
Packing ReadFramePacking(std::span<const uint8_t> payload, StereoSignalling* out) {
    BitReader br(payload.data(), static_cast<int32_t>(payload.size()));
    ReadUe(&br);
    if (ReadFlag(&br) != 0) return br.failed ? Packing::None : Packing::Cancelled;
    const uint32_t type = ReadBits(7, &br);
    ReadFlag(&br);
    const uint32_t interpretation = ReadBits(6, &br);
    if (br.failed) return Packing::None;
    if (type == kPacking2d) return Packing::Cancelled;
    out->found = true;
    out->value = interpretation;
    if (type == kPackingSideBySide) out->arrangement = kSplitterArrangementSideBySide;
    else if (type == kPackingTopAndBottom) out->arrangement = kSplitterArrangementTopAndBottom;
    else out->arrangement = kSplitterArrangementNone;  // checkerboard, rows, columns, frames, tiles
    return Packing::Found;
}

// sei_rbsp: messages of (type, size, payload) until the trailing bits.
// True when a frame packing message was found (cancelled or not).
bool ReadSei(std::span<const uint8_t> rbsp, StereoSignalling* out) {
    size_t at = 1;  // NAL header
    while (at < rbsp.size() && rbsp[at] != 0x80) {
        uint32_t type = 0, size = 0;
        while (at < rbsp.size() && rbsp[at] == 0xFF) type += 255, ++at;
        if (at >= rbsp.size()) return false;
        type += rbsp[at++];
        while (at < rbsp.size() && rbsp[at] == 0xFF) size += 255, ++at;
        if (at >= rbsp.size()) return false;
        size += rbsp[at++];
        if (size > rbsp.size() - at) return false;
        if (type == kSeiFramePacking) {
            StereoSignalling packing;
            const Packing p = ReadFramePacking(rbsp.subspan(at, size), &packing);
            if (p == Packing::Found) *out = packing;
            if (p != Packing::None) return true;
        }
        at += size;
    }
    return false;
}

}  // namespace

StereoSignalling ReadH264Stereo(std::span<const uint8_t> annexB) {
    StereoSignalling result;
    bool multiview = false;
    size_t units = 0;
    ForEachStartCode(annexB, [&](uint8_t header, std::span<const uint8_t> nal) {
        const uint8_t type = header & 0x1F;
        if (type == kNalSubsetSps || type == kNalSliceExtension) multiview = true;
        if (type == kNalSei && ReadSei(UnescapeNal(nal, kMaxSeiBytes), &result)) return true;
        return ++units >= kMaxNalUnits;
    });
    if (multiview && result.arrangement == kSplitterArrangementNone) {
        result.found = true;
        result.arrangement = kSplitterArrangementMultiview;
        result.value = 0;
    }
    return result;
}

std::vector<ProgramElements> CollectElements(const mxpar::Demuxed& demuxed) {
    std::vector<ProgramElements> programs;
    for (const mxpar::Program& program : demuxed.programs) {
        ProgramElements p;
        p.number = program.number;
        bool hasDependentView = false;
        for (const mxpar::PmtEntry& entry : program.entries) {
            if (entry.type != kStreamTypeH264 && entry.type != kStreamTypeMvc) continue;
            Element e;
            e.pid = entry.pid;
            e.streamType = entry.type;
            if (entry.type == kStreamTypeMvc) {
                hasDependentView = true;
                e.dependentView = true;
                e.stereo = {true, kSplitterArrangementMultiview, 0};
            } else {
                for (size_t index : program.video) {
                    const mxpar::ElementaryStream& s = *demuxed.streams[index];
                    if (s.Id() == entry.pid && s.Codec() == mxpar::EsCodec::H264) {
                        e.stereo = ReadH264Stereo(s.Payload());
                        break;
                    }
                }
            }
            p.elements.push_back(e);
        }
        // The base view of an MVC pair says so even when its own NAL units
        // carry no multiview signalling (the extension sits on its own PID).
        for (Element& e : p.elements) {
            if (!hasDependentView || e.dependentView || e.stereo.arrangement != kSplitterArrangementNone) continue;
            e.stereo = {true, kSplitterArrangementMultiview, 0};
        }
        programs.push_back(std::move(p));
    }
    return programs;
}

}  // namespace zan::splitter

// MPEG-2 transport streams (ISO/IEC 13818-1 2.4.3): 188-byte packets,
// optionally behind a 4-byte time code (192, Blu-ray) or followed by 16 or
// 20 bytes of error correction (204, 208). PAT (PID 0) lists the programs
// and their PMT PIDs; each PMT lists the elementary streams.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "Demuxed.h"
#include "PesPacket.h"

namespace zan::mxpar {
namespace {

constexpr uint32_t kPacketSizes[4] = {188, 192, 204, 208};
constexpr size_t kTsPacket = 188;
constexpr uint16_t kNullPid = 0x1FFF;
constexpr size_t kMaxSection = 1024 + 3;  // PAT and PMT sections are at most 1021 bytes
// Bytes gathered for one PES packet; a longer packet is cut here and its beginning is still used.
constexpr size_t kMaxPesBuffer = 64 * 1024;
constexpr size_t kMaxPrograms = 256;
// FindPacketLayout looks for a first sync byte this far.
constexpr size_t kLayoutWindow = 8 * 1024;
// Limits the streams of all programs together and, separately, the entries kept for one program.
constexpr size_t kMaxStreams = 256;

// One parsed packet. payload is a view into the scanned bytes, so it must not outlive them; it
// stays empty when the packet carries none.
struct Packet {
    uint16_t pid = 0;
    bool unitStart = false;
    bool hasPcr = false;
    uint64_t pcr = 0;  // 90 kHz base
    std::span<const uint8_t> payload;
};

// False for a packet whose header or adaptation field does not fit.
bool ParsePacket(std::span<const uint8_t> p, Packet* out) {
    if (p.size() < kTsPacket || p[0] != 0x47) return false;
    *out = Packet{};
    out->pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
    out->unitStart = (p[1] & 0x40) != 0;
    const uint8_t control = (p[3] >> 4) & 3;
    size_t at = 4;
    // Bit 2 of control announces an adaptation field (a length byte, then that many bytes), bit 1
    // a payload after it.
    if (control & 2) {
        const size_t length = p[4];
        // A length of 183 gives at = 5 + 183 = 188, an empty payload; anything larger would make
        // kTsPacket - at wrap around.
        if (length > 183) return false;
        // The PCR needs the flags byte and 6 more bytes, hence 7. With length 0, p[5] is already
        // payload and not a flags byte.
        if (length >= 7 && (p[5] & 0x10)) {
            out->hasPcr = true;
            // 33 bits: four whole bytes and the top bit of p[10]. Bytes 00 00 01 02 80 give 512 +
            // 4 + 1 = 517. The finer extension that follows is left out.
            out->pcr = (uint64_t{p[6]} << 25) | (uint64_t{p[7]} << 17) | (uint64_t{p[8]} << 9) |
                       (uint64_t{p[9]} << 1) | (p[10] >> 7);
        }
        at = 5 + length;
    }
    if (control & 1) out->payload = p.subspan(at, kTsPacket - at);
    return true;
}

// Calls visit for every packet in data, resynchronising on a lost sync
// byte (the tail of a file may start inside a packet, or inside a stretch
// of garbage or zeros).
template <class Visit>
void ForEachPacket(std::span<const uint8_t> data, Visit visit) {
    size_t at = 0;
    uint32_t size = 0;
    bool inSync = false;
    while (at + kTsPacket <= data.size()) {
        // size is still 0 until a layout is found, so the first round has to come through here as
        // well. A layout found at offset 0 is fine: the next round then parses that packet.
        if (!inSync || data[at] != 0x47) {
            size_t next = 0;
            if (!FindPacketLayout(data.subspan(at), &next, &size)) {
                // No sync byte in this window begins a layout, so the whole window can be skipped.
                at += kLayoutWindow;
                inSync = false;
                continue;
            }
            at += next;
            inSync = true;
            continue;
        }
        Packet packet;
        if (ParsePacket(data.subspan(at, kTsPacket), &packet)) visit(packet);
        // at points at sync bytes, not at time codes, so the same step suits all four sizes. A
        // packet that fails to parse is stepped over without losing sync.
        at += size;
    }
}

// A PSI section gathered across packets.
struct SectionBuffer {
    // Once Add has returned true, this holds exactly one section, until the next unit start clears
    // it.
    std::vector<uint8_t> bytes;
    bool open = false;

    // Returns true when a whole section is in bytes.
    bool Add(const Packet& packet) {
        std::span<const uint8_t> payload = packet.payload;
        if (packet.unitStart) {
            // The pointer field counts the bytes before the new section. If it ends exactly at the
            // payload's end, the section opens empty and fills from the next packet.
            if (payload.empty() || size_t{payload[0]} + 1 > payload.size()) return false;
            payload = payload.subspan(size_t{payload[0]} + 1);  // pointer field
            bytes.clear();
            open = true;
        }
        // A continuation without a start seen, or after a finished or dropped section, is ignored.
        if (!open) return false;
        const size_t room = kMaxSection - std::min(kMaxSection, bytes.size());
        bytes.insert(bytes.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(std::min(room, payload.size())));
        // The length field ends at byte 2, so wait for more until it is complete.
        if (bytes.size() < 3) return false;
        // The 12-bit length counts the bytes after itself: 00 B0 0D gives 3 + 13 = 16, a PAT with
        // one program.
        const size_t length = 3 + (((bytes[1] & 0x0F) << 8) | bytes[2]);
        if (bytes.size() < length) {
            if (bytes.size() >= kMaxSection) open = false;  // longer than any PSI section: drop it
            return false;
        }
        // Cuts off what follows the section in the packet, such as stuffing, so the parsers can
        // count the CRC back from the end.
        bytes.resize(length);
        open = false;
        return true;
    }
};

// The stream's codec from its PMT stream type and descriptors; Unknown for
// streams the engine does not report (subtitles, data, teletext).
EsCodec CodecOf(uint8_t type, std::span<const uint8_t> descriptors) {
    switch (type) {
    case 0x01: case 0x02: return EsCodec::Mpeg12Video;
    case 0x10: return EsCodec::Mpeg4Video;
    case 0x1B: return EsCodec::H264;
    case 0x24: return EsCodec::Hevc;
    case 0xEA: return EsCodec::Vc1;
    case 0x03: case 0x04: return EsCodec::MpegAudio;
    case 0x0F: return EsCodec::Adts;
    case 0x11: return EsCodec::Latm;
    case 0x80: return EsCodec::BdLpcm;
    case 0x81: case 0x84: case 0x87: case 0xA1: return EsCodec::Ac3;
    case 0x82: case 0x85: case 0x86: case 0xA2: return EsCodec::Dts;
    default: break;
    }
    if (type != 0x06) return EsCodec::Unknown;
    // Private data: the descriptors say what it is.
    for (size_t at = 0; at + 2 <= descriptors.size();) {
        const uint8_t tag = descriptors[at];
        const size_t length = descriptors[at + 1];
        // A descriptor that runs past the list ends the search; the stream is then Unknown.
        if (at + 2 + length > descriptors.size()) break;
        const std::span<const uint8_t> body = descriptors.subspan(at + 2, length);
        if (tag == 0x6A || tag == 0x7A) return EsCodec::Ac3;
        if (tag == 0x7B) return EsCodec::Dts;
        // A registration descriptor: its first 4 bytes are a four-character format identifier,
        // compared here as a big-endian number.
        if (tag == 0x05 && length >= 4) {
            const uint32_t id = (uint32_t{body[0]} << 24) | (uint32_t{body[1]} << 16) | (body[2] << 8) | body[3];
            if (id == 0x41432D33 || id == 0x45414333) return EsCodec::Ac3;  // "AC-3", "EAC3"
            if (id == 0x44545331 || id == 0x44545332 || id == 0x44545333) return EsCodec::Dts;  // "DTS1".."DTS3"
            if (id == 0x56432D31) return EsCodec::Vc1;                                          // "VC-1"
            if (id == 0x48455643) return EsCodec::Hevc;                                         // "HEVC"
        }
        at += 2 + length;
    }
    return EsCodec::Unknown;
}

// What the descriptors of one program map entry say beyond its codec: the
// language (ISO 639 language descriptor 0x0A: per language 3 letters and
// an audio type) and whether it is a subtitle stream (subtitling
// descriptor 0x59: per language 3 letters, subtitling_type, composition
// and ancillary page ids; teletext descriptor 0x56: per page 3 letters,
// teletext_type (5 bits) and magazine (3), page number). The first entry
// of each list is taken.
struct EsDescriptors {
    std::string language;
    bool subtitling = false;
    bool teletext = false;
    uint8_t subtitleType = 0;
};

std::string LanguageCode(std::span<const uint8_t> letters) {
    for (uint8_t c : letters) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return {};
    }
    return std::string(letters.begin(), letters.end());
}

EsDescriptors ReadEsDescriptors(std::span<const uint8_t> descriptors) {
    EsDescriptors out;
    for (size_t at = 0; at + 2 <= descriptors.size();) {
        const uint8_t tag = descriptors[at];
        const size_t length = descriptors[at + 1];
        if (at + 2 + length > descriptors.size()) break;
        const std::span<const uint8_t> body = descriptors.subspan(at + 2, length);
        at += 2 + length;
        if (body.size() < 4) continue;
        const std::string code = LanguageCode(body.subspan(0, 3));
        if (tag == 0x0A && out.language.empty()) {
            out.language = code;
        } else if (tag == 0x59 && !out.subtitling && !out.teletext) {
            out.subtitling = true;
            out.subtitleType = body[3];
            if (!code.empty()) out.language = code;
        } else if (tag == 0x56 && !out.subtitling && !out.teletext) {
            out.teletext = true;
            out.subtitleType = static_cast<uint8_t>(body[3] >> 3);
            if (!code.empty()) out.language = code;
        }
    }
    return out;
}

// A subtitle stream's codec: private data with a subtitling or teletext
// descriptor, or the Blu-ray graphics and text subtitle stream types.
std::optional<SubtitleCodec> SubtitleCodecOf(uint8_t type, const EsDescriptors& d) {
    if (type == 0x06 && d.subtitling) return SubtitleCodec::Dvb;
    if (type == 0x06 && d.teletext) return SubtitleCodec::Teletext;
    if (type == 0x90) return SubtitleCodec::Pgs;
    if (type == 0x92) return SubtitleCodec::HdmvText;
    return std::nullopt;
}

// Demultiplexes in three passes that must run in this order: ReadTables finds programs and PIDs,
// ReadStreams feeds the head's payload to the streams, ReadTail collects the last times. The later
// passes look packets up in streamOfPid_ and pcrPid_, which ReadTables fills.
class TsDemuxer {
public:
    explicit TsDemuxer(Demuxed* out) : out_(*out) {}

    void ReadTables(std::span<const uint8_t> head);
    void ReadStreams(std::span<const uint8_t> head);
    void ReadTail(std::span<const uint8_t> tail);

private:
    void ParsePat(const std::vector<uint8_t>& s);
    void ParsePmt(uint16_t pid, const std::vector<uint8_t>& s);
    void FinishPes(uint16_t pid);

    Demuxed& out_;
    // pmtPids_, pmtRead_, pcrPids_ and out_.programs share one index per program, so out_.programs
    // must be empty at the start and all four must grow together.
    std::vector<uint16_t> pmtPids_;        // in PAT order, one per program
    std::vector<bool> pmtRead_;
    std::vector<uint16_t> pcrPids_;
    // Index into out_.streams; programs that name the same PID share one stream.
    std::map<uint16_t, size_t> streamOfPid_;
    // The PES packet being gathered for each PID, empty between packets.
    std::map<uint16_t, std::vector<uint8_t>> pes_;
    uint16_t pcrPid_ = kNullPid;  // the first program's clock
    bool patRead_ = false;
};

// Takes the first PAT section and ignores later ones, since the table is repeated throughout a
// stream. 12 bytes are the 8-byte header and the CRC.
void TsDemuxer::ParsePat(const std::vector<uint8_t>& s) {
    if (s.size() < 12 || s[0] != 0x00 || patRead_) return;
    patRead_ = true;
    const size_t end = s.size() - 4;  // CRC
    // Each entry is 4 bytes: 00 01 E1 00 is program 1 with its PMT on PID 0x100, the top three
    // bits being masked off.
    for (size_t at = 8; at + 4 <= end && out_.programs.size() < kMaxPrograms; at += 4) {
        const uint32_t number = (uint32_t{s[at]} << 8) | s[at + 1];
        const uint16_t pid = static_cast<uint16_t>(((s[at + 2] & 0x1F) << 8) | s[at + 3]);
        // Program 0 names the network PID; a PMT cannot sit on the PAT's
        // own PID or the null PID, nor on a PID named already.
        if (number == 0 || pid == 0 || pid == kNullPid) continue;
        if (std::find(pmtPids_.begin(), pmtPids_.end(), pid) != pmtPids_.end()) continue;
        Program program;
        program.number = number;
        out_.programs.push_back(program);
        pmtPids_.push_back(pid);
        pmtRead_.push_back(false);
        pcrPids_.push_back(kNullPid);
    }
}

void TsDemuxer::ParsePmt(uint16_t pid, const std::vector<uint8_t>& s) {
    if (s.size() < 16 || s[0] != 0x02) return;
    const uint32_t number = (uint32_t{s[3]} << 8) | s[4];
    for (size_t p = 0; p < pmtPids_.size(); ++p) {
        if (pmtPids_[p] != pid || pmtRead_[p] || out_.programs[p].number != number) continue;
        pmtRead_[p] = true;
        pcrPids_[p] = static_cast<uint16_t>(((s[8] & 0x1F) << 8) | s[9]);
        const size_t end = s.size() - 4;
        size_t at = 12 + (((s[10] & 0x0F) << 8) | s[11]);
        Program& program = out_.programs[p];
        while (at + 5 <= end) {
            const uint8_t type = s[at];
            const uint16_t esPid = static_cast<uint16_t>(((s[at + 1] & 0x1F) << 8) | s[at + 2]);
            const size_t infoLength = ((s[at + 3] & 0x0F) << 8) | s[at + 4];
            if (at + 5 + infoLength > end) break;
            const std::span<const uint8_t> descriptors = std::span<const uint8_t>(s).subspan(at + 5, infoLength);
            const EsCodec codec = CodecOf(type, descriptors);
            const EsDescriptors facts = ReadEsDescriptors(descriptors);
            at += 5 + infoLength;
            if (program.entries.size() < kMaxStreams) program.entries.push_back({type, esPid});
            const bool isTable = esPid == 0 || std::find(pmtPids_.begin(), pmtPids_.end(), esPid) != pmtPids_.end();
            if (isTable || esPid == kNullPid) continue;
            if (codec == EsCodec::Unknown) {
                const std::optional<SubtitleCodec> subtitle = SubtitleCodecOf(type, facts);
                if (subtitle && out_.subtitles.size() < kMaxStreams) {
                    program.subtitles.push_back(out_.subtitles.size());
                    out_.subtitles.push_back({*subtitle, esPid, facts.language, facts.subtitleType});
                }
                continue;
            }
            auto found = streamOfPid_.find(esPid);
            size_t index = 0;
            if (found != streamOfPid_.end()) {
                index = found->second;
            } else {
                if (out_.streams.size() >= kMaxStreams) continue;
                index = out_.streams.size();
                out_.streams.push_back(std::make_unique<ElementaryStream>(codec, esPid));
                out_.streams.back()->SetLanguage(facts.language);
                streamOfPid_[esPid] = index;
            }
            (out_.streams[index]->IsVideo() ? program.video : program.audio).push_back(index);
        }
        return;
    }
}

// Gathers sections per PID and hands whole ones to the parsers. PMT PIDs become known with the
// PAT, so PMT packets ahead of it are passed over and a later repeat is used.
void TsDemuxer::ReadTables(std::span<const uint8_t> head) {
    std::map<uint16_t, SectionBuffer> sections;
    ForEachPacket(head, [&](const Packet& packet) {
        const bool isPat = packet.pid == 0;
        const bool isPmt = std::find(pmtPids_.begin(), pmtPids_.end(), packet.pid) != pmtPids_.end();
        if (!isPat && !isPmt) return;
        SectionBuffer& buffer = sections[packet.pid];
        if (!buffer.Add(packet)) return;
        if (isPat) ParsePat(buffer.bytes);
        else ParsePmt(packet.pid, buffer.bytes);
    });
    // Picks the first program in PAT order that names a clock PID; pcrPid_ stays kNullPid if none
    // does.
    for (size_t p = 0; p < pcrPids_.size(); ++p) {
        if (pcrPids_[p] != kNullPid) {
            pcrPid_ = pcrPids_[p];
            break;
        }
    }
}

// Parses the gathered PES packet, passes its time stamp and payload to the stream, and empties the
// buffer. Bytes without a valid header are dropped.
void TsDemuxer::FinishPes(uint16_t pid) {
    auto buffer = pes_.find(pid);
    if (buffer == pes_.end() || buffer->second.empty()) return;
    // The lookup finds an entry because ReadStreams gathers bytes just for PIDs in streamOfPid_.
    ElementaryStream& stream = *out_.streams[streamOfPid_[pid]];
    PesHeader header;
    if (ParsePesHeader(buffer->second, &header)) {
        if (header.hasPts) stream.AddTimeStamp(header.pts);
        stream.AddPayload(std::span<const uint8_t>(buffer->second).subspan(header.payloadOffset));
    }
    buffer->second.clear();
}

// Joins the payloads of each stream's packets into PES packets. A packet's end is recognised by
// the next unit start on its PID, not by its length field, which may be 0 for video.
void TsDemuxer::ReadStreams(std::span<const uint8_t> head) {
    ForEachPacket(head, [&](const Packet& packet) {
        if (packet.hasPcr && packet.pid == pcrPid_ && !out_.haveFirst) {
            out_.first = packet.pcr;
            out_.haveFirst = true;
        }
        auto found = streamOfPid_.find(packet.pid);
        if (found == streamOfPid_.end() || out_.streams[found->second]->PayloadFull()) return;
        std::vector<uint8_t>& buffer = pes_[packet.pid];
        if (packet.unitStart) {
            // Clears the same vector that buffer refers to, so the insert below starts the new
            // packet in an empty buffer.
            FinishPes(packet.pid);
        } else if (buffer.empty()) {
            return;  // the middle of a packet whose start was not seen
        }
        const size_t room = kMaxPesBuffer - std::min(kMaxPesBuffer, buffer.size());
        buffer.insert(buffer.end(), packet.payload.begin(),
                      packet.payload.begin() + static_cast<std::ptrdiff_t>(std::min(room, packet.payload.size())));
    });
    // The last packet of each PID has no following start to finish it. FinishPes adds nothing to
    // pes_, so looping over it here is sound.
    for (auto& [pid, bytes] : pes_) FinishPes(pid);
}

void TsDemuxer::ReadTail(std::span<const uint8_t> tail) {
    ForEachPacket(tail, [&](const Packet& packet) {
        // Overwritten by each later PCR, so the last one in the tail remains; ReadStreams keeps
        // the first one instead.
        if (packet.hasPcr && packet.pid == pcrPid_) out_.last = packet.pcr, out_.haveLast = true;
        auto found = streamOfPid_.find(packet.pid);
        PesHeader header;
        // Nothing is gathered here: the PES header has to fit in the packet that starts it. An
        // MPEG-2 header with just a PTS takes 9 + 5 = 14 bytes.
        if (found != streamOfPid_.end() && packet.unitStart && ParsePesHeader(packet.payload, &header) &&
            header.hasPts) {
            out_.streams[found->second]->AddTailTimeStamp(header.pts);
        }
    });
}

}  // namespace

// Tries each 0x47 in the window as a first sync byte, with every packet size in turn. For 192-byte
// packets first is the sync byte behind the time code, so 4 in a file that starts on a packet.
bool FindPacketLayout(std::span<const uint8_t> data, size_t* first, uint32_t* packetSize) {
    const size_t limit = std::min<size_t>(data.size(), kLayoutWindow);
    for (size_t s = 0; s < limit; ++s) {
        const void* sync = std::memchr(data.data() + s, 0x47, limit - s);
        if (sync == nullptr) return false;
        s = static_cast<size_t>(static_cast<const uint8_t*>(sync) - data.data());
        for (uint32_t size : kPacketSizes) {
            // Five packets in a row, or as many as the bytes hold (at least two).
            int seen = 1;
            size_t at = s + size;
            while (seen < 5 && at < data.size() && data[at] == 0x47) ++seen, at += size;
            // With 400 bytes and syncs at 0, 188 and 376, seen reaches 3 and at 564, past the end,
            // so 188 is accepted. A lone 0x47 near the end is not enough.
            if (seen == 5 || (seen >= 2 && at >= data.size())) {
                *first = s;
                *packetSize = size;
                return true;
            }
        }
    }
    return false;
}

// Returns false, leaving out untouched, when head has no packet layout. With a layout but no PAT
// it returns true and adds no programs.
bool DemuxTransportStream(std::span<const uint8_t> head, std::span<const uint8_t> tail, Demuxed* out) {
    size_t first = 0;
    uint32_t size = 0;
    if (!FindPacketLayout(head, &first, &size)) return false;
    TsDemuxer demuxer(out);
    demuxer.ReadTables(head);
    demuxer.ReadStreams(head);
    demuxer.ReadTail(tail);
    // Describe comes last, when each stream has received its payload and time stamps from both
    // head and tail.
    for (auto& stream : out->streams) stream->Describe();
    return true;
}

}  // namespace zan::mxpar

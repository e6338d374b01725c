// What a demuxer hands the engine: the elementary streams, the programs
// that group them, and the first and last clock values of the file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ElementaryStream.h"

namespace zan::mxpar {

// One entry of a program map table: the stream type and the PID.
struct PmtEntry {
    uint8_t type = 0;
    uint16_t pid = 0;
};

// A subtitle stream as its program map entry describes it; its packets
// are not read.
enum class SubtitleCodec { Dvb, Teletext, Pgs, HdmvText };
struct SubtitleStream {
    SubtitleCodec codec = SubtitleCodec::Dvb;
    uint16_t pid = 0;
    std::string language;  // ISO 639-2, empty when none
    uint8_t type = 0;      // subtitling_type or teletext_type
};

struct Program {
    uint32_t number = 0;
    // Every elementary stream the PMT lists, those the engine does not
    // report included, in the PMT's order.
    std::vector<PmtEntry> entries;
    // Indices into Demuxed::streams, in the container's order.
    std::vector<size_t> video;
    std::vector<size_t> audio;
    // Indices into Demuxed::subtitles.
    std::vector<size_t> subtitles;
};

struct Demuxed {
    std::vector<std::unique_ptr<ElementaryStream>> streams;
    std::vector<SubtitleStream> subtitles;
    std::vector<Program> programs;
    // 90 kHz clock values at the head and the tail (PCR or SCR, else PTS).
    bool haveFirst = false, haveLast = false;
    uint64_t first = 0, last = 0;

    // The span of the presentation time stamps, from the earliest at the
    // head to the end of the latest access unit at the tail; else the span
    // of the clock references; 0 when neither is known.
    uint64_t Ticks() const;
};

// MPEG-2 transport streams, packets of 188, 192, 204 or 208 bytes. head is
// the start of the file and tail its end (they may be the same bytes).
// False when the head holds no transport stream packets.
bool DemuxTransportStream(std::span<const uint8_t> head, std::span<const uint8_t> tail, Demuxed* out);

// The first sync byte of at least five packets in a row (or of every
// packet to the end, two at least) and their size; false when there is
// none in the first 8 KiB.
bool FindPacketLayout(std::span<const uint8_t> data, size_t* first, uint32_t* packetSize);

// MPEG-1 system streams and MPEG-2 program streams (VOB, EVO). False when
// the head holds no pack header.
bool DemuxProgramStream(std::span<const uint8_t> head, std::span<const uint8_t> tail, Demuxed* out);

// MPEG-1/2 video without a system layer; fileSize gives the duration when
// the head is not the whole file.
bool DemuxVideoElementaryStream(std::span<const uint8_t> head, uint64_t fileSize, Demuxed* out,
                                uint64_t* duration100ns);

}  // namespace zan::mxpar

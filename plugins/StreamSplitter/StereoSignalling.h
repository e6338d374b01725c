// Stereoscopic signalling of H.264 video: the frame packing arrangement SEI
// message (ITU-T H.264 D.1.26 / D.2.26) and the NAL units of multiview
// coding (subset sequence parameter sets, type 15; coded slice extensions,
// type 20; Annex H). The splitter reads them from the first payload bytes
// of each H.264 stream of a transport stream.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Demuxed.h"

namespace zan::splitter {

struct StereoSignalling {
    bool found = false;       // frame packing (other than 2D) or multiview coding
    uint32_t arrangement = 0;  // kSplitterArrangement*
    uint32_t value = 0;        // frame packing content interpretation type
};

// Reads the NAL units of an H.264 byte stream (start codes) up to the
// first frame packing SEI that is not cancelled, or to the end.
StereoSignalling ReadH264Stereo(std::span<const uint8_t> annexB);

// One H.264 video element of a program: a base stream (PMT stream type
// 0x1B) or an MVC dependent view (0x20).
struct Element {
    uint16_t pid = 0;
    uint8_t streamType = 0;
    bool dependentView = false;
    StereoSignalling stereo;
};

struct ProgramElements {
    uint32_t number = 0;
    std::vector<Element> elements;
};

// The H.264 video elements of every program of a demuxed transport stream,
// in PMT order. A base stream of a program that also carries an MVC
// dependent view is multiview coded.
std::vector<ProgramElements> CollectElements(const mxpar::Demuxed& demuxed);

}  // namespace zan::splitter

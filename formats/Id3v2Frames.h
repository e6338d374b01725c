// The frames of an ID3v2 tag body held in memory (versions 2.2 to 2.4),
// and the layout of the attached-picture and comment frames.
//
// Frame header: v2.3 and v2.4 a 4-character identifier, a u32 size (plain
// big-endian in v2.3, syncsafe in v2.4) and two flag bytes; v2.2 a
// 3-character identifier and a 24-bit size, no flags. v2.2 identifiers are
// given here under their v2.3 names ("TT2" as "TIT2", "PIC" as "APIC").
// Unsynchronisation (a 00 stuffed after every FF) is undone: over the whole
// body in v2.2 and v2.3 when the tag header says so, per frame in v2.4. An
// extended header is stepped over. Compressed and encrypted frames are
// left out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "io/ByteView.h"

namespace zan {

struct Id3v2Frame {
    char id[5] = {};
    std::span<const uint8_t> body;
};

// Frames walked in one tag; the walk stops there.
inline constexpr size_t kMaxId3v2Frames = 512;

// The frames of body (the bytes after the 10-byte tag header), in file
// order. body is modified where unsynchronisation is undone; the frames
// point into it. Padding (a zero byte where an identifier should be) and a
// frame that runs past the body end the list.
std::vector<Id3v2Frame> Id3v2FramesOf(uint8_t major, uint8_t flags, std::vector<uint8_t>& body);

// Whether a frame is wanted, by its (v2.3-style) identifier.
using Id3v2FrameFilter = std::function<bool(const char* id)>;

// The same walk over a tag body read from a view, for a reader that wants
// a few frames of a tag that may hold large ones (pictures): the frames
// wanted refuses are stepped over unread, the others read one at a time
// and handed to onFrame (the frame's bytes last until it returns). A v2.2
// or v2.3 tag unsynchronised as a whole counts its frame sizes after
// resynchronisation, so its body is read whole, at most maxBody bytes.
void ForEachId3v2Frame(uint8_t major, uint8_t flags, ByteView body, uint64_t maxBody, const Id3v2FrameFilter& wanted,
                       const std::function<void(const Id3v2Frame&)>& onFrame);

// An attached picture: APIC (v2.3, v2.4: encoding, MIME type, NUL, picture
// type, description, data) or v2.2 PIC (encoding, 3-character format,
// picture type, description, data). The description ends with a NUL of
// its encoding's width.
struct Id3Picture {
    uint32_t type = 0;
    std::span<const uint8_t> data;
};
std::optional<Id3Picture> ParseId3Picture(std::span<const uint8_t> body, uint8_t major);

// COMM: encoding, 3-letter language, short description, the text. The
// text comes back with the encoding byte in front, as a text frame's body.
std::vector<uint8_t> Id3CommentText(std::span<const uint8_t> body);

}  // namespace zan

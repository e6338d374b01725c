// ID3 tags as the audio parsers read them: the run of ID3v2 tags at the
// start of a file and the frame walk for the title, artist, genre and album
// text frames, the ID3v1 tag in the last 128 bytes of a file, and text
// frame decoding. The tag header and the genre table are shared readers
// (formats/).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/AttributeStore.h"
#include "formats/Id3Genres.h"
#include "formats/Id3v2Header.h"
#include "io/ByteView.h"

namespace zan {

// The ID3v2 tags one after the other from the view's position: end is the
// first byte after the last tag; complete is false when a tag's body runs
// past the end of the view (end is then the view's end). onTag(body,
// header) runs for every whole tag, with a view of its body.
struct Id3v2Run {
    uint64_t end = 0;
    bool complete = true;
};
Id3v2Run WalkId3v2Tags(ByteView file, const std::function<void(ByteView body, const Id3v2Header&)>& onTag);

// Walks the frames of one tag body (the view, header.bodySize bytes unless
// the file ends sooner) with the shared frame walk and decodes the TIT2,
// TPE1, TCON and TALB frames into keys 101, 102, 103 and 104. Other frames
// are stepped over without being read. Only tags whose version bytes
// (major, revision) read as a little-endian 16-bit value of at least 3 and
// whose body exceeds 10 bytes are walked; all but v2.4 have v2.3 frames.
void ReadId3v2Frames(ByteView body, const Id3v2Header& header, AttributeStore& attributes);

// The text of one text frame body (encoding byte first) as it is stored
// under key; nullopt when the body holds no decodable text. Encoding 0 is
// single-byte text in the ANSI code page, 3 is UTF-8, and any other is
// UTF-16 after a byte-order mark, which is searched for from the second
// byte. For key 103 (genre) a number in parentheses, such as "(17)", names
// a genre of the table.
std::optional<std::u16string> DecodeId3TextValue(uint32_t key, std::span<const uint8_t> body);
// The same, stored under key (AttrString); nothing is set when there is no text.
void DecodeId3Text(AttributeStore& attributes, uint32_t key, std::span<const uint8_t> body);

// ID3v1: "TAG", title 30, artist 30, album 30, year 4, comment 30, genre 1.
inline constexpr uint32_t kId3v1Size = 128;
// Sets 101 title, 102 artist, 104 album, 109 year, 107 comment and, for a
// genre byte below 148, 103 genre; false (nothing set) without "TAG".
bool ReadId3v1(std::span<const uint8_t, kId3v1Size> tag, AttributeStore& attributes);

// The ID3v1.1 track number: the comment's last byte when the byte before
// it is 0; 0 when the tag has none.
uint32_t Id3v1TrackNumber(std::span<const uint8_t, kId3v1Size> tag);

}  // namespace zan

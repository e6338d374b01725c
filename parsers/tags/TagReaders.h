// Reading the tags that several audio families share, through the bounded
// view: ID3v2 tags (before FLAC, Monkey's Audio and TrueAudio streams, in
// AIFF and DSDIFF chunks, at the end of DSF files), APEv2 and ID3v1 tags at
// the end of a file, and Vorbis comment blocks. Each sets what it finds
// through a TagWriter.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/ByteView.h"
#include "parsers/tags/TagWriter.h"

namespace zan {

// Bytes of one tag that are read at most (cover art of a few megabytes is
// common); a tag that claims more is read up to here.
inline constexpr uint32_t kMaxTagRead = 16u << 20;

// The fields of a Vorbis comment block, and the cover of its
// METADATA_BLOCK_PICTURE fields.
void WriteVorbisComments(std::span<const uint8_t> block, TagWriter& tags);

// The value of a METADATA_BLOCK_PICTURE comment: a FLAC PICTURE block in
// base64. Decoded only when the writer still wants a picture of its type.
bool IsVorbisPictureName(std::string_view name);
void WriteVorbisCommentPicture(std::string_view base64, TagWriter& tags);

// The ID3v2 tag whose header starts at the view's begin, inside the view:
// its text frames and attached pictures. Returns the bytes the tag takes
// (header, body and a v2.4 footer), 0 when the view does not start with a
// tag header.
uint64_t ReadId3v2Tag(ByteView tag, TagWriter& tags);

// ID3v2 tags one after another from the view's position (at most a few);
// returns the offset of the first byte after them, the position itself
// when there is none. A tag that runs past the end leaves the offset at
// the end of the view.
uint64_t ReadLeadingId3v2Tags(ByteView& file, TagWriter& tags);

// The same without reading the tags: only their headers are read.
uint64_t SkipLeadingId3v2Tags(ByteView& file);

// APEv2 (or APEv1) and ID3v1 tags at the end of the view, which holds
// the file from the start of its audio: the APE tag is read first, the
// ID3v1 tag fills what it left. Returns the offset where the trailing tags
// begin (the view's end when there are none). One read for the last 160
// bytes, one more for the APE items.
uint64_t ReadTrailingTags(ByteView file, TagWriter& tags);

// The tags of a file whose audio starts at audioStart, once its header has
// been found there: the ID3v2 tags before audioStart (when there are any),
// then the APEv2 and ID3v1 tags at the end. Returns where the audio ends
// (where the trailing tags begin).
uint64_t ReadFileTags(SourceHandle& src, uint64_t audioStart, TagWriter& tags);

}  // namespace zan

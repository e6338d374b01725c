// WebP pictures: a RIFF form "WEBP" of chunks (four-character id,
// little-endian 32-bit size, payload padded to an even length).
//
// A simple file holds one chunk: "VP8 " (lossy: a key frame's 3-byte tag,
// the start code 9D 01 2A, then 14-bit width and height, each with 2 bits
// of scale) or "VP8L" (lossless: the byte 2F, then 14 bits of width - 1,
// 14 of height - 1, the alpha flag, a 3-bit version that must be 0). An
// extended file starts with "VP8X": flags (02 animation, 04 XMP, 08 Exif,
// 10 alpha, 20 ICC profile), 3 reserved bytes, 24-bit canvas width - 1 and
// height - 1; then the image chunks, or "ANIM" and one "ANMF" per frame,
// and "EXIF" (an Exif block, with or without "Exif\0\0" before it).
//
// The size is the canvas's (or the one frame's); the frames are counted by
// walking the chunk headers, at most kMaxChunks of them (no frame count
// beyond), and the walk stops at a chunk id that is not printable text.
#pragma once

#include "io/ByteView.h"
#include "plugins/Ingest/IngestClip.h"

namespace zan::ingest {

bool ReadWebp(ByteView file, PictureFacts* facts);

inline constexpr uint32_t kMaxWebpChunks = 4096;

}  // namespace zan::ingest

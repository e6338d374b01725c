#!/usr/bin/env python3
"""Writes the test files of families that no Debian encoder writes, byte by
byte from the published format descriptions:

  dsd/dsf_dsd64_stereo_tags.dsf   DSD stream file, 2 channels at 2.8224 MHz,
                                  0.1 s of DSD silence, an ID3v2.3 tag at the end
  dsd/dff_dsd64_stereo.dff        DSDIFF 1.5, the same sound, DIIN artist and title
  ape/ape_3990_16bit.ape     Monkey's Audio 3.99 header (descriptor, header,
                                  one seek entry), 44.1 kHz 16-bit stereo, 2
                                  frames declared; the frame data is filler, so
                                  the file describes but does not decode; APEv2 tag

    python3 tests/media/tools/make_audio_heads.py tests/media
"""
import os
import struct
import sys

RATE = 2822400
CHANNELS = 2
SAMPLES = RATE // 10          # 0.1 s per channel
BLOCK = 4096                  # bytes per channel per block in DSF
SILENCE = 0x69                # DSD idle pattern


def id3v23(frames):
    body = b"".join(fid.encode() + struct.pack(">IH", len(data), 0) + data for fid, data in frames)
    size = len(body)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + body


def dsf():
    blocks = -(-SAMPLES // 8 // BLOCK)
    data = bytes([SILENCE]) * (blocks * BLOCK * CHANNELS)
    tag = id3v23([("TIT2", b"\x00DSF Title"), ("TPE1", b"\x00DSF Artist")])
    fmt = b"fmt " + struct.pack("<QIIIIIIQII", 52, 1, 0, 2, CHANNELS, RATE, 1, SAMPLES, BLOCK, 0)
    data_chunk = b"data" + struct.pack("<Q", 12 + len(data)) + data
    metadata = 28 + len(fmt) + len(data_chunk)
    total = metadata + len(tag)
    head = b"DSD " + struct.pack("<QQQ", 28, total, metadata)
    return head + fmt + data_chunk + tag


def chunk(cid, payload):
    out = cid.encode() + struct.pack(">Q", len(payload)) + payload
    return out + (b"\x00" if len(payload) & 1 else b"")


def dff():
    prop = b"SND " + chunk("FS  ", struct.pack(">I", RATE)) + \
        chunk("CHNL", struct.pack(">H", CHANNELS) + b"SLFTSRGT") + \
        chunk("CMPR", b"DSD " + bytes([14]) + b"not compressed" + b"\x00")
    sound = bytes([SILENCE]) * (SAMPLES // 8 * CHANNELS)
    artist = b"DFF Artist"
    title = b"DFF Title"
    diin = chunk("DIAR", struct.pack(">I", len(artist)) + artist) + chunk("DITI", struct.pack(">I", len(title)) + title)
    body = b"DSD " + chunk("FVER", struct.pack(">I", 0x01050000)) + chunk("PROP", prop) + \
        chunk("DSD ", sound) + chunk("DIIN", diin)
    return b"FRM8" + struct.pack(">Q", len(body)) + body


def ape_tag(items):
    body = b"".join(struct.pack("<II", len(v), 0) + k.encode() + b"\x00" + v for k, v in items)
    size = len(body) + 32
    header = b"APETAGEX" + struct.pack("<IIII", 2000, size, len(items), 0xA0000000) + bytes(8)
    footer = b"APETAGEX" + struct.pack("<IIII", 2000, size, len(items), 0x80000000) + bytes(8)
    return header + body + footer


def ape():
    blocks_per_frame = 73728 * 4
    final_blocks = 22050
    frames = 2
    frame_data = bytes(range(256)) * 16        # filler in place of coded frames
    seek = struct.pack("<II", 52 + 24 + 8, 52 + 24 + 8 + len(frame_data) // 2)
    header = struct.pack("<HHIIIHHI", 2000, 0, blocks_per_frame, final_blocks, frames, 16, 2, 44100)
    descriptor = b"MAC " + struct.pack("<HHIIIIIII", 3990, 0, 52, len(header), len(seek), 0, len(frame_data), 0, 0)
    descriptor += bytes(16)                    # MD5 of the audio, not checked by readers of the header
    tag = ape_tag([("Title", b"Ape Title"), ("Artist", b"Ape Artist"), ("Track", b"2/9")])
    return descriptor + header + seek + frame_data + tag


def main():
    root = sys.argv[1]
    outputs = {
        "dsd/dsf_dsd64_stereo_tags.dsf": dsf(),
        "dsd/dff_dsd64_stereo.dff": dff(),
        "ape/ape_3990_16bit.ape": ape(),
    }
    for rel, data in outputs.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the compressed twins of an uncompressed SWF file: "CWS" (the body
after byte 8 as one zlib stream) and "ZWS" (LZMA: a 32-bit compressed
length, the 5 property bytes, then the raw LZMA data).

Usage: make_swf_twins.py IN.swf OUT_CWS.swf OUT_ZWS.swf

Version and file length (the uncompressed size) stay as they are.
"""
import lzma
import struct
import sys
import zlib


def main():
    src, cws_path, zws_path = sys.argv[1:4]
    data = open(src, "rb").read()
    if data[:3] != b"FWS":
        raise SystemExit("%s: not an uncompressed SWF file" % src)
    version_and_length = data[3:8]
    body = data[8:]

    with open(cws_path, "wb") as out:
        out.write(b"CWS" + version_and_length + zlib.compress(body, 9))

    # The "alone" format is properties (5), a 64-bit size, the data; SWF
    # keeps only the properties.
    alone = lzma.compress(body, format=lzma.FORMAT_ALONE)
    props, packed = alone[:5], alone[13:]
    with open(zws_path, "wb") as out:
        out.write(b"ZWS" + version_and_length + struct.pack("<I", len(packed)) + props + packed)


if __name__ == "__main__":
    main()

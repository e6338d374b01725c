#!/usr/bin/env python3
"""Rewrites a QuickTime file whose movie box comes last so that its movie
header is stored zlib-compressed: moov(cmov(dcom "zlib", cmvd(U, data))).

Usage: make_cmov.py IN.mov OUT.mov

The media data stays where it was, so the chunk offsets inside the
compressed header remain valid.
"""
import struct
import sys
import zlib


def boxes(data):
    pos = 0
    while pos + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if size < 8:
            raise SystemExit("unsupported box size %d at %d" % (size, pos))
        yield pos, size, kind
        pos += size


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind) + payload


def main():
    src, dst = sys.argv[1], sys.argv[2]
    data = open(src, "rb").read()
    found = [(p, s) for p, s, k in boxes(data) if k == b"moov"]
    if len(found) != 1 or found[0][0] + found[0][1] != len(data):
        raise SystemExit("the movie box must be the last box of the file")
    pos, size = found[0]
    moov = data[pos:pos + size]
    packed = zlib.compress(moov, 9)
    cmov = box(b"cmov", box(b"dcom", b"zlib") + box(b"cmvd", struct.pack(">I", len(moov)) + packed))
    open(dst, "wb").write(data[:pos] + box(b"moov", cmov))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Compares what zanmediainfo says about Flash files and still pictures with
what ffprobe (FLV, SWF) or exiftool (pictures) says about the same files.

Usage: compare_media.py [--tool PATH] FILE...

For each file it prints "ok" or one line per mismatch: media kind, codec,
width/height, frame rate, sample rate, channels and duration (1 % and
50 ms of slack).  The exit status is 1 when any file mismatched.
"""
import argparse
import json
import os
import subprocess
import sys

FLASH_CODES = {".flv": 519, ".swf": 522}
PICTURE_EXTENSIONS = {
    ".bmp", ".jpg", ".jpeg", ".wmf", ".emf", ".fpx", ".gif", ".pcd", ".pcx", ".png", ".psd",
    ".tga", ".arw", ".cr2", ".crw", ".dcr", ".dng", ".erf", ".kdc", ".mef", ".nef", ".orf",
    ".pef", ".psf", ".sr2", ".x3f", ".raw", ".mrw", ".raf", ".tif", ".srf", ".rw2", ".tiff",
    ".jps", ".mpo",
}

# ffprobe codec names and the words our codec names may use for them.
CODEC_WORDS = {
    "flv1": ("flv1", "h.263", "sorenson"),
    "h264": ("h.264", "avc"),
    "vp6f": ("flv4", "vp6"),
    "vp6a": ("flv4", "vp6"),
    "flashsv": ("screen",),
    "flashsv2": ("screen",),
    "mjpeg": ("jpeg", "mjpg", ""),
    "mp3": ("layer-3", "layer 3", "mp3"),
    "aac": ("aac",),
    "adpcm_swf": ("adpcm",),
    "nellymoser": ("nellymoser",),
    "speex": ("speex", "unknown"),
}


def run_json(cmd):
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=60).stdout
    except subprocess.TimeoutExpired:
        return None
    return out


def probe_json(cmd, empty):
    try:
        return json.loads(run_json(cmd) or "")
    except ValueError:
        return empty


def ours(tool, path):
    out = run_json([tool, "--json", path])
    try:
        return json.loads(out.splitlines()[0])
    except (IndexError, ValueError, AttributeError):
        return None


def ratio(text):
    if not text or text in ("0/0", "N/A"):
        return 0.0
    if "/" in text:
        num, den = text.split("/")
        return float(num) / float(den) if float(den) else 0.0
    return float(text)


def close(a, b, rel=0.01, slack=0.0):
    return abs(a - b) <= max(abs(b) * rel, slack)


def codec_matches(probe_name, our_stream):
    words = CODEC_WORDS.get(probe_name)
    if probe_name.startswith("pcm_"):
        words = ("pcm",)
    if words is None:
        return True
    text = (our_stream.get("codec_name", "") + " " + our_stream.get("codec_id_name", "")).lower()
    return any(w in text for w in words)


def compare_flash(path, code, us):
    problems = []
    probe = probe_json(["ffprobe", "-v", "quiet", "-of", "json", "-show_format",
                        "-show_streams", path], {})
    if us["code"] != code:
        problems.append("kind: ours %s (%s), expected %d" % (us["code"], us.get("type"), code))
        return problems
    if not probe.get("streams"):
        # ffprobe reads no LZMA ("ZWS") movies and no damaged headers.
        problems.append("not compared: ffprobe finds no streams")
        return problems
    fmt = probe.get("format", {})
    probe_duration = float(fmt.get("duration", 0) or 0)
    if probe_duration and not close(us["duration_ms"] / 1000.0, probe_duration, slack=0.05):
        problems.append("duration: ours %d ms, ffprobe %.3f s" % (us["duration_ms"], probe_duration))
    streams = us.get("streams", [])
    for kind in ("video", "audio"):
        theirs = [s for s in probe.get("streams", []) if s.get("codec_type") == kind]
        mine = [s for s in streams if s["kind"] == kind]
        if len(theirs) != len(mine):
            problems.append("%s streams: ours %d, ffprobe %d" % (kind, len(mine), len(theirs)))
        if not theirs or not mine:
            continue
        t, m = theirs[0], mine[0]
        # An SWF movie's video record names no codec.
        named = not (code == 522 and kind == "video")
        if named and not codec_matches(t.get("codec_name", ""), m):
            problems.append("%s codec: ours %r/%r, ffprobe %s" % (
                kind, m.get("codec_name"), m.get("codec_id_name"), t.get("codec_name")))
        if kind == "video":
            if (m["width"], m["height"]) != (t.get("width"), t.get("height")):
                problems.append("size: ours %dx%d, ffprobe %sx%s" % (
                    m["width"], m["height"], t.get("width"), t.get("height")))
            rate = ratio(t.get("avg_frame_rate")) or ratio(t.get("r_frame_rate"))
            if rate and not close(m["frame_rate"], rate):
                problems.append("frame rate: ours %s, ffprobe %.3f" % (m["frame_rate"], rate))
        else:
            if m["samples_per_sec"] != int(t.get("sample_rate", 0)):
                problems.append("sample rate: ours %d, ffprobe %s" % (
                    m["samples_per_sec"], t.get("sample_rate")))
            if m["channels"] != t.get("channels"):
                problems.append("channels: ours %d, ffprobe %s" % (m["channels"], t.get("channels")))
    return problems


def compare_picture(path, us):
    problems = []
    info = probe_json(["exiftool", "-j", "-n", "-ImageWidth", "-ImageHeight", path], [{}])[0]
    if us["code"] not in (256, 1792):
        problems.append("kind: ours %s (%s), expected 256" % (us["code"], us.get("type")))
        return problems
    streams = us.get("streams", [])
    if len(streams) != 1:
        problems.append("streams: ours %d, expected 1" % len(streams))
        return problems
    size = (streams[0]["width"], streams[0]["height"])
    want = (info.get("ImageWidth"), info.get("ImageHeight"))
    if want != (None, None) and size != want:
        problems.append("size: ours %dx%d, exiftool %sx%s" % (size + want))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join("build", "dev", "out", "zanmediainfo"))
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    failed = False
    for path in args.files:
        us = ours(args.tool, path)
        ext = os.path.splitext(path)[1].lower()
        if us is None:
            problems = ["no answer from zanmediainfo"]
        elif ext in FLASH_CODES:
            problems = compare_flash(path, FLASH_CODES[ext], us)
        elif ext in PICTURE_EXTENSIONS:
            problems = compare_picture(path, us)
        else:
            problems = ["extension not compared"]
        if problems:
            failed = True
            for p in problems:
                print("%s: %s" % (path, p))
        else:
            print("%s: ok" % path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

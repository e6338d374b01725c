#!/usr/bin/env python3
"""Compare what zanmediainfo reports with what ffprobe reports, file by file.

Developer tool, not run by CTest. It runs `zanmediainfo --json` and
`ffprobe -show_format -show_streams` on each file and prints, per file, the
fields that disagree:

  streams    the number of audio and of video streams found
  codec      our codec name against ffprobe's codec_name (plausibility only:
             a table of name fragments per ffprobe codec)
  size       width and height of each video stream
  fps        video frame rate (ours, when nonzero, against r_frame_rate and
             avg_frame_rate; 1 % tolerance)
  rate, ch   sample rate and channel count of each audio stream
  duration   the file's duration (1 % tolerance, at least 50 ms)
  tags       title and artist, when ffprobe has them

Usage:
  compare_ffprobe.py [--cmd PATH] [--all] FILE...

--cmd   the zanmediainfo command (default build/dev/out/zanmediainfo)
--all   also print the files that match

Exit status 1 when any file has a mismatch. Zero values on our side (a field
a format does not carry) are reported as "missing", so that they can be told
apart from wrong values.
"""

import argparse
import json
import subprocess
import sys
from fractions import Fraction

# ffprobe codec_name -> fragments, one of which our codec name should contain
# (compared in lower case).
CODEC_HINTS = {
    "h264": ["h.264", "avc", "h264"],
    "hevc": ["hevc", "h.265"],
    "mpeg4": ["mpeg-4", "mpeg4", "xvid", "divx", "fmp4", "mp4v"],
    "mpeg2video": ["mpeg-2", "mpeg2"],
    "mpeg1video": ["mpeg-1", "mpeg1"],
    "vp8": ["vp8"],
    "vp9": ["vp9"],
    "av1": ["av1"],
    "theora": ["theora"],
    "wmv1": ["wmv1", "windows media video 7", "wmv7"],
    "wmv2": ["wmv2", "windows media video 8", "wmv8"],
    "wmv3": ["wmv3", "windows media video 9"],
    "msmpeg4v3": ["mp43", "mpeg-4 video codec v3", "div3", "msmpeg4"],
    "msmpeg4v2": ["mp42", "mpeg-4 video codec v2", "msmpeg4"],
    "msmpeg4v1": ["mpg4", "mpeg-4 video codec v1", "msmpeg4"],
    "rv10": ["real", "rv10"],
    "rv20": ["real", "rv20"],
    "rv30": ["real", "rv30"],
    "rv40": ["real", "rv40"],
    "aac": ["aac"],
    "ac3": ["ac3", "ac-3", "dolby"],
    "eac3": ["ac3", "e-ac-3", "eac3"],
    "mp3": ["layer-3", "layer 3", "mp3"],
    "mp2": ["mpeg", "layer-2", "mp2"],
    "vorbis": ["vorbis"],
    "opus": ["opus"],
    "flac": ["flac", "free lossless"],
    "speex": ["speex"],
    "wmav1": ["windows media audio", "wma"],
    "wmav2": ["windows media audio", "wma"],
    "cook": ["real", "cook"],
}


def run_json(cmd):
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
    lines = [l for l in out.stdout.splitlines() if l.strip()]
    return json.loads(lines[-1]) if lines else None


def rate(text):
    try:
        f = Fraction(text)
        return float(f) if f else 0.0
    except (ValueError, ZeroDivisionError, TypeError):
        return 0.0


def near(a, b, rel=0.01, absolute=0.0):
    return abs(a - b) <= max(abs(b) * rel, absolute)


def compare(path, ours, probe):
    """Returns the list of mismatch texts for one file."""
    problems = []
    if probe is None or "format" not in probe:
        if ours and ours.get("has_info"):
            problems.append("ffprobe rejects the file, we describe it")
        else:
            problems.append("neither reads the file")
        return problems
    if not ours or not ours.get("has_info"):
        problems.append("no information (code %s), ffprobe reads %s" %
                        (ours.get("code") if ours else None,
                         probe["format"].get("format_name")))
        return problems

    pstreams = probe.get("streams", [])
    pv = [s for s in pstreams if s.get("codec_type") == "video"
          and not s.get("disposition", {}).get("attached_pic")]
    pa = [s for s in pstreams if s.get("codec_type") == "audio"]
    ov = [s for s in ours.get("streams", []) if s.get("kind") == "video"]
    oa = [s for s in ours.get("streams", []) if s.get("kind") == "audio"]
    if len(pv) != len(ov) or len(pa) != len(oa):
        problems.append("streams: ours %dv+%da, ffprobe %dv+%da" %
                        (len(ov), len(oa), len(pv), len(pa)))

    for o, p in zip(ov, pv):
        hints = CODEC_HINTS.get(p.get("codec_name"))
        name = (o.get("codec_name") or "").lower()
        if hints and not any(h in name for h in hints):
            problems.append("video codec: ours %r, ffprobe %s" %
                            (o.get("codec_name"), p.get("codec_name")))
        if (o.get("width"), o.get("height")) != (p.get("width"), p.get("height")):
            problems.append("video size: ours %sx%s, ffprobe %sx%s" %
                            (o.get("width"), o.get("height"),
                             p.get("width"), p.get("height")))
        fps = o.get("frame_rate") or 0
        candidates = [rate(p.get("r_frame_rate")), rate(p.get("avg_frame_rate"))]
        candidates = [c for c in candidates if c]
        if not fps:
            problems.append("fps missing, ffprobe %s" % p.get("r_frame_rate"))
        elif candidates and not any(near(fps, c) for c in candidates):
            problems.append("fps: ours %s, ffprobe r=%s avg=%s" %
                            (fps, p.get("r_frame_rate"), p.get("avg_frame_rate")))

    for o, p in zip(oa, pa):
        hints = CODEC_HINTS.get(p.get("codec_name"))
        name = (o.get("codec_name") or "").lower()
        if hints and not any(h in name for h in hints):
            problems.append("audio codec: ours %r, ffprobe %s" %
                            (o.get("codec_name"), p.get("codec_name")))
        if o.get("samples_per_sec") != int(p.get("sample_rate", 0)):
            problems.append("audio rate: ours %s, ffprobe %s" %
                            (o.get("samples_per_sec"), p.get("sample_rate")))
        if o.get("channels") != p.get("channels"):
            problems.append("audio channels: ours %s, ffprobe %s" %
                            (o.get("channels"), p.get("channels")))

    pdur = float(probe["format"].get("duration", 0) or 0) * 1000
    odur = ours.get("duration_ms") or 0
    if pdur and not odur:
        problems.append("duration missing, ffprobe %.0f ms" % pdur)
    elif pdur and not near(odur, pdur, 0.01, 50):
        problems.append("duration: ours %s ms, ffprobe %.0f ms" % (odur, pdur))

    tags = {k.lower(): v for k, v in probe["format"].get("tags", {}).items()}
    for s in pstreams:  # Ogg keeps its comments on the stream
        for k, v in s.get("tags", {}).items():
            tags.setdefault(k.lower(), v)
    attrs = ours.get("attributes", {})
    for ptag, key in (("title", "KeyTitle"), ("artist", "KeyArtist")):
        want = tags.get(ptag) or (tags.get("author") if ptag == "artist" else None)
        if want and attrs.get(key) != want:
            problems.append("%s: ours %r, ffprobe %r" % (ptag, attrs.get(key), want))
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cmd", default="build/dev/out/zanmediainfo")
    ap.add_argument("--all", action="store_true")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    bad = 0
    for path in args.files:
        ours = run_json([args.cmd, "--json", path])
        try:
            probe = json.loads(subprocess.run(
                ["ffprobe", "-v", "quiet", "-print_format", "json",
                 "-show_format", "-show_streams", path],
                capture_output=True, text=True, timeout=120).stdout or "{}")
        except json.JSONDecodeError:
            probe = None
        problems = compare(path, ours, probe)
        if problems:
            bad += 1
            print("%s: %s" % (path, "; ".join(problems)))
        elif args.all:
            print("%s: ok" % path)
    print("%d of %d files with mismatches" % (bad, len(args.files)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

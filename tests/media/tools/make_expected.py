#!/usr/bin/env python3
"""Writes tests/media/expected.json, the oracle of the real files: what
ffprobe (audio and video) or exiftool (pictures, presentations) says about
every file under tests/media, turned into the values the library should
report, plus the hand-written parts that no tool can give.

Usage: make_expected.py [--check]

Each file's entry holds

  source            which tool described it: "ffprobe", "exiftool" or "none"
  code              the media type code the library should return, from the
                    extension and the tool's container name (EXTENSION_CODES)
  duration_ms       the tool's duration, rounded; duration_tolerance_ms beside
                    it (1 %, at least 1 ms). For MP4 and QuickTime the longest
                    of the movie and its tracks without edit lists; for bare
                    MPEG audio, ADTS and AMR the packets counted times their
                    length (ffprobe's own figure there is a bit-rate estimate)
  creation_time     the tool's creation_time tag, seconds since 1970 (UTC)
  streams           the audio and video streams in the tool's order (the
                    order is checked too) (cover
                    pictures, subtitles and data left out): kind, the tool's
                    codec name and tag (for the reader), the library's codec
                    id for that codec (CODEC_IDS), and width, height and frame
                    rate, or channels and rate
                    and the facts of each stream: language, default and
                    forced (the disposition), and for video the rotation
                    (clockwise, from the display matrix), and for the codecs
                    of HEADER_FACT_CODECS bit_depth and the colour (color_*)
  subtitles         the subtitle streams: codec_name, language, forced
  chapters          start_ms and title of each chapter
  tags              title, artist, album and genre as the tool shows them, and
                    the music library's tags: album_artist, composer, date,
                    comment, encoder (the writing application), location
                    (ISO 6709) as text, track, track_total, disc and
                    disc_total as numbers ("3/12" gives both), compilation
                    as true or false (MUSIC_TAGS)
  capture           pictures only, from exiftool's EXIF group: date_original
                    (DateTimeOriginal as ISO 8601, with OffsetTimeOriginal),
                    make, model, orientation (1 to 8), location (latitude,
                    longitude and altitude, signed, from its Composite GPS
                    tags)
  differences       HAND-WRITTEN: where the library is meant to answer
                    otherwise, {"field": {"library": value, "reason": text}};
                    a field is "code", "duration_ms", "creation_time",
                    "video.count", "audio[0].rate", "tags.title" ... and a
                    value of null means the library reports nothing
  library           HAND-WRITTEN: facts only this library reports, checked as
                    they stand: {"attributes": {"KeyProfileName": ...},
                    "streams": {"video[0]": {"codec_name": ..., ...}}}

Regenerating keeps "differences" and "library" of every file that is still
there, so after adding a file the only hand work is its differences (the
test names every field that disagrees). --check only reports whether the
file would change (exit status 1).
"""
import argparse
import glob
import json
import math
import os
import re
import subprocess
import sys
from datetime import datetime, timezone
from fractions import Fraction

MEDIA = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(os.path.dirname(MEDIA))
ORACLE = os.path.join(MEDIA, "expected.json")
SKIPPED_EXTENSIONS = {".md", ".py", ".sh", ".txt", ".json"}

# The code the library gives a file of this extension when its content is
# what the extension says.
EXTENSION_CODES = {
    ".wav": "Wav", ".mp3": "Mp3", ".mp2": "MpegAudio", ".aac": "Aac", ".amr": "Amr",
    ".wma": "WmaAudio", ".wmv": "Asf", ".asf": "Asf", ".dvr-ms": "DvrMs",
    ".avi": "Avi", ".flv": "Flv", ".swf": "Swf",
    ".mkv": "Matroska", ".mka": "Matroska", ".webm": "Matroska",
    ".mp4": "Mp4", ".mov": "Mp4", ".3gp": "Mp4", ".f4v": "Mp4", ".m4a": "M4a", ".m4v": "Mp4",
    ".ogg": "OggAudio", ".oga": "OggAudio", ".opus": "OggAudio", ".spx": "OggAudio", ".ogv": "OggTheora",
    ".ra": "RealAudio", ".rm": "RealMedia", ".rmvb": "RealMedia",
    ".ts": "MpegStream", ".m2ts": "MpegStream", ".mts": "MpegStream", ".mpg": "MpegStream",
    ".vob": "MpegStream", ".m1v": "MpegStream", ".m2v": "MpegStream",
    ".jpg": "Image", ".jpeg": "Image", ".png": "Image", ".gif": "Image", ".bmp": "Image",
    ".tif": "Image", ".tiff": "Image", ".psd": "Image", ".tga": "Image", ".pcx": "Image",
    ".pcd": "Image", ".jps": "Image", ".mpo": "Image",
    ".heic": "Image", ".heif": "Image", ".avif": "Image", ".webp": "Image", ".jxl": "Image", ".jp2": "Image",
    ".j2k": "Image", ".ico": "Image", ".cur": "Image",
    ".pptx": "Presentation", ".ppt": "Presentation",
    ".flac": "Flac", ".aif": "Aiff", ".aiff": "Aiff", ".aifc": "Aiff", ".caf": "Caf", ".wv": "WavPack",
    ".ape": "MonkeysAudio", ".mpc": "Musepack", ".tta": "TrueAudio", ".dsf": "Dsf", ".dff": "Dsdiff",
    ".ac3": "Ac3", ".eac3": "Ac3", ".dts": "Dts",
    ".wtv": "Wtv", ".mxf": "Mxf", ".dv": "Dv",
    ".h264": "VideoStream", ".264": "VideoStream", ".hevc": "VideoStream", ".265": "VideoStream",
    ".ivf": "VideoStream", ".y4m": "VideoStream",
}

# ffprobe codec name -> the library's codec id constant (io/CodecIds.h);
# "kCodecNone" where the library has no id for the codec. A dict value
# chooses by container (ffprobe format name) or, for MPEG-4 part 2, by the
# stream's tag; "*" is the choice otherwise.
CODEC_IDS = {
    "h264": "kCodecH264", "hevc": "kCodecNone", "mpeg4": {
        "XVID": "kCodecXvid", "xvid": "kCodecXvid", "DX50": "kCodecDivx", "*": "kCodecMpeg4"},
    "msmpeg4v3": "kCodecDivx", "mpeg1video": "kCodecMpeg1", "mpeg2video": "kCodecMpeg2",
    "h263": "kCodecH263", "flv1": "kCodecFlv1", "mjpeg": "kCodecMotionJpeg", "dvvideo": "kCodecDv",
    "rawvideo": {"yuv4mpegpipe": "kCodecNone", "*": "kCodecRgb"}, "theora": "kCodecTheora", "wmv1": "kCodecWindowsMediaVideoV7",
    "wmv2": "kCodecWindowsMediaVideoV8", "wmv3": "kCodecWindowsMediaVideo9", "vc1": "kCodecVc1",
    "rv10": "kCodecH263", "rv20": "kCodecRealVideo", "rv30": "kCodecRealVideo", "rv40": "kCodecRealVideo",
    "vp8": "kCodecNone", "vp9": "kCodecNone", "av1": "kCodecNone", "msvideo1": "kCodecNone", "prores": "kCodecNone",
    "dnxhd": "kCodecNone", "jpeg2000": "kCodecNone",
    "aac": {"aac": "kCodecAdtsAac", "mpegts": "kCodecAdtsAac", "mov,mp4,m4a,3gp,3g2,mj2": "kCodecMpeg4Aac",
            "*": "kCodecAac"},
    "mp3": {"mp3": "by-version", "*": "kCodecMpegLayer3"},
    "mp2": {"mp3": "by-version", "*": "kCodecMpeg1Audio"},
    "ac3": "kCodecAc3", "eac3": "kCodecNone", "amr_nb": "kCodecAmr", "amr_wb": "kCodecAmrWb",
    "pcm_s16le": {"mov,mp4,m4a,3gp,3g2,mj2": "kCodecPcm16LittleEndian", "aiff": "kCodecPcm16LittleEndian",
                  "*": "kCodecPcm"},
    "pcm_s16be": {"mov,mp4,m4a,3gp,3g2,mj2": "kCodecPcm16BigEndian", "aiff": "kCodecPcm16BigEndian",
                  "caf": "kCodecPcm16BigEndian", "*": "kCodecPcm"},
    "pcm_u8": "kCodecPcm", "pcm_s24le": "kCodecPcm", "pcm_f32le": "kCodecFloat32", "pcm_alaw": "kCodecAlaw21",
    "pcm_mulaw": "kCodecUlaw21",
    "pcm_bluray": "kCodecBdLpcm", "pcm_dvd": "kCodecDvdLpcm",
    "adpcm_ms": "kCodecAdpcm", "adpcm_ima_wav": "kCodecAdpcm", "adpcm_swf": "kCodecAdpcm",
    "wmav1": "kCodecWindowsMediaAudioV1", "wmav2": "kCodecWindowsMediaAudio",
    "vorbis": "kCodecVorbis", "flac": "kCodecFreeLossless", "opus": "kCodecNone", "speex": "kCodecNone",
    "alac": "kCodecNone", "truehd": "kCodecNone", "ra_144": "kCodecRealAudio", "nellymoser": "kCodecNellymoser",
    "pcm_s24be": "kCodecInt24", "adpcm_ima_qt": "kCodecIma41", "wavpack": "kCodecWavpackLossless",
    "ape": "kCodecNone", "musepack7": "kCodecMpc", "musepack8": "kCodecMpc", "tta": "kCodecTta",
    "dsd_lsbf_planar": "kCodecNone", "dsd_msbf": "kCodecNone", "dts": "kCodecDts",
}

# An MPEG audio file's codec id names its version and layer.
MPEG_AUDIO_VERSIONS = {
    44100: "1", 48000: "1", 32000: "1", 22050: "2", 24000: "2", 16000: "2", 11025: "25", 12000: "25", 8000: "25",
}

# Our tag -> ffprobe's names for it (RealMedia and Speex say "author",
# ffprobe shows the RIFF INFO album, IPRD, as "product"; Matroska tags that
# name their level come prefixed with it: "track/title" is the song's,
# "album/title" the album's).
TAGS = {"title": ("title", "track/title"), "artist": ("artist", "author", "track/artist"),
        "album": ("album", "product", "album/title"), "genre": ("genre", "track/genre", "album/genre")}

# The music library's tags: our name -> ffprobe's names, the first found
# wins. Matroska tags that name their level come prefixed with it
# ("track/part_number", "album/artist"); ffprobe gives the RIFF INFO writing
# software of AVI files as "software".
MUSIC_TAGS = {
    "album_artist": ("album_artist", "albumartist", "album artist", "album/artist"),
    "composer": ("composer", "track/composer", "album/composer"),
    "date": ("date", "year", "date_released", "track/date_released", "album/date_released", "date_recorded"),
    "comment": ("comment", "track/comment", "album/comment"),
    "encoder": ("track/encoder", "album/encoder", "encoder", "software"),
    "location": ("location",),
}
# Numbers: "3" or "3/12" (number and total), or a total alone.
NUMBER_TAGS = {
    "track": ("track", "tracknumber", "track/part_number", "part_number"),
    "track_total": ("tracktotal", "totaltracks", "album/total_parts"),
    "disc": ("disc", "discnumber", "album/part_number"),
    "disc_total": ("disctotal", "totaldiscs", "volume/total_parts"),
}
MATROSKA = "matroska,webm"

ISO_FORMAT = "mov,mp4,m4a,3gp,3g2,mj2"

# Video codecs whose bit depth and colour the library reads from their
# configuration record, sequence parameter set or identification header
# (Theora and VP8: 8 bits always). ffprobe's for the others
# come from its decoders (a picture decoded, or what the decoder assumes:
# limited range for MPEG-2, full range and BT.601 for Motion JPEG, GBR for
# RGB codecs), which the library does not do; in Matroska the colour of
# every codec is compared, since its Colour element can describe any.
HEADER_FACT_CODECS = {"h264", "hevc", "av1", "vp9", "vp8", "theora"}
# ffprobe's colour range names.
COLOR_RANGES = {"tv": "limited", "pc": "full"}

# Samples per packet of the bare audio streams, by ffprobe format name:
# MPEG audio (layer I 384, layer II 1152, layer III 1152 in MPEG-1 and 576
# in MPEG-2 and 2.5), ADTS AAC 1024, AMR 160 (20 ms at 8 kHz, 320 at 16 kHz).
ELEMENTARY_AUDIO = {
    "mp3": lambda codec, rate: {"mp1": 384, "mp2": 1152}.get(codec, 1152 if rate >= 32000 else 576),
    "aac": lambda codec, rate: 1024,
    "amr": lambda codec, rate: rate // 50,
}
# The sample entries of the MP4 family's own code: a file whose tracks all
# use these is MP4 (517), or MPEG-4 audio (4) without video; any other entry
# makes it a QuickTime movie (515).
MP4_VIDEO_ENTRIES = {"avc1", "mp4v", "s263", "jpeg"}
MP4_AUDIO_ENTRIES = {"mp4a", "samr", "sawb", "raw ", "twos", "sowt", "ulaw", "ms[0][2]", "ms[0][17]"}


def header_values(path, pattern):
    with open(path, encoding="utf-8") as f:
        return {m.group(1): int(m.group(2), 0) for m in re.finditer(pattern, f.read())}


def codec_constants():
    for path in glob.glob(os.path.join(REPO, "**", "CodecIds.h"), recursive=True):
        if os.sep + "build" + os.sep not in path:
            return header_values(path, r"constexpr uint32_t (kCodec\w+) = (0x[0-9A-Fa-f]+|\d+);")
    sys.exit("make_expected: CodecIds.h not found")


def media_types():
    return header_values(os.path.join(REPO, "include", "zanMediaInfo.h"), r"X\((\w+), (\d+), \"")


def media_files():
    files = []
    for folder, dirs, names in os.walk(MEDIA):
        dirs[:] = sorted(d for d in dirs if d != "tools")
        for name in sorted(names):
            if os.path.splitext(name)[1].lower() not in SKIPPED_EXTENSIONS:
                files.append(os.path.relpath(os.path.join(folder, name), MEDIA).replace(os.sep, "/"))
    return files


def run_json(cmd):
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=60, cwd=MEDIA).stdout
        return json.loads(out) if out.strip() else None
    except (ValueError, subprocess.TimeoutExpired):
        return None


def rate(text):
    if not text or text in ("0/0", "N/A"):
        return None
    value = float(Fraction(text))
    return round(value, 9) if value > 0 else None


def extension(rel):
    name = os.path.basename(rel).lower()
    return ".dvr-ms" if name.endswith(".dvr-ms") else os.path.splitext(name)[1]


def codec_id(stream, container, ids):
    choice = CODEC_IDS.get(stream["codec_name"])
    if isinstance(choice, dict):
        key = stream.get("codec_tag_string") if stream["codec_name"] == "mpeg4" else container
        choice = choice.get(key, choice.get("*"))
    if choice == "by-version":
        layer = {"mp3": 3, "mp2": 2, "mp1": 1}[stream["codec_name"]]
        version = MPEG_AUDIO_VERSIONS.get(int(stream.get("sample_rate", 0)), "1")
        choice = "kCodecMpeg%sLayer%d" % (version, layer)
        if choice == "kCodecMpeg1Layer3":
            choice = "kCodecMpegLayer3"
    return ids.get(choice) if choice else None


def stream_facts(s, kind, container):
    """The facts beyond the stream record: language, default and forced,
    and for video rotation, bit depth and colour."""
    facts = {}
    # Ogg streams keep their comments as tags, LANGUAGE in capitals.
    language = {k.lower(): v for k, v in s.get("tags", {}).items()}.get("language")
    if language:
        facts["language"] = language
    disposition = s.get("disposition", {})
    facts["default"] = bool(disposition.get("default"))
    facts["forced"] = bool(disposition.get("forced"))
    if kind != "video":
        return facts
    for side in s.get("side_data_list", []):
        if "rotation" in side:
            # ffprobe turns counterclockwise; the library clockwise.
            facts["rotation"] = int(-float(side["rotation"])) % 360
    # Matroska's Colour element describes any codec.
    if s.get("codec_name") not in HEADER_FACT_CODECS and not container.startswith("matroska"):
        return facts
    depth = s.get("bits_per_raw_sample")
    if depth in (None, "N/A"):
        # The pixel format names the depth ("yuv420p10le"); 8 bits unless it does.
        pix = s.get("pix_fmt")
        match = re.search(r"p(\d+)(le|be)?$", pix or "")
        depth = match.group(1) if match else (8 if pix else None)
    if s.get("codec_name") in HEADER_FACT_CODECS and depth:
        facts["bit_depth"] = int(depth)
    for ours, theirs in (("color_primaries", "color_primaries"), ("color_transfer", "color_transfer"),
                         ("color_matrix", "color_space")):
        value = s.get(theirs)
        if value and value not in ("unknown", "reserved"):
            facts[ours] = value
    if s.get("color_range") in COLOR_RANGES:
        facts["color_range"] = COLOR_RANGES[s["color_range"]]
    return facts


def subtitles_and_chapters(probe):
    subtitles = []
    for s in probe.get("streams", []):
        if s.get("codec_type") == "subtitle":
            item = {"codec_name": s.get("codec_name", "")}
            language = s.get("tags", {}).get("language")
            if language:
                item["language"] = language
            item["forced"] = bool(s.get("disposition", {}).get("forced"))
            subtitles.append(item)
    chapters = []
    for c in probe.get("chapters", []):
        item = {"start_ms": int(round(float(c.get("start_time", 0)) * 1000))}
        title = c.get("tags", {}).get("title")
        if title:
            item["title"] = title
        chapters.append(item)
    return subtitles, chapters


def from_ffprobe(rel, probe, types, ids):
    fmt = probe.get("format", {})
    container = fmt.get("format_name", "")
    entry = {"source": "ffprobe", "tool_format": container}
    streams = []
    for s in probe.get("streams", []):
        kind = s.get("codec_type")
        if kind not in ("audio", "video") or s.get("disposition", {}).get("attached_pic"):
            continue
        out = {"kind": kind, "tool_codec": s.get("codec_name", ""), "tool_tag": s.get("codec_tag_string", "")}
        cid = codec_id(s, container, ids)
        if cid is not None:
            out["codec_id"] = cid
        else:
            print("make_expected: %s: no codec id for ffprobe's %r (add it to CODEC_IDS to check it)"
                  % (rel, s.get("codec_name")), file=sys.stderr)
        if kind == "video":
            out["width"] = s.get("width", 0)
            out["height"] = s.get("height", 0)
            fps = rate(s.get("r_frame_rate"))
            if fps:
                out["frame_rate"] = fps
        else:
            out["channels"] = s.get("channels", 0)
            out["rate"] = int(s.get("sample_rate", 0))
        out.update(stream_facts(s, kind, container))
        streams.append(out)
    code = EXTENSION_CODES.get(extension(rel), "Unknown")
    has_video = any(s["kind"] == "video" for s in streams)
    if container == "wav":
        code = "Wav"                       # RIFF WAVE under another name
    elif code == "Asf" and not has_video:
        code = "WmaAudio"                  # ASF holding audio only
    elif code == "MpegStream" and not has_video:
        code = "MpegAudio"                 # a stream of MPEG audio alone
    elif container == ISO_FORMAT:
        entries = {(s["kind"], s["tool_tag"]) for s in streams}
        if all(tag in (MP4_VIDEO_ENTRIES if kind == "video" else MP4_AUDIO_ENTRIES) for kind, tag in entries):
            code = "Mp4" if has_video else "M4a"
        else:
            code = "QuickTime"
    entry["code"] = types[code]
    duration = fmt.get("duration")
    if container in ELEMENTARY_AUDIO and streams:
        # ffprobe's format duration of a bare audio stream is its estimate
        # from the bit rate; the packets it counts are exact.
        counted = run_json(["ffprobe", "-v", "error", "-count_packets", "-select_streams", "a:0", "-show_entries",
                            "stream=nb_read_packets,sample_rate,codec_name", "-of", "json", rel]) or {}
        st = (counted.get("streams") or [{}])[0]
        packets, sample_rate = int(st.get("nb_read_packets", 0)), int(st.get("sample_rate", 0))
        per_packet = ELEMENTARY_AUDIO[container](st.get("codec_name", ""), sample_rate)
        if packets and sample_rate:
            duration = str(packets * per_packet / sample_rate)
    if container == ISO_FORMAT:
        # The longest of the movie and track durations, edit lists not
        # applied: the samples an edit list cuts (AAC priming) still count.
        raw = run_json(["ffprobe", "-v", "error", "-ignore_editlist", "1", "-show_entries", "stream=duration",
                        "-of", "json", rel]) or {}
        lengths = [float(st["duration"]) for st in raw.get("streams", []) if st.get("duration")]
        duration = str(max([float(duration or 0)] + lengths))
    if duration and float(duration) > 0:
        ms = float(duration) * 1000
        entry["duration_ms"] = int(round(ms))
        entry["duration_tolerance_ms"] = max(1, int(math.ceil(ms * 0.01)))
    tags = {k.lower(): v for k, v in fmt.get("tags", {}).items()}
    if not tags:
        # Ogg keeps its comments with each stream, and so does ffprobe; the
        # file's tags are those of its first stream that has comments.
        for st in probe.get("streams", []):
            if st.get("codec_type") in ("audio", "video") and st.get("tags"):
                tags = {k.lower(): v for k, v in st["tags"].items()}
                break
    created = tags.get("creation_time")
    if created:
        when = datetime.strptime(created[:19], "%Y-%m-%dT%H:%M:%S").replace(tzinfo=timezone.utc)
        entry["creation_time"] = int(when.timestamp())
    entry["streams"] = streams
    entry["subtitles"], entry["chapters"] = subtitles_and_chapters(probe)
    entry["tags"] = {}
    for ours, names in TAGS.items():
        for t in names:
            if t in tags:
                entry["tags"][ours] = tags[t]
                break
    entry["tags"].update(music_tags(rel, tags, container))
    return entry


# Exif orientations 6, 3 and 8 show the picture turned a quarter, a half
# and three quarters clockwise; the mirrored ones (2, 4, 5, 7) are no turn
# alone and give no rotation.
EXIF_TURNS = {3: 180, 6: 90, 8: 270}


def number_pair(text):
    m = re.match(r"\s*(\d{1,9})\s*(?:/\s*(\d{1,9}))?", text or "")
    if not m:
        return None, None
    number, total = int(m.group(1)), int(m.group(2)) if m.group(2) else 0
    return number or None, total or None


def first_tag(tags, names):
    for name in names:
        if tags.get(name, "").strip():
            return tags[name].strip()
    return None


def music_tags(rel, tags, container):
    out = {}
    for ours, names in MUSIC_TAGS.items():
        value = first_tag(tags, names)
        if value is not None:
            out[ours] = value
    if container == "mxf" and "encoder" not in out and tags.get("product_name"):
        # MXF names the writing application in its Identification set:
        # ffprobe shows company, product and version apart.
        out["encoder"] = " ".join(tags[n].strip() for n in ("company_name", "product_name", "product_version")
                                  if tags.get(n, "").strip())
    if container == MATROSKA and "encoder" in out and not any(tags.get(n) for n in ("track/encoder", "album/encoder")):
        # ffprobe names the Matroska muxing library (MuxingApp) the encoder
        # when no ENCODER tag replaced it; the writing application is
        # WritingApp, which exiftool shows.
        info = run_json(["exiftool", "-j", "-Matroska:MuxingApp", "-Matroska:WritingApp", rel]) or [{}]
        if info[0].get("MuxingApp") == out["encoder"] and info[0].get("WritingApp"):
            out["encoder"] = info[0]["WritingApp"]
    for ours, names in NUMBER_TAGS.items():
        value = first_tag(tags, names)
        if value is None:
            continue
        number, total = number_pair(value)
        if ours.endswith("_total"):
            if number and ours not in out:
                out[ours] = number
            continue
        if number:
            out[ours] = number
        if total:
            out.setdefault(ours + "_total", total)
    compilation = first_tag(tags, ("compilation", "track/compilation", "album/compilation"))
    if compilation is not None:
        out["compilation"] = compilation in ("1", "true", "yes")
    return dict(sorted(out.items()))


def from_exiftool(rel, info, types):
    entry = {"source": "exiftool" if info.get("FileType") else "none", "tool_format": info.get("FileType", "")}
    entry["code"] = types[EXTENSION_CODES.get(extension(rel), "Unknown")] if info.get("FileType") else 0
    streams = []
    if "ImageWidth" in info and info.get("MIMEType", "").startswith("image/"):
        streams.append({"kind": "video", "tool_codec": info.get("FileType", ""), "codec_id": 0,
                        "width": int(info["ImageWidth"]), "height": int(info["ImageHeight"])})
        # The turn (clockwise) the Exif orientation asks for.
        turn = EXIF_TURNS.get(info.get("Orientation"))
        if turn:
            streams[-1]["rotation"] = turn
    entry["streams"] = streams
    entry["tags"] = {}
    return entry


CAPTURE_TAGS = ["-EXIF:DateTimeOriginal", "-EXIF:OffsetTimeOriginal", "-EXIF:Make", "-EXIF:Model",
                "-EXIF:Orientation", "-Composite:GPSLatitude", "-Composite:GPSLongitude", "-Composite:GPSAltitude"]


def capture_from_exiftool(rel):
    """The Exif facts of a picture as the library reports them."""
    info = run_json(["exiftool", "-j", "-n", "-G0"] + CAPTURE_TAGS + [rel])
    info = info[0] if info else {}
    capture = {}
    date = info.get("EXIF:DateTimeOriginal")
    if isinstance(date, str) and re.fullmatch(r"\d{4}:\d\d:\d\d \d\d:\d\d:\d\d", date):
        iso = "%s-%s-%sT%s" % (date[0:4], date[5:7], date[8:10], date[11:])
        offset = info.get("EXIF:OffsetTimeOriginal")
        if isinstance(offset, str) and re.fullmatch(r"[+-]\d\d:\d\d", offset):
            iso += offset
        capture["date_original"] = iso
    for tag, name in (("EXIF:Make", "make"), ("EXIF:Model", "model")):
        value = info.get(tag)
        if value is not None and str(value).strip():
            capture[name] = str(value).strip()
    orientation = info.get("EXIF:Orientation")
    if isinstance(orientation, int) and 1 <= orientation <= 8:
        capture["orientation"] = orientation
    latitude, longitude = info.get("Composite:GPSLatitude"), info.get("Composite:GPSLongitude")
    if isinstance(latitude, (int, float)) and isinstance(longitude, (int, float)):
        location = {"latitude": latitude, "longitude": longitude}
        altitude = info.get("Composite:GPSAltitude")
        if isinstance(altitude, (int, float)):
            location["altitude"] = altitude
        capture["location"] = location
    return capture


def describe(rel, types, ids):
    code = EXTENSION_CODES.get(extension(rel), "Unknown")
    probe = run_json(["ffprobe", "-v", "error", "-show_format", "-show_streams", "-show_chapters", "-of", "json", rel])
    if code in ("Image", "Presentation"):
        info = run_json(["exiftool", "-j", "-n", rel])
        info = info[0] if info else {}
        entry = from_exiftool(rel, info, types)
        if not entry["streams"] and code == "Image" and probe:
            # exiftool knows no size for some formats (TGA): ffprobe's, with
            # its image demuxer's frame duration and rate left out.
            for st in probe.get("streams", []):
                if st.get("codec_type") == "video":
                    entry["source"] = "ffprobe"
                    entry["tool_format"] = st.get("codec_name", "")
                    entry["streams"] = [{"kind": "video", "tool_codec": st.get("codec_name", ""), "codec_id": 0,
                                         "width": st.get("width", 0), "height": st.get("height", 0)}]
                    break
        if code == "Image":
            entry["capture"] = capture_from_exiftool(rel)
        return entry
    if probe and probe.get("streams"):
        return from_ffprobe(rel, probe, types, ids)
    return {"source": "none", "tool_format": "", "code": 0, "streams": [], "tags": {}}


def tool_versions():
    ffprobe = subprocess.run(["ffprobe", "-version"], capture_output=True, text=True).stdout.split("\n")[0]
    exiftool = subprocess.run(["exiftool", "-ver"], capture_output=True, text=True).stdout.strip()
    return {"ffprobe": ffprobe.split(" ")[2] if ffprobe else "", "exiftool": exiftool}


def one_line(value):
    return json.dumps(value, ensure_ascii=False)


def dump(oracle):
    """One field per line, one stream or difference per line, so that a
    regenerated oracle differs from the old one line by line."""
    lines = ["{", ' "about": %s,' % one_line(oracle["about"]), ' "tools": %s,' % one_line(oracle["tools"]),
             ' "files": {']
    names = list(oracle["files"])
    for n, name in enumerate(names):
        entry = oracle["files"][name]
        lines.append("  %s: {" % one_line(name))
        fields = []
        for key, value in entry.items():
            if key == "library" and value:
                parts = []
                for k, v in value.items():
                    if isinstance(v, dict) and v:
                        inner = ",\n".join("      %s: %s" % (one_line(a), one_line(b)) for a, b in v.items())
                        parts.append("    %s: {\n%s\n    }" % (one_line(k), inner))
                    else:
                        parts.append("    %s: %s" % (one_line(k), one_line(v)))
                fields.append("   %s: {\n%s\n   }" % (one_line(key), ",\n".join(parts)))
            elif isinstance(value, list) and value:
                inner = ",\n".join("    " + one_line(v) for v in value)
                fields.append("   %s: [\n%s\n   ]" % (one_line(key), inner))
            elif isinstance(value, dict) and value:
                inner = ",\n".join("    %s: %s" % (one_line(k), one_line(v)) for k, v in value.items())
                fields.append("   %s: {\n%s\n   }" % (one_line(key), inner))
            else:
                fields.append("   %s: %s" % (one_line(key), one_line(value)))
        lines.append(",\n".join(fields))
        lines.append("  }" + ("," if n + 1 < len(names) else ""))
    lines += [" }", "}"]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="only report whether the file would change")
    args = parser.parse_args()
    old = {}
    if os.path.exists(ORACLE):
        with open(ORACLE, encoding="utf-8") as f:
            old = json.load(f).get("files", {})
    types, ids = media_types(), codec_constants()
    files = {}
    for rel in media_files():
        entry = describe(rel, types, ids)
        kept = old.get(rel, {})
        entry["differences"] = kept.get("differences", {})
        if kept.get("library"):
            entry["library"] = kept["library"]
        files[rel] = entry
    oracle = {
        "about": "Made by tests/media/tools/make_expected.py from the tools below; the \"differences\" and "
                 "\"library\" blocks are written by hand and kept when it runs again. Read by "
                 "tests/abi/MediaOracleTest.cpp.",
        "tools": tool_versions(),
        "files": files,
    }
    text = dump(oracle)
    current = open(ORACLE, encoding="utf-8").read() if os.path.exists(ORACLE) else ""
    if args.check:
        print("expected.json is up to date" if text == current else "expected.json would change")
        return 0 if text == current else 1
    with open(ORACLE, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote %s: %d files" % (os.path.relpath(ORACLE, REPO), len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""What a media file is and what it holds, through the zanMediaInfo library.

    import zanmediainfo
    with zanmediainfo.parse("clip.mp4") as info:
        print(info.code, info.type_name, info.duration_ms, info.streams)

`parse` returns a `MediaInfo` holding the library's information object;
it is released at the end of a `with` block, by `close()`, or when the
object is garbage-collected. The values read stay available after that.
`check` classifies a file without parsing it; `scan` parses many files on
worker threads and yields their results in input order.
"""
import collections
import concurrent.futures
import ctypes
import datetime
import os
import threading
import uuid

from . import _native
from ._catalogue import KEYS, MEDIA_TYPES, TIME_KEYS

__all__ = ["parse", "check", "scan", "load_library", "iter_files", "MediaInfo", "Stream", "ZanMediaInfoError",
           "UnrecognizedFileError", "LibraryNotFoundError", "media_type_name", "KEYS", "MEDIA_TYPES"]
__version__ = "0.1.0"

# The keys probed on every object (the catalogue's keys lie below 256,
# keys a host sets itself are not looked for).
_PROBED_KEYS = range(1, 256)


class ZanMediaInfoError(Exception):
    """A file could not be described; `path` names it."""

    def __init__(self, message, path=None):
        super().__init__(message)
        self.path = path


class UnrecognizedFileError(ZanMediaInfoError):
    """The library does not recognise the file (media type code 0)."""


class LibraryNotFoundError(ZanMediaInfoError):
    """The native library could not be found or loaded."""


_lock = threading.Lock()
_library = None


def load_library(path=None):
    """Loads the native library: from `path` when given, else from the
    environment variable ZANMEDIAINFO_LIBRARY, else from beside this
    package. Returns the loaded library; later calls reuse it."""
    global _library
    with _lock:
        if path is None and _library is not None:
            return _library
        candidates = []
        if path is not None:
            candidates.append(os.fspath(path))
        elif os.environ.get("ZANMEDIAINFO_LIBRARY"):
            candidates.append(os.environ["ZANMEDIAINFO_LIBRARY"])
        else:
            here = os.path.dirname(os.path.abspath(__file__))
            candidates.extend(os.path.join(here, name) for name in _native.library_names())
        errors = []
        for candidate in candidates:
            # Only full paths: a bare name would be looked up on the
            # system's search path, where another library could answer.
            full = os.path.abspath(candidate)
            if not os.path.isfile(full):
                errors.append(f"{full}: no such file")
                continue
            try:
                _library = _native.open_library(full)
                return _library
            except OSError as e:
                errors.append(f"{full}: {e}")
        raise LibraryNotFoundError("zanMediaInfo library not found (" + "; ".join(errors) +
                                   "); pass its path to load_library() or set ZANMEDIAINFO_LIBRARY")


def media_type_name(code):
    """The display name of a media type code ("unknown" when not listed)."""
    entry = MEDIA_TYPES.get(code)
    return entry[1] if entry else "unknown"


class Stream:
    """One audio or video stream: its codec and format fields."""

    __slots__ = ("index", "kind", "codec_name", "codec_id", "codec_id_name", "format_tag", "channels",
                 "sample_rate", "avg_bytes_per_sec", "block_align", "bits_per_sample", "width", "height",
                 "frame_rate", "aspect_x", "aspect_y", "bit_rate")

    def __init__(self, **fields):
        for name in self.__slots__:
            setattr(self, name, fields.get(name))

    def as_dict(self):
        return {name: getattr(self, name) for name in self.__slots__ if getattr(self, name) is not None}

    def __repr__(self):
        return "Stream(" + ", ".join(f"{k}={v!r}" for k, v in self.as_dict().items()) + ")"


class MediaInfo:
    """What the library reports about one file."""

    def __init__(self, path, code, media_pointer):
        self.path = os.fspath(path)
        self.code = code
        self.type_name = media_type_name(code)
        self.has_info = bool(media_pointer)
        self.duration_ms = None
        self.streams = []
        self.attributes = {}       # key name -> value
        self.attributes_by_key = {}  # key number -> value
        self._media = None
        self._attrs = None
        if media_pointer:
            self._media = _native.Interface(media_pointer, "IMediaInfo")
            self._attrs = self._query_attributes()
            self._read()

    # --- lifetime ---------------------------------------------------------
    def close(self):
        """Releases the library's object; the values read stay."""
        for interface in (self._attrs, self._media):
            if interface is not None:
                interface.call("Release")
        self._attrs = None
        self._media = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    @property
    def closed(self):
        return self._media is None

    # --- reading ----------------------------------------------------------
    def _query_attributes(self):
        out = ctypes.c_void_p()
        result = self._media.call("QueryInterface", ctypes.byref(_native.IID_IInfoAttributes), ctypes.byref(out))
        if ctypes.c_int32(result).value < 0 or not out.value:
            return None
        return _native.Interface(out.value, "IInfoAttributes")

    def _read(self):
        ms = ctypes.c_uint32()
        self._media.call("GetDuration", ctypes.byref(ms))
        self.duration_ms = ms.value
        self.streams = self._read_streams()
        for key in _PROBED_KEYS:
            value = self._item(key)
            if value is _MISSING:
                continue
            self.attributes_by_key[key] = value
            self.attributes[KEYS[key][0] if key in KEYS else f"key {key}"] = value

    def _read_streams(self):
        count = ctypes.c_uint32()
        self._media.call("GetStreamCount", ctypes.byref(count))
        formats = self._attrs.call("GetFormatCount") if self._attrs else 0
        streams = []
        for i in range(count.value):
            info = _native.StreamInfo()
            if self._media.call("GetStreamInfo", i, ctypes.byref(info)) != _native.ZAN_OK:
                continue
            fmt = None
            if i < formats:
                candidate = _native.StreamFormat()
                if self._attrs.call("GetStreamFormat", i, ctypes.byref(candidate)) == _native.ZAN_OK:
                    fmt = candidate
            streams.append(self._stream(i, info, fmt))
        return streams

    def _stream(self, index, info, fmt):
        block = fmt.format if fmt is not None else info.format
        kind = {0: "audio", 1: "video"}.get(info.kind, "unknown")
        fields = {"index": index, "kind": kind, "codec_name": _units_text(info.codecName)}
        if fmt is not None:
            fields["codec_id"] = fmt.codecId
            fields["codec_id_name"] = self._codec_name(fmt.codecId) or None
        if kind == "audio":
            a = block.audio
            fields.update(format_tag=a.formatTag, channels=a.channels, sample_rate=a.samplesPerSec,
                          avg_bytes_per_sec=a.avgBytesPerSec, block_align=a.blockAlign,
                          bits_per_sample=a.bitsPerSample, bit_rate=a.bitRate)
        elif kind == "video":
            v = block.video
            fields.update(width=v.width, height=v.height, bit_rate=v.bitRate, frame_rate=v.frameRate,
                          aspect_x=v.aspectX, aspect_y=v.aspectY)
        return Stream(**fields)

    def _codec_name(self, codec_id):
        if self._attrs is None:
            return ""
        text = (ctypes.c_uint16 * 128)()
        self._attrs.call("GetCodecName", codec_id, text, 128)
        return _units_text(text)

    def _item(self, key):
        type_ = ctypes.c_uint32()
        data = ctypes.c_void_p()
        size = ctypes.c_uint32()
        if self._media.call("GetItem", key, ctypes.byref(type_), ctypes.byref(data), ctypes.byref(size)) != 0:
            return _MISSING
        return _value(key, type_.value, data.value, size.value)

    def __repr__(self):
        return (f"MediaInfo(path={self.path!r}, code={self.code}, type={self.type_name!r}, "
                f"duration_ms={self.duration_ms}, streams={len(self.streams)})")

    def as_dict(self):
        """Plain values (pictures as hex byte counts are left to the caller:
        blobs stay bytes, times datetime)."""
        return {"path": self.path, "code": self.code, "type": self.type_name, "has_info": self.has_info,
                "duration_ms": self.duration_ms, "streams": [s.as_dict() for s in self.streams],
                "attributes": dict(self.attributes)}


_MISSING = object()


def _units_text(units):
    data = bytes(memoryview(units).cast("B")) if not isinstance(units, bytes) else units
    text = data.decode("utf-16-le", errors="replace")
    end = text.find("\0")
    return text if end < 0 else text[:end]


def _value(key, type_, address, size):
    if not address:
        return None
    if type_ == 1:
        return ctypes.c_uint32.from_address(address).value != 0
    if type_ == 2:
        return ctypes.c_uint16.from_address(address).value
    if type_ == 3:
        value = ctypes.c_uint32.from_address(address).value
        if key in TIME_KEYS:
            return datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=value)
        return value
    if type_ == 4:
        return ctypes.c_double.from_address(address).value
    if type_ == 5:
        return ctypes.c_uint64.from_address(address).value
    if type_ == 6:
        return uuid.UUID(bytes_le=ctypes.string_at(address, 16))
    if type_ == 7:
        return ctypes.string_at(address, size * 2).decode("utf-16-le", errors="replace")
    if type_ == 8:
        return ctypes.string_at(address, size)
    return None


def _ensure_exists(path):
    if not os.path.exists(path):
        raise FileNotFoundError(2, "No such file or directory", os.fspath(path))
    if os.path.isdir(path):
        raise IsADirectoryError(21, "Is a directory", os.fspath(path))


def parse(path, library=None):
    """Describes one file. Raises FileNotFoundError for a missing file,
    UnrecognizedFileError when the library does not recognise it; a file
    whose kind is known but that no parser read comes back with
    has_info False."""
    lib = library or load_library()
    _ensure_exists(path)
    out = ctypes.c_void_p()
    code = lib.zan_GetMediaInfo(_native.path_units(path), ctypes.byref(out))
    if code == 0 and not out.value:
        raise UnrecognizedFileError(f"{os.fspath(path)}: not recognised", path=os.fspath(path))
    return MediaInfo(path, code, out.value)


def check(path, library=None):
    """The media type code of a file by extension and content (0 when not
    recognised); no object is made."""
    lib = library or load_library()
    _ensure_exists(path)
    return lib.zan_CheckMediaType(_native.path_units(path))


def iter_files(paths_or_folder):
    """The files of a folder (at any depth, in name order), or the given
    paths as they are."""
    if isinstance(paths_or_folder, (str, bytes, os.PathLike)):
        root = os.fspath(paths_or_folder)
        if not os.path.isdir(root):
            yield root
            return
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                yield os.path.join(folder, name)
        return
    for p in paths_or_folder:
        yield os.fspath(p)


def _parse_closed(path):
    try:
        info = parse(path)
    except (ZanMediaInfoError, OSError) as e:
        return e
    info.close()
    return info


def scan(paths_or_folder, workers=4):
    """Parses every file on `workers` threads and yields, in input order,
    a MediaInfo (already released) or, for a file that could not be
    described, the exception that says why (it names the file)."""
    load_library()
    if workers < 1:
        raise ValueError("workers must be at least 1")
    window = collections.deque()
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for path in iter_files(paths_or_folder):
            window.append(pool.submit(_parse_closed, path))
            # A few files ahead of the consumer per worker, not the whole list.
            if len(window) >= workers * 4:
                yield window.popleft().result()
        while window:
            yield window.popleft().result()

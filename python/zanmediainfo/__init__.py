"""What a media file is and what it holds, through the zanMediaInfo library.

    import zanmediainfo
    info = zanmediainfo.parse("clip.mp4")
    print(info.code, info.type, info.duration_ms, info.streams[0].width)
    line = info.to_json()            # the same line as zanmediainfo --json

`parse` makes one call of the library's JSON export and returns a
MediaInfo: plain values, immutable, picklable, JSON-friendly. Files that
cannot be described raise an exception that says why (FileNotFoundError,
PermissionError, IsADirectoryError, UnrecognizedFileError,
UnreadableFileError), with the description attached as `.info`.
`scan` describes many files on worker threads and yields the results (or
those exceptions) in input order. `open` gives the library's live object
instead, for hosts that set attributes (the MP4 time write-back).
`check` classifies a file by extension and content only.
"""
from __future__ import annotations

import collections
import concurrent.futures
import ctypes
import os
import threading
from typing import Iterable, Iterator, List, Optional, Union

from . import _native, _walk
from ._catalogue import FACT_KEYS, ITEM_KEYS, KEYS, MAX_ITEMS, MEDIA_TYPES
from ._errors import (LibraryNotFoundError, UnreadableFileError, UnrecognizedFileError, ZanMediaInfoError,
                      error_for)
from ._known import KnownLines
from ._live import MediaObject
from ._loader import candidates as library_candidates
from ._loader import library_path, load_library
from ._result import SCHEMA_VERSION, Chapter, MediaInfo, Stream, Subtitle
from ._walk import PassedOver

__all__ = ["parse", "describe", "open", "check", "scan", "iter_files", "KnownLines", "load_library", "library_path",
           "library_candidates", "MediaInfo", "MediaObject", "Stream", "Subtitle", "Chapter", "ZanMediaInfoError",
           "UnrecognizedFileError", "UnreadableFileError", "LibraryNotFoundError", "media_type_name", "KEYS",
           "FACT_KEYS", "ITEM_KEYS", "MAX_ITEMS", "MEDIA_TYPES", "SCHEMA_VERSION"]
__version__ = "0.2.0"

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

# Most descriptions fit in the first buffer; a thread keeps one of up to
# _KEPT_BUFFER bytes for the next file, larger ones are made for the file.
_FIRST_BUFFER = 64 * 1024
_KEPT_BUFFER = 1024 * 1024
_local = threading.local()
# An error member, as the library writes it: inside JSON strings every
# quote is escaped, so this text appears only as the object's own member.
_ERROR_MEMBER = '"error":{"reason":"'


def media_type_name(code: int) -> str:
    """The display name of a media type code ("unknown" when not listed)."""
    entry = MEDIA_TYPES.get(code)
    return entry[1] if entry else "unknown"


def _buffer(size: int):
    buffer = getattr(_local, "buffer", None)
    if buffer is not None and len(buffer) >= size:
        return buffer
    buffer = ctypes.create_string_buffer(size)
    if size <= _KEPT_BUFFER:
        _local.buffer = buffer
    return buffer


def describe(path: PathLike, library=None) -> MediaInfo:
    """The JSON description of one file, whatever it says (a failure
    included: see MediaInfo.error); one call of the library, two when the
    description is larger than the buffer at hand."""
    lib = library or load_library()
    units = _native.path_bytes(path)
    length = ctypes.c_uint32()
    buffer = _buffer(_FIRST_BUFFER)
    lib.zan_DescribeJson(units, buffer, len(buffer), ctypes.byref(length))
    # A file that grows between calls may need more again.
    for _ in range(3):
        if length.value < len(buffer):
            break
        buffer = _buffer(length.value + 1 + length.value // 8)
        lib.zan_DescribeJson(units, buffer, len(buffer), ctypes.byref(length))
    else:
        raise ZanMediaInfoError(f"{os.fsdecode(os.fspath(path))}: the description kept growing", os.fspath(path))
    return MediaInfo(ctypes.string_at(buffer, length.value).decode("utf-8"))


def _outcome(info: MediaInfo):
    return error_for(info) if _ERROR_MEMBER in info.to_json() else info


def parse(path: PathLike, library=None) -> MediaInfo:
    """Describes one file: its media type code and name, duration in
    milliseconds, streams, tags, attributes and more (see MediaInfo).

    Raises FileNotFoundError, PermissionError (no access, or another
    program holds it open), IsADirectoryError, UnrecognizedFileError (code
    0; `looks_like` says what the content seems to be) or
    UnreadableFileError (recognised by its name, but not read; `code`)."""
    result = _outcome(describe(path, library))
    if isinstance(result, BaseException):
        raise result
    return result


def open(path: PathLike, library=None) -> MediaObject:  # noqa: A001 - the library's own name for it
    """The library's live information object for one file (zan_GetMediaInfo),
    for hosts that call SetItem. Raises FileNotFoundError for a missing file
    and UnrecognizedFileError for code 0; a file whose kind is known but
    that no parser read comes back with has_info False. Release it with
    close() or a `with` block."""
    lib = library or load_library()
    _ensure_exists(path)
    out = ctypes.c_void_p()
    code = lib.zan_GetMediaInfo(_native.path_units(path), ctypes.byref(out))
    if code == 0 and not out.value:
        text = os.fsdecode(os.fspath(path))
        raise UnrecognizedFileError(f"{text}: not recognised", path=text, reason="not_recognised")
    return MediaObject(path, code, out.value)


def check(path: PathLike, library=None) -> int:
    """The media type code of a file by extension and content (0 when not
    recognised); nothing is parsed."""
    lib = library or load_library()
    _ensure_exists(path)
    return lib.zan_CheckMediaType(_native.path_units(path))


def _ensure_exists(path):
    if not os.path.exists(path):
        raise FileNotFoundError(2, "No such file or directory", os.fspath(path))
    if os.path.isdir(path):
        raise IsADirectoryError(21, "Is a directory", os.fspath(path))


def iter_files(paths_or_folder: Union[PathLike, Iterable[PathLike]], *, follow_links: bool = False,
               passed_over: Optional[PassedOver] = None) -> Iterator[str]:
    """The files of a folder (at any depth, in the order of their sorted
    paths, found one folder at a time as the command's -r finds them), or
    the given paths as they are.

    Links to files are followed; links to folders only with follow_links
    (then a link back into a folder above is a loop, not entered). What
    the walk passes over (unreadable folders, dangling links, FIFOs,
    devices and sockets, which are never opened, link loops, links to
    folders not followed) goes to passed_over(path, what, detail), once
    each; by default a warning of the "zanmediainfo" logger."""
    if isinstance(paths_or_folder, (str, bytes, os.PathLike)):
        root = os.fspath(paths_or_folder)
        if not os.path.isdir(root):
            yield root
            return
        yield from _walk.walk_files(root, follow_links, passed_over)
        return
    for p in paths_or_folder:
        yield os.fspath(p)


_LIST_BUFFER = 256 * 1024


def _describe_list(paths: List[str], lib) -> List[MediaInfo]:
    """The descriptions of the paths, in order, in as few calls of the list
    export as the buffer allows: the interpreter lock is released once per
    call, not once per file."""
    out: List[MediaInfo] = []
    length = ctypes.c_uint32()
    buffer = _buffer(_LIST_BUFFER)
    at = 0
    while at < len(paths):
        # An empty path or one with a NUL cannot be in the list; the single
        # export tells what it makes of those.
        end = at
        while end < len(paths) and paths[end] and "\0" not in paths[end]:
            end += 1
        if end == at:
            out.append(describe(paths[at], lib))
            at += 1
            continue
        done = lib.zan_DescribeJsonList(_native.list_bytes(paths[at:end]), buffer, len(buffer), ctypes.byref(length),
                                        None)
        if done == 0:
            # Not even one line fits: a buffer for that one, then on.
            buffer = _buffer(length.value + 1 + length.value // 8)
            continue
        text = ctypes.string_at(buffer, length.value).decode("utf-8")
        out.extend(MediaInfo(line) for line in text.split("\n", done)[:done])
        at += done
    return out


def _describe_chunk(paths: List[str], lib, known: Optional[KnownLines] = None) -> list:
    if known is None:
        return [_outcome(info) for info in _describe_list(paths, lib)]
    # Unchanged files take their earlier lines; the rest are described in
    # one call as before and put back in their places.
    earlier = [known.find_file(p) for p in paths]
    described = iter(_describe_list([p for p, line in zip(paths, earlier) if line is None], lib))
    return [_outcome(MediaInfo(line) if line is not None else next(described)) for line in earlier]


_pools = {}
_pools_lock = threading.Lock()


def _pool(workers: int) -> concurrent.futures.ThreadPoolExecutor:
    """The worker threads of scans with this many workers, made once and
    kept: starting threads costs more than describing thousands of small
    files, so a second scan starts at once."""
    with _pools_lock:
        pool = _pools.get(workers)
        if pool is None:
            pool = _pools[workers] = concurrent.futures.ThreadPoolExecutor(
                max_workers=workers, thread_name_prefix=f"zanmediainfo-scan-{workers}")
        return pool


def scan(paths_or_folder: Union[PathLike, Iterable[PathLike]], workers: int = 4, *, library=None,
         chunk: int = 64, known: Union[None, PathLike, KnownLines] = None, follow_links: bool = False,
         passed_over: Optional[PassedOver] = None) -> Iterator[Union[MediaInfo, BaseException]]:
    """Describes every file (a folder's, found by the walk of iter_files,
    or the paths given) on `workers` threads, and yields in input order a
    MediaInfo or, for a file that could not be described, the exception
    parse() would raise (it names the file and carries the description).
    `follow_links` and `passed_over` are as for iter_files.

    `known` (an earlier scan's output: a .jsonl file of to_json() lines or
    of `zanmediainfo --json`, a folder of such files, or a KnownLines)
    makes a rescan: a file whose path, size and modification time are
    those of an earlier line is not described again, that line is given
    instead (to_json() returns it unchanged), so the results are the whole
    catalogue as a full scan would give it. The rules are the command's
    --skip-known rules (docs/cli.md, Rescans).

    Files go to the workers `chunk` at a time, each chunk described by one
    call of the library's list export, which runs without the interpreter
    lock; a MediaInfo is decoded only when its fields are read, so passing
    results on (to_json()) costs little. At most a few chunks per worker
    are ahead of the consumer, and the walk holds only the folders on its
    current path, so memory does not grow with the number of files. The
    worker threads are made by the first scan with that many workers and
    kept for the next."""
    lib = library or load_library()
    if workers < 1:
        raise ValueError("workers must be at least 1")
    opened = None
    if known is not None and not isinstance(known, KnownLines):
        known = opened = KnownLines(known)
    files = (_native.path_text(p) for p in iter_files(paths_or_folder, follow_links=follow_links,
                                                      passed_over=passed_over))
    window = collections.deque()
    try:
        if workers == 1:
            while True:
                part = [p for _, p in zip(range(chunk), files)]
                if not part:
                    return
                yield from _describe_chunk(part, lib, known)
        pool = _pool(workers)
        while True:
            part = [p for _, p in zip(range(chunk), files)]
            if part:
                window.append(pool.submit(_describe_chunk, part, lib, known))
            if window and (not part or len(window) >= workers * 3):
                yield from window.popleft().result()
            elif not part:
                return
    finally:
        # A consumer that stops early leaves no work queued behind it.
        for future in window:
            future.cancel()
        if opened is not None:
            # Work already running finishes before the files close.
            for future in window:
                if not future.cancelled():
                    concurrent.futures.wait([future])
            opened.close()

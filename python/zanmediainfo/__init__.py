"""What a media file is and what it holds, through the zanMediaInfo library.

    import zanmediainfo
    info = zanmediainfo.parse("clip.mp4")
    print(info.code, info.type, info.duration_ms, info.streams[0].width)
    line = info.to_json()            # the same line as zanmediainfo --json

`parse` makes one call of the library's JSON export and returns a
MediaInfo: plain values, immutable, picklable, JSON-friendly. Besides a
path it takes bytes (or a memoryview), a binary file object with seek and
read, an http:// or https:// URL (read with range requests) and, when
fsspec is installed, the URLs of its file systems (s3://, gs:// ...):
those are read through the library's reader export, a first range and
then only what the format needs. Files that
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
import typing
from typing import Iterable, Iterator, List, Optional, Union

from . import _native, _sources, _walk
from ._catalogue import FACT_KEYS, ITEM_KEYS, KEYS, MAX_ITEMS, MEDIA_TYPES
from ._errors import (LibraryNotFoundError, UnreadableFileError, UnrecognizedFileError, ZanMediaInfoError,
                      error_for)
from ._known import KnownLines
from ._live import MediaObject
from ._loader import candidates as library_candidates
from ._loader import library_path, load_library
from ._result import SCHEMA_VERSION, Chapter, MediaInfo, Stream, Subtitle
from ._sources import Source
from ._walk import PassedOver

__all__ = ["parse", "describe", "open", "check", "scan", "iter_files", "KnownLines", "load_library", "library_path",
           "library_candidates", "MediaInfo", "MediaObject", "Stream", "Subtitle", "Chapter", "ZanMediaInfoError",
           "UnrecognizedFileError", "UnreadableFileError", "LibraryNotFoundError", "Source", "media_type_name", "KEYS",
           "FACT_KEYS", "ITEM_KEYS", "MAX_ITEMS", "MEDIA_TYPES", "SCHEMA_VERSION"]
__version__ = "0.2.0"

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
# What parse() and describe() take: a path (str or os.PathLike), bytes or a
# memoryview (the content), a binary file object, a URL, or a Source.
Describable = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, "typing.BinaryIO", Source]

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


def describe(path: Describable, library=None, *, name: Optional[str] = None, first_read: Optional[int] = None,
             storage_options: Optional[dict] = None) -> MediaInfo:
    """The JSON description of one file, whatever it says (a failure
    included: see MediaInfo.error); one call of the library, two when the
    description is larger than the buffer at hand.

    For a source that is not a path (see parse) `name` gives the name whose
    extension tells the media type (a URL's or file object's own name is
    used otherwise; without one the content decides), `first_read` the
    size of the first read (64 KiB by default), `storage_options` what
    fsspec needs for its URLs. A URL that cannot be reached at all raises
    the OSError that says why."""
    lib = library or load_library()
    source = _sources.source_for(path, name, first_read, storage_options)
    if source is not None:
        return _describe_source(source, lib, first_read)[0]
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


class _HostReader:
    """A source as the library's ZanReader, for the calls of one
    description. An exception of the source ends the read with an error
    (the library then fails the call) and is kept for parse() to raise."""

    def __init__(self, source: Source, first_read: Optional[int]):
        self.source = source
        self.errors: List[BaseException] = []
        self._read_at = _native.READ_AT(self._read)
        self._name = None
        if source.name:
            self._name = ctypes.create_string_buffer((source.name + "\0").encode("utf-16-le", errors="surrogatepass"))
        modified = source.modified_us if source.modified_us is not None else _native.READER_NO_TIME
        self.struct = _native.Reader(ctypes.sizeof(_native.Reader), first_read or 0, None, source.size,
                                     self._read_at, ctypes.cast(self._name, ctypes.c_void_p) if self._name else None,
                                     modified)

    def _read(self, context, offset, buffer, count):
        try:
            data = self.source.read_at(offset, count)
            n = len(data)
            if n > count:
                raise OSError(f"the source answered {n} bytes for a read of {count}")
            if n:
                ctypes.memmove(buffer, data, n)
            return n
        except BaseException as e:  # nothing may leave through the library's frames
            self.errors.append(e)
            return -1


def _describe_source(source: Source, lib, first_read=None):
    """The description of a source through the reader export, and the
    source's exceptions (when a read failed)."""
    host = _HostReader(source, first_read)
    length = ctypes.c_uint32()
    buffer = _buffer(_FIRST_BUFFER)
    lib.zan_DescribeJsonFromReader(ctypes.byref(host.struct), buffer, len(buffer), ctypes.byref(length))
    if length.value >= len(buffer) and not host.errors:
        # The source keeps what it read: the second call asks it for nothing new.
        buffer = _buffer(length.value + 1)
        lib.zan_DescribeJsonFromReader(ctypes.byref(host.struct), buffer, len(buffer), ctypes.byref(length))
    return MediaInfo(ctypes.string_at(buffer, min(length.value, len(buffer) - 1)).decode("utf-8")), host.errors


def _outcome(info: MediaInfo):
    return error_for(info) if _ERROR_MEMBER in info.to_json() else info


def parse(path: Describable, library=None, *, name: Optional[str] = None, first_read: Optional[int] = None,
          storage_options: Optional[dict] = None) -> MediaInfo:
    """Describes one file: its media type code and name, duration in
    milliseconds, streams, tags, attributes and more (see MediaInfo).

    `path` is a path; or bytes or a memoryview holding the file; or a
    binary file object with seek() and read() (or readinto()); or an
    http:// or https:// URL, read with range requests (the standard
    library's); or another URL of fsspec (s3://, gs://, memory:// ...,
    when fsspec is installed); or a Source. For those `name`, `first_read`
    and `storage_options` are as for describe().

    Raises FileNotFoundError, PermissionError (no access, or another
    program holds it open), IsADirectoryError, UnrecognizedFileError (code
    0; `looks_like` says what the content seems to be) or
    UnreadableFileError (recognised by its name, but not read; `code`);
    for a source whose reads failed, the OSError it raised (a URL that
    went away, a server error)."""
    lib = library or load_library()
    source = _sources.source_for(path, name, first_read, storage_options)
    if source is None:
        result = _outcome(describe(path, lib))
    else:
        info, errors = _describe_source(source, lib, first_read)
        result = _outcome(info)
        if errors and isinstance(result, BaseException):
            raise result from errors[0]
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


def check(path: PathLike, library=None, *, name: Optional[str] = None) -> int:
    """The media type code of a file by extension and content (0 when not
    recognised); nothing is parsed. Takes the sources parse() takes, but
    for bytes: a bytes object here is a path."""
    lib = library or load_library()
    if not isinstance(path, bytes):
        source = _sources.source_for(path, name)
        if source is not None:
            host = _HostReader(source, None)
            code = lib.zan_CheckMediaTypeFromReader(ctypes.byref(host.struct))
            if host.errors:
                raise host.errors[0]
            return code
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


def _describe_list(paths: List[str], lib) -> list:
    """The outcomes (a MediaInfo, or the exception parse() would raise) of
    the paths, in order, in as few calls of the list export as the buffer
    allows: the interpreter lock is released once per call, not once per
    file, and a call's lines are looked at one by one only when one of them
    holds an error."""
    out: List[MediaInfo] = []
    length = ctypes.c_uint32()
    buffer = _buffer(_LIST_BUFFER)
    at = 0
    # An empty path or one with a NUL cannot be in the list; the single
    # export tells what it makes of those.
    plain = all(paths) and "\0" not in "".join(paths)
    while at < len(paths):
        end = len(paths) if plain else at
        while end < len(paths) and paths[end] and "\0" not in paths[end]:
            end += 1
        if end == at:
            out.append(_outcome(describe(paths[at], lib)))
            at += 1
            continue
        done = lib.zan_DescribeJsonList(_native.list_bytes(paths[at:end]), buffer, len(buffer), ctypes.byref(length),
                                        None)
        if done == 0:
            # Not even one line fits: a buffer for that one, then on.
            buffer = _buffer(length.value + 1 + length.value // 8)
            continue
        text = ctypes.string_at(buffer, length.value).decode("utf-8")
        lines = text.split("\n", done)[:done]
        if _ERROR_MEMBER in text:
            out.extend(_outcome(MediaInfo(line)) for line in lines)
        else:
            out.extend(map(MediaInfo, lines))
        at += done
    return out


class _Item:
    """A scan item that is not a path (bytes, a file object, a URL, a
    Source): described on its own through the reader export."""

    __slots__ = ("value",)

    def __init__(self, value):
        self.value = value


def _is_single_source(value) -> bool:
    return isinstance(value, (bytearray, memoryview, Source)) or hasattr(value, "seek") or _sources.is_url(value)


def _scan_items(paths_or_folder, follow_links: bool, passed_over: Optional[PassedOver]):
    """Paths as text, other sources as _Item, in input order."""
    if _is_single_source(paths_or_folder):
        yield _Item(paths_or_folder)
        return
    if isinstance(paths_or_folder, (str, bytes, os.PathLike)):
        for p in iter_files(paths_or_folder, follow_links=follow_links, passed_over=passed_over):
            yield _native.path_text(p)
        return
    for item in paths_or_folder:
        if type(item) is str and "://" not in item:
            yield item  # the common case, a plain path
        elif isinstance(item, os.PathLike) or (isinstance(item, str) and not _sources.is_url(item)):
            yield _native.path_text(item)
        else:
            yield _Item(item)


def _describe_item(value, lib):
    try:
        return parse(value, lib)
    except Exception as e:  # scan yields what parse() would raise
        return e


def _describe_paths(paths: List[str], lib, known: Optional[KnownLines]) -> list:
    if known is None:
        return _describe_list(paths, lib)
    # Unchanged files take their earlier lines; the rest are described in
    # one call as before and put back in their places.
    earlier = [known.find_file(p) for p in paths]
    described = iter(_describe_list([p for p, line in zip(paths, earlier) if line is None], lib))
    return [_outcome(MediaInfo(line)) if line is not None else next(described) for line in earlier]


def _describe_chunk(items: list, lib, known: Optional[KnownLines] = None) -> list:
    if not any(isinstance(item, _Item) for item in items):
        return _describe_paths(items, lib, known)
    out: list = []
    paths: List[str] = []
    for item in items:
        if isinstance(item, _Item):
            out.extend(_describe_paths(paths, lib, known))
            paths = []
            out.append(_describe_item(item.value, lib))
        else:
            paths.append(item)
    out.extend(_describe_paths(paths, lib, known))
    return out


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

    The items of a list may be any source parse() takes (bytes are the
    content there, as for parse; a folder given as bytes is a path): paths
    go through the list export, each other source through the reader
    export on the worker that takes it.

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
    files = _scan_items(paths_or_folder, follow_links, passed_over)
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

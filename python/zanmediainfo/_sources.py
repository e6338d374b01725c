"""Sources that are not paths: bytes in memory, binary file objects, HTTP and
HTTPS URLs (range requests with the standard library) and the URLs of
fsspec's file systems (s3://, gs://, memory:// ... when fsspec is
installed). The library reads them through its reader exports, asking for
a first range (64 KiB unless told otherwise) and then only the ranges the
format needs; each source here answers a read at an offset.

A source keeps what it has read for the length of one description, so that
a second call of the library (a description too large for the first
buffer) asks the server for nothing again.
"""
from __future__ import annotations

import email.utils
import errno
import io
import os
import re
import threading
import urllib.error
import urllib.parse
import urllib.request
from typing import Optional

# The library asks for at most this much in one read; answers are cut to it.
MAX_READ = 1 << 30
# A server that ignores range requests sends the whole file: up to this
# much is taken (and then read from memory), more is refused.
MAX_WHOLE_BODY = 256 << 20
_URL = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*://")


class Source:
    """What the library reads from: a size, a name (its extension tells the
    media type, as a path's does; None lets the content decide), a
    modification time in microseconds since 1970 (or None), and reads."""

    size: int = 0
    name: Optional[str] = None
    modified_us: Optional[int] = None

    def read_at(self, offset: int, count: int) -> bytes:
        raise NotImplementedError

    def close(self):
        pass


class BytesSource(Source):
    def __init__(self, data, name=None):
        self._view = memoryview(data).cast("B")
        self.size = len(self._view)
        self.name = name

    def read_at(self, offset, count):
        return bytes(self._view[offset:offset + count])


class FileObjectSource(Source):
    """A binary file object with seek and read (or readinto). Reads are
    serialised: the object has one position."""

    def __init__(self, f, name=None):
        if not (hasattr(f, "seek") and (hasattr(f, "readinto") or hasattr(f, "read"))):
            raise TypeError("a file object needs seek() and read() or readinto()")
        self._f = f
        self._lock = threading.Lock()
        self.size = f.seek(0, io.SEEK_END)
        if not isinstance(self.size, int):  # some objects return None
            self.size = f.tell()
        self.name = name if name is not None else _name_of(getattr(f, "name", None))

    def read_at(self, offset, count):
        with self._lock:
            self._f.seek(offset)
            if hasattr(self._f, "readinto"):
                buffer = bytearray(count)
                n = self._f.readinto(buffer)
                return bytes(buffer[:n or 0])
            return bytes(self._f.read(count) or b"")


def _name_of(text):
    """A path or URL as the source's name, when its last part has an
    extension (which then tells the media type); else None, and the
    content decides."""
    if not isinstance(text, str) or not text:
        return None
    last = text.replace("\\", "/").rstrip("/").rsplit("/", 1)[-1]
    return text if "." in last.strip(".") else None


def url_name(url):
    """The URL without its credentials, query and fragment (a signed URL's
    signature is not repeated in descriptions), when its path has an
    extension."""
    parts = urllib.parse.urlsplit(url)
    if not _name_of(urllib.parse.unquote(parts.path)):
        return None
    return urllib.parse.urlunsplit((parts.scheme, parts.netloc.rsplit("@", 1)[-1], parts.path, "", ""))


def _time_us(seconds):
    return None if seconds is None else int(round(seconds * 1_000_000))


class _Kept:
    """Ranges already read, by offset; a read inside one is answered from it."""

    def __init__(self):
        self._ranges = []
        self.bytes = 0

    def get(self, offset, count):
        for start, data in self._ranges:
            if start <= offset and offset + count <= start + len(data):
                return data[offset - start:offset - start + count]
        return None

    def put(self, offset, data):
        if data:
            self._ranges.append((offset, data))
            self.bytes += len(data)


class HttpSource(Source):
    """An HTTP or HTTPS URL, read with range requests (urllib). The first
    request asks for the first `first_read` bytes and learns the size from
    the answer's Content-Range, so a file within the first read costs one
    request in all."""

    def __init__(self, url, first_read=64 * 1024, timeout=30, headers=None):
        scheme = urllib.parse.urlsplit(url).scheme.lower()
        if scheme not in ("http", "https"):
            raise ValueError(f"not an HTTP URL: {url!r}")
        self.url = url
        self.name = url_name(url)
        self.requests = 0
        self._timeout = timeout
        self._headers = dict(headers or {})
        self._kept = _Kept()
        self._lock = threading.Lock()
        self._whole = None
        self._first(max(1, first_read))

    def _open(self, start, end):
        request = urllib.request.Request(self.url, headers=dict(self._headers, Range=f"bytes={start}-{end - 1}"))
        self.requests += 1
        return urllib.request.urlopen(request, timeout=self._timeout)  # noqa: S310 - http(s) only, checked above

    def _first(self, first_read):
        try:
            response = self._open(0, first_read)
        except urllib.error.HTTPError as e:
            if e.code == 416:  # an empty file has no first byte
                self.size = 0
                return
            raise _http_error(self.url, e) from e
        with response:
            self.modified_us = _http_time(response.headers.get("Last-Modified"))
            if response.status == 206:
                self.size = _content_range_size(response.headers.get("Content-Range"))
                self._kept.put(0, response.read())
                return
            # The server sent the whole file: it is read from memory.
            length = response.headers.get("Content-Length")
            if length is not None and int(length) > MAX_WHOLE_BODY:
                raise OSError(f"{self.url}: the server does not answer range requests, and the file is "
                              f"larger than {MAX_WHOLE_BODY} bytes")
            body = response.read(MAX_WHOLE_BODY + 1)
            if len(body) > MAX_WHOLE_BODY:
                raise OSError(f"{self.url}: the server does not answer range requests, and the file is "
                              f"larger than {MAX_WHOLE_BODY} bytes")
            self._whole = body
            self.size = len(body)

    def read_at(self, offset, count):
        if self._whole is not None:
            return self._whole[offset:offset + count]
        with self._lock:
            kept = self._kept.get(offset, min(count, max(0, self.size - offset)))
            if kept is not None:
                return kept
            end = min(self.size, offset + count)
            if end <= offset:
                return b""
            try:
                response = self._open(offset, end)
            except urllib.error.HTTPError as e:
                raise _http_error(self.url, e) from e
            with response:
                if response.status != 206:
                    raise OSError(f"{self.url}: the server answered a range request with {response.status}")
                data = response.read(end - offset + 1)
            if len(data) > end - offset:
                raise OSError(f"{self.url}: the server sent more than the range asked for")
            self._kept.put(offset, data)
            return data


def _http_error(url, e):
    """An HTTP error as the OSError a file would give."""
    if e.code in (404, 410):
        return FileNotFoundError(errno.ENOENT, f"No such file (HTTP {e.code})", url)
    if e.code in (401, 403):
        return PermissionError(errno.EACCES, f"Permission denied (HTTP {e.code})", url)
    return OSError(errno.EIO, f"HTTP {e.code} {e.reason}", url)


def _content_range_size(value):
    # "bytes 0-65535/1234567"
    match = re.match(r"^\s*bytes\s+\d+-\d+/(\d+)\s*$", value or "")
    if not match:
        raise OSError(f"unreadable Content-Range {value!r}")
    return int(match.group(1))


def _http_time(value):
    if not value:
        return None
    try:
        return _time_us(email.utils.parsedate_to_datetime(value).timestamp())
    except (TypeError, ValueError):
        return None


class FsspecSource(Source):
    """A file of an fsspec file system (s3://, gs://, memory:// ...), read
    with its range reads (cat_file)."""

    def __init__(self, url, storage_options=None):
        try:
            import fsspec.core
        except ImportError as e:
            raise ImportError(f"{url}: reading this URL needs fsspec (python3-fsspec)") from e
        self.url = url
        self.fs, self.path = fsspec.core.url_to_fs(url, **(storage_options or {}))
        info = self.fs.info(self.path)
        if info.get("type") == "directory":
            raise IsADirectoryError(21, "Is a directory", url)
        self.size = int(info["size"])
        self.name = url_name(url)
        self.modified_us = _fs_time(info)
        self._kept = _Kept()
        self._lock = threading.Lock()

    def read_at(self, offset, count):
        end = min(self.size, offset + count)
        if end <= offset:
            return b""
        with self._lock:
            kept = self._kept.get(offset, end - offset)
            if kept is not None:
                return kept
            data = bytes(self.fs.cat_file(self.path, start=offset, end=end))
            self._kept.put(offset, data)
            return data


def _fs_time(info):
    for key in ("mtime", "LastModified", "last_modified", "updated", "created"):
        value = info.get(key)
        if value is None:
            continue
        if hasattr(value, "timestamp"):
            return _time_us(value.timestamp())
        if isinstance(value, (int, float)):
            return _time_us(float(value))
        if isinstance(value, str):
            try:
                import datetime
                return _time_us(datetime.datetime.fromisoformat(value.replace("Z", "+00:00")).timestamp())
            except ValueError:
                return None
    return None


def is_url(text):
    """True for "scheme://..." text that names no existing file."""
    return isinstance(text, str) and bool(_URL.match(text)) and not os.path.exists(text)


def source_for(item, name=None, first_read=None, storage_options=None) -> Optional[Source]:
    """The source for what parse() was given, or None for a path."""
    if isinstance(item, Source):
        return item
    if isinstance(item, (bytes, bytearray, memoryview)):
        return BytesSource(item, name)
    if isinstance(item, str) and is_url(item):
        scheme = urllib.parse.urlsplit(item).scheme.lower()
        if scheme in ("http", "https") and storage_options is None:
            source = HttpSource(item, first_read or 64 * 1024)
        else:
            source = FsspecSource(item, storage_options)
        if name is not None:
            source.name = name
        return source
    if isinstance(item, (str, os.PathLike)):
        return None
    if hasattr(item, "seek") and (hasattr(item, "read") or hasattr(item, "readinto")):
        return FileObjectSource(item, name)
    raise TypeError(f"cannot describe a {type(item).__name__}: give a path, bytes, a binary file object or a URL")

"""The lines of an earlier scan (the JSON lines of scan() or of
`zanmediainfo --json`), indexed by each line's path, size and modification
time, so that a rescan gives an unchanged file its earlier line instead of
describing it again.

The index keeps two 64-bit numbers per line (a hash of the three members
and where the line starts); a file found in it has its line read back and
its members compared in full, so two lines that share a hash cost a read,
never a wrong line.
"""
from __future__ import annotations

import array
import bisect
import datetime
import json
import os
import threading
from typing import List, Optional, Union

# Lines of this schema, with a size, a time and a code, can stand for
# their file. A file that lacked a component may read differently once the
# component is there, so its line is not kept.
_SCHEMA = 1
_OFFSET_BITS = 48
_EPOCH = datetime.datetime(1970, 1, 1)


def _facts(line: bytes):
    """(path, size, mtime) of a line that can stand for its file, else None."""
    try:
        value = json.loads(line)
    except ValueError:
        return None
    if not isinstance(value, dict) or value.get("schema") != _SCHEMA:
        return None
    path, size, mtime = value.get("path"), value.get("size"), value.get("mtime")
    if not isinstance(path, str) or type(size) is not int or not isinstance(mtime, str) or not mtime:
        return None
    if type(value.get("code")) is not int:
        return None
    error = value.get("error")
    if isinstance(error, dict) and error.get("reason") == "component_missing":
        return None
    return path, size, mtime


def mtime_text(mtime_ns: int) -> Optional[str]:
    """A modification time as the library writes it: ISO 8601 UTC, with
    microseconds when there are any; None outside years 1 to 9999."""
    seconds, rest = divmod(mtime_ns, 1_000_000_000)
    micro = rest // 1000
    try:
        text = (_EPOCH + datetime.timedelta(seconds=seconds)).strftime("%Y-%m-%dT%H:%M:%S")
    except OverflowError:
        return None
    if len(text) < 19:  # strftime leaves out a year's leading zeros on some systems
        year, rest_text = text.split("-", 1)
        text = f"{int(year):04d}-{rest_text}"
    return text + (f".{micro:06d}" if micro else "") + "Z"


def _key(path: str, size: int, mtime: str) -> int:
    return hash((path, size, mtime))


class KnownLines:
    """The lines of one earlier output (a .jsonl file), or of every .jsonl
    file directly in a folder. Safe to share between threads and scans."""

    def __init__(self, source: Union[str, "os.PathLike[str]"]):
        source = os.fspath(source)
        if os.path.isdir(source):
            files = sorted(os.path.join(source, n) for n in os.listdir(source)
                           if n.endswith(".jsonl") and os.path.isfile(os.path.join(source, n)))
        else:
            files = [source]
        if len(files) >= 1 << (64 - _OFFSET_BITS):
            raise ValueError(f"{source}: too many files of earlier output")
        self._files: List = []
        self._locks: List[threading.Lock] = []
        keys = array.array("q")
        places = array.array("Q")
        try:
            for number, name in enumerate(files):
                handle = open(name, "rb")  # noqa: SIM115 - kept open for the reads of find()
                self._files.append(handle)
                self._locks.append(threading.Lock())
                offset = 0
                for line in handle:
                    facts = _facts(line)
                    if facts is not None:
                        keys.append(_key(*facts))
                        places.append((number << _OFFSET_BITS) | offset)
                    offset += len(line)
        except BaseException:
            self.close()
            raise
        order = sorted(range(len(keys)), key=keys.__getitem__)
        self._keys = array.array("q", (keys[i] for i in order))
        self._places = array.array("Q", (places[i] for i in order))

    def __len__(self) -> int:
        return len(self._keys)

    def find(self, path: str, size: int, mtime: str) -> Optional[str]:
        """The earlier line (without its newline) of the file described as
        path with this size and time, or None."""
        key = _key(path, size, mtime)
        at = bisect.bisect_left(self._keys, key)
        while at < len(self._keys) and self._keys[at] == key:
            place = self._places[at]
            at += 1
            number, offset = place >> _OFFSET_BITS, place & ((1 << _OFFSET_BITS) - 1)
            with self._locks[number]:
                handle = self._files[number]
                handle.seek(offset)
                line = handle.readline()
            if _facts(line) == (path, size, mtime):
                return line.rstrip(b"\r\n").decode("utf-8")
        return None

    def find_file(self, path: str) -> Optional[str]:
        """The earlier line of a file as it is now on disk (a stat, no
        open), or None: when it changed, was not in the earlier output, or
        its name is not valid UTF-8 (its printed path does not name it)."""
        try:
            path.encode("utf-8")
            info = os.stat(path)
        except (UnicodeError, OSError):
            return None
        mtime = mtime_text(info.st_mtime_ns)
        return self.find(path, info.st_size, mtime) if mtime else None

    def close(self) -> None:
        for handle in self._files:
            handle.close()
        self._files = []

    def __enter__(self):
        return self

    def __exit__(self, *exc) -> None:
        self.close()

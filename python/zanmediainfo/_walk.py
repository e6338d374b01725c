"""The files below a folder, found one folder at a time, as the command's
`-r` finds them: each folder is listed whole, its names sorted (bytes on
POSIX systems, UTF-16 units on Windows) and its files and subfolders
handed out in that order, each subfolder walked where its name falls. What
the walk holds is the sorted names of the folders on the current path,
never the tree.

The walk opens nothing but folders. What it passes over goes to a
callback, once each: a folder it cannot read, a link whose target does not
exist, a FIFO, device or socket (never opened: opening a FIFO waits for a
writer), a link that leads back to itself or to a folder above it, and a
link to a folder (or a Windows junction) when links are not followed.
"""
from __future__ import annotations

import errno
import logging
import os
import stat
import sys
from typing import Callable, Iterator, List, Optional, Tuple

# What the walk passes over, as the callback is told.
UNREADABLE_FOLDER = "unreadable_folder"
DANGLING_LINK = "dangling_link"
SPECIAL_FILE = "special_file"
LINK_LOOP = "link_loop"
FOLDER_LINK_SKIPPED = "folder_link_skipped"

# Folders deeper than this below the root are not read (and reported).
MAX_DEPTH = 256

PassedOver = Callable[[str, str, str], None]

_log = logging.getLogger("zanmediainfo")

_FILE, _FOLDER, _FOLDER_LINK, _DANGLING, _LOOP, _SPECIAL, _VANISHED = range(7)

if sys.platform == "win32":
    def _name_order(name) -> bytes:
        return os.fsdecode(name).encode("utf-16-be", "surrogatepass")
else:
    _name_order = os.fsencode


def log_passed_over(path: str, what: str, detail: str) -> None:
    """The default callback: one warning of the "zanmediainfo" logger per
    thing passed over (a link to a folder not followed is only debug)."""
    level = logging.DEBUG if what == FOLDER_LINK_SKIPPED else logging.WARNING
    text = {
        UNREADABLE_FOLDER: "cannot read folder: {detail}",
        DANGLING_LINK: "dangling link (its target does not exist), passed over",
        SPECIAL_FILE: "special file ({detail}), passed over",
        LINK_LOOP: "link loop ({detail}), not followed",
        FOLDER_LINK_SKIPPED: "link to a folder, not followed",
    }.get(what, what).format(detail=detail)
    _log.log(level, "%s: %s", path, text)


def _special_kind(mode: int) -> str:
    if stat.S_ISFIFO(mode):
        return "FIFO"
    if stat.S_ISCHR(mode):
        return "character device"
    if stat.S_ISBLK(mode):
        return "block device"
    if stat.S_ISSOCK(mode):
        return "socket"
    return "not a regular file"


def _why(error: OSError) -> str:
    if isinstance(error, PermissionError):
        return "access denied"
    if isinstance(error, FileNotFoundError):
        return "no such folder"
    if isinstance(error, NotADirectoryError):
        return "not a folder"
    return error.strerror or str(error)


def _is_junction(entry: os.DirEntry) -> bool:
    """A Windows junction: a link to a folder that is no symbolic link."""
    if sys.platform != "win32":
        return False
    try:
        return entry.stat(follow_symlinks=False).st_reparse_tag == stat.IO_REPARSE_TAG_MOUNT_POINT
    except (OSError, AttributeError):
        return False


def _kind(entry: os.DirEntry) -> Tuple[int, str]:
    """What a name found in a folder is, without opening it."""
    try:
        if entry.is_symlink():
            try:
                mode = os.stat(entry.path).st_mode
            except FileNotFoundError:
                return _DANGLING, ""
            except OSError as e:
                if e.errno == errno.ELOOP:
                    return _LOOP, "too many levels of links"
                return _VANISHED, ""
            if stat.S_ISDIR(mode):
                return _FOLDER_LINK, ""
            if stat.S_ISREG(mode):
                return _FILE, ""
            return _SPECIAL, _special_kind(mode)
        if entry.is_dir(follow_symlinks=False):
            return (_FOLDER_LINK if _is_junction(entry) else _FOLDER), ""
        if entry.is_file(follow_symlinks=False):
            return _FILE, ""
        return _SPECIAL, _special_kind(entry.stat(follow_symlinks=False).st_mode)
    except FileNotFoundError:
        return _VANISHED, ""


class _Level:
    __slots__ = ("folder", "identity", "entries", "next")

    def __init__(self, folder: str, identity, entries: List[Tuple[str, int, str]]):
        self.folder = folder
        self.identity = identity
        self.entries = entries
        self.next = 0


def _read_folder(folder: str):
    """The folder's identity and its sorted entries (name, kind, detail),
    or the OSError that stopped the listing (with what was read before)."""
    entries = []
    error = None
    identity = None
    try:
        info = os.stat(folder)
        identity = (info.st_dev, info.st_ino) if info.st_ino else None
        with os.scandir(folder) as listing:
            for entry in listing:
                kind, detail = _kind(entry)
                if kind != _VANISHED:
                    entries.append((entry.name, kind, detail))
    except OSError as e:
        error = e
    entries.sort(key=lambda e: _name_order(e[0]))
    return identity, entries, error


def walk_files(root, follow_links: bool = False, passed_over: Optional[PassedOver] = None) -> Iterator[str]:
    """The regular files below root (links to files included, under the
    link's path), in the order of their sorted paths; what is passed over
    goes to passed_over(path, what, detail) (log_passed_over by default)."""
    report = passed_over or log_passed_over
    levels: List[_Level] = []

    def enter(folder: str) -> None:
        if len(levels) > MAX_DEPTH:
            report(folder, UNREADABLE_FOLDER, f"nested more than {MAX_DEPTH} folders deep, not read")
            return
        identity, entries, error = _read_folder(folder)
        # A folder that is one of its own ancestors (through a link, or a
        # mount of a parent inside its child) would be walked for ever.
        if identity is not None:
            for up in levels:
                if up.identity == identity:
                    report(folder, LINK_LOOP, f"leads back to {up.folder}")
                    return
        if entries:
            levels.append(_Level(folder, identity, entries))
        if error is not None:
            report(folder, UNREADABLE_FOLDER, _why(error))

    enter(os.fspath(root))
    while levels:
        level = levels[-1]
        if level.next == len(level.entries):
            levels.pop()
            continue
        name, kind, detail = level.entries[level.next]
        level.next += 1
        path = os.path.join(level.folder, name)
        if kind == _FILE:
            yield path
        elif kind == _FOLDER or (kind == _FOLDER_LINK and follow_links):
            enter(path)
        elif kind == _FOLDER_LINK:
            report(path, FOLDER_LINK_SKIPPED, "")
        elif kind == _DANGLING:
            report(path, DANGLING_LINK, "")
        elif kind == _LOOP:
            report(path, LINK_LOOP, detail)
        elif kind == _SPECIAL:
            report(path, SPECIAL_FILE, detail)

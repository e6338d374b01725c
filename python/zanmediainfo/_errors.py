"""The exceptions of the package. Each carries the file's path, the reason
of the JSON description's "error" (the schema's names: "not_found",
"access_denied", "sharing_violation", "not_a_file", "open_failed",
"not_recognised", "unreadable", "component_missing", and for sources that
are not paths "invalid_reader" and "read_failed"), the media type code
and the description itself (`info`, a MediaInfo whose `to_json()` is the
line the command would print)."""
from __future__ import annotations

import errno
import os
from typing import Any, Optional, Tuple


class ZanMediaInfoError(Exception):
    """A file could not be described."""

    def __init__(self, message: str, path: Optional[str] = None, reason: Optional[str] = None, code: int = 0,
                 info: Any = None):
        super().__init__(message)
        self.path = path
        self.reason = reason
        self.code = code
        self.info = info


class UnrecognizedFileError(ZanMediaInfoError):
    """Neither the name nor (for a known name) the content is of a kind the
    library reads: media type code 0. `looks_like` is what the type check
    takes the content for ({"code", "type", "extension"}), or None."""

    looks_like: Optional[dict] = None


class UnreadableFileError(ZanMediaInfoError):
    """The name says what the file is (`code`), but no parser could read
    it: damaged, cut, or a kind without a parser; `components` names the
    run-time components that were missing, if that was why."""

    components: Tuple[str, ...] = ()


class LibraryNotFoundError(ZanMediaInfoError):
    """The native library could not be found or loaded; the message lists
    every place that was tried."""


_OS_ERRORS = {
    "not_found": (FileNotFoundError, errno.ENOENT, "No such file or directory"),
    "access_denied": (PermissionError, errno.EACCES, "Permission denied"),
    "sharing_violation": (PermissionError, errno.EACCES, "Another program holds the file open"),
}


def error_for(description) -> BaseException:
    """The exception for a description that has an "error" member."""
    error = description.error or {}
    reason = error.get("reason", "unreadable")
    message = error.get("message", reason)
    path = description.path
    if reason in _OS_ERRORS:
        cls, number, text = _OS_ERRORS[reason]
        exc: BaseException = cls(number, text, path)
    elif reason == "not_a_file":
        if path is not None and os.path.isdir(path):
            exc = IsADirectoryError(errno.EISDIR, "Is a directory", path)
        else:
            exc = OSError(errno.EINVAL, "Not a regular file", path)
    elif reason in ("open_failed", "read_failed"):
        exc = OSError(errno.EIO, message, path)
    elif reason == "invalid_reader":
        exc = OSError(errno.EINVAL, message, path)
    elif reason == "not_recognised":
        exc = UnrecognizedFileError(f"{path}: {message}", path, reason, description.code, description)
        exc.looks_like = error.get("looks_like")
        return exc
    else:
        exc = UnreadableFileError(f"{path}: {message}", path, reason, description.code, description)
        exc.components = tuple(description.missing_components)
        return exc
    # The system's errors carry the description's facts too.
    exc.path = path
    exc.reason = reason
    exc.code = description.code
    exc.info = description
    return exc

"""Finding and loading the native library.

Looked for, in this order: the path given to load_library(); the
environment variable ZANMEDIAINFO_LIBRARY; a copy inside the package (a
wheel built with the library bundled puts it in _lib/, an older layout
beside the modules); the folder that `cmake --install` gives the library,
<prefix>/lib/zanMediaInfo/ (<prefix>/bin/ on Windows), for the prefix the
package itself is installed under, the interpreter's prefixes (a virtual
environment's and its base) and /usr/local and /usr.
"""
from __future__ import annotations

import os
import sys
import threading
from typing import List, Optional

from . import _native
from ._errors import LibraryNotFoundError

_lock = threading.Lock()
_library = None
_library_path: Optional[str] = None

_HERE = os.path.dirname(os.path.abspath(__file__))


def _installed_prefixes() -> List[str]:
    prefixes = []
    # <prefix>/lib/pythonX.Y/site-packages/zanmediainfo: the prefix the
    # package was installed under.
    folder = _HERE
    for _ in range(6):
        parent = os.path.dirname(folder)
        if os.path.basename(folder) in ("lib", "lib64", "Lib"):
            prefixes.append(parent)
            break
        if parent == folder:
            break
        folder = parent
    prefixes += [sys.prefix, sys.base_prefix, "/usr/local", "/usr"]
    unique = []
    for p in prefixes:
        if p and p not in unique:
            unique.append(p)
    return unique


def candidates() -> List[str]:
    """Every place the library is looked for when no path is given, in order."""
    names = _native.library_names()
    out = []
    if os.environ.get("ZANMEDIAINFO_LIBRARY"):
        out.append(os.environ["ZANMEDIAINFO_LIBRARY"])
    for folder in (os.path.join(_HERE, "_lib"), _HERE):
        out.extend(os.path.join(folder, n) for n in names)
    for prefix in _installed_prefixes():
        folder = os.path.join(prefix, "bin") if _native.WINDOWS else os.path.join(prefix, "lib", "zanMediaInfo")
        out.extend(os.path.join(folder, n) for n in names)
    return out


def load_library(path: Optional[os.PathLike] = None):
    """Loads the native library and returns it (a ctypes library).

    With `path`, that file is loaded (and used from then on); without, the
    library already loaded, else the first found in `candidates()`. Its
    run-time components are found by the library itself, in its own folder.
    Raises LibraryNotFoundError naming every place tried."""
    global _library, _library_path
    with _lock:
        if path is None and _library is not None:
            return _library
        tried = [os.fspath(path)] if path is not None else candidates()
        errors = []
        for candidate in tried:
            # Only full paths: a bare name would be looked up on the
            # system's search path, where another library could answer.
            full = os.path.abspath(candidate)
            if not os.path.isfile(full):
                errors.append(f"{full}: no such file")
                continue
            try:
                _library = _native.open_library(full)
                _library_path = full
                return _library
            except OSError as e:
                errors.append(f"{full}: {e}")
        raise LibraryNotFoundError("zanMediaInfo library not found (" + "; ".join(errors) +
                                   "); pass its path to load_library() or set ZANMEDIAINFO_LIBRARY")


def library_path() -> Optional[str]:
    """The full path of the library loaded, or None before one is."""
    return _library_path

"""The live information object, for hosts that need more than the
description: SetItem, and with it the MP4 time write-back (keys 206, 207).
Every value is read through the object's interfaces when it is opened."""
from __future__ import annotations

import ctypes
import datetime
import os
import uuid
from typing import Any, Dict, List, Optional

from . import _native
from ._catalogue import FACT_KEYS, ITEM_KEYS, KEYS, MAX_ITEMS, TIME_KEYS
from ._result import Stream

_MISSING = object()

# ctypes types of the fixed-size attribute types, by type code.
_SCALARS = {1: ctypes.c_uint32, 2: ctypes.c_uint16, 3: ctypes.c_uint32, 4: ctypes.c_double, 5: ctypes.c_uint64}


def key_name(key: int) -> str:
    if key in KEYS:
        return KEYS[key][0]
    if key in FACT_KEYS:
        return FACT_KEYS[key][0]
    for block, (name, _, _) in ITEM_KEYS.items():
        if block <= key < block + MAX_ITEMS:
            return f"{name}[{key - block}]"
    return f"key {key}"


class MediaObject:
    """An information object of the library, with the values read from it.

    `attributes` holds Python values by key name (blobs as bytes, the time
    keys 206 and 207 as naive datetimes in the local time they count in),
    `attributes_by_key` the same by key number. Release the object with
    close() or a `with` block (garbage collection releases it otherwise);
    the values read stay."""

    def __init__(self, path, code: int, media_pointer: Optional[int]):
        self.path = os.fspath(path) if not isinstance(path, bytes) else os.fsdecode(path)
        self.code = code
        from ._catalogue import MEDIA_TYPES
        entry = MEDIA_TYPES.get(code)
        self.type_name = entry[1] if entry else "unknown"
        self.has_info = bool(media_pointer)
        self.duration_ms: Optional[int] = None
        self.streams: List[Stream] = []
        self.attributes: Dict[str, Any] = {}
        self.attributes_by_key: Dict[int, Any] = {}
        self._media = None
        self._attrs = None
        if media_pointer:
            self._media = _native.Interface(media_pointer, "IMediaInfo")
            self._attrs = self._query_attributes()
            self._read()

    # --- lifetime ---------------------------------------------------------
    def close(self) -> None:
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
    def closed(self) -> bool:
        return self._media is None

    # --- writing ----------------------------------------------------------
    def set_item(self, key: int, value: Any, type_: Optional[int] = None) -> int:
        """SetItem: stores `value` under `key` and returns the result code
        (0 on success). `type_` defaults by the value: bool 1, int 3, float
        4, str 7, bytes 8. For keys 206 and 207 of an MP4 file the library
        writes the time into the file's movie header."""
        if self._media is None:
            raise ValueError("the object is closed")
        if type_ is None:
            type_ = 1 if isinstance(value, bool) else 3 if isinstance(value, int) else \
                4 if isinstance(value, float) else 7 if isinstance(value, str) else 8
        if type_ == 7:
            data = (value + "\0").encode("utf-16-le")
            buffer = ctypes.create_string_buffer(data, len(data))
            size = len(value)
        elif type_ in (6, 8):
            buffer = ctypes.create_string_buffer(bytes(value), max(1, len(value)))
            size = len(value)
        else:
            scalar = _SCALARS[type_](value)
            buffer, size = scalar, ctypes.sizeof(scalar)
        result = self._media.call("SetItem", key, type_, ctypes.c_void_p(ctypes.addressof(buffer)), size)
        if result == 0:
            self._store(key, self._item(key))
        return result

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
        for key in self._probed_keys():
            value = self._item(key)
            if value is not _MISSING:
                self._store(key, value)

    def _probed_keys(self):
        yield from range(1, 256)
        yield from FACT_KEYS
        counts = {"stream": len(self.streams), "subtitle": self._number(300), "chapter": self._number(301)}
        for block, (_, _, items) in ITEM_KEYS.items():
            yield from range(block, block + min(counts[items], MAX_ITEMS))

    def _number(self, key):
        value = self._item(key)
        return value if isinstance(value, int) and value is not _MISSING else 0

    def _store(self, key, value):
        self.attributes_by_key[key] = value
        self.attributes[key_name(key)] = value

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
        kind = {0: "audio", 1: "video"}.get(fmt.kind if fmt is not None else info.kind, "unknown")
        fields = {"index": index, "kind": kind, "codec_name": _units_text(info.codecName)}
        if fmt is not None:
            fields["codec_id"] = fmt.codecId
            fields["codec_id_name"] = self._codec_name(fmt.codecId) or None
        if kind == "audio":
            a = block.audio
            fields.update(format_tag=a.formatTag, channels=a.channels, samples_per_sec=a.samplesPerSec,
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
        return (f"MediaObject(path={self.path!r}, code={self.code}, type={self.type_name!r}, "
                f"duration_ms={self.duration_ms}, streams={len(self.streams)}, closed={self.closed})")

    def as_dict(self) -> Dict[str, Any]:
        """The values read, as Python values (not JSON: blobs stay bytes,
        times datetimes); parse() gives the JSON description."""
        return {"path": self.path, "code": self.code, "type": self.type_name, "has_info": self.has_info,
                "duration_ms": self.duration_ms, "streams": [s.__dict__.copy() for s in self.streams],
                "attributes": dict(self.attributes)}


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
    if type_ == 3:
        value = ctypes.c_uint32.from_address(address).value
        if key in TIME_KEYS:
            return datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=value)
        return value
    if type_ in _SCALARS:
        return _SCALARS[type_].from_address(address).value
    if type_ == 6:
        return uuid.UUID(bytes_le=ctypes.string_at(address, 16))
    if type_ == 7:
        return ctypes.string_at(address, size * 2).decode("utf-16-le", errors="replace")
    if type_ == 8:
        return ctypes.string_at(address, size)
    return None

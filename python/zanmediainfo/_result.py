"""What the library says about one file, as the plain values of its JSON
description (schema 1, docs/zanmediainfo.schema.json).

A MediaInfo holds the text the library wrote and decodes it the first time
a field is read, so that a scan that only passes the lines on (to_json())
never pays for decoding them. It is immutable, hashable, comparable,
picklable and JSON-friendly: to_dict() gives plain dicts, lists, strings,
numbers and booleans, to_json() the library's own line.
"""
from __future__ import annotations

import base64
import dataclasses
import datetime
import json
from typing import Any, Dict, Optional, Tuple

SCHEMA_VERSION = 1


@dataclasses.dataclass(frozen=True)
class Stream:
    """One audio or video stream record. Rates are per second (Hz, bits or
    bytes per second, frames per second), sizes in pixels; a field the
    record does not have is None."""

    index: int
    kind: str  # "audio", "video" or "unknown"
    codec_name: str
    codec_id: Optional[int] = None
    codec_id_name: Optional[str] = None
    # Audio
    format_tag: Optional[int] = None
    channels: Optional[int] = None
    samples_per_sec: Optional[int] = None  # Hz
    avg_bytes_per_sec: Optional[int] = None
    block_align: Optional[int] = None  # bytes
    bits_per_sample: Optional[int] = None
    bit_rate: Optional[int] = None  # bits per second
    # Video
    width: Optional[int] = None  # pixels, as stored
    height: Optional[int] = None
    frame_rate: Optional[float] = None  # frames per second
    aspect_x: Optional[int] = None
    aspect_y: Optional[int] = None
    # Facts the container gives
    language: Optional[str] = None  # ISO 639-2 or BCP 47 as stored
    rotation: Optional[int] = None  # degrees clockwise to play upright
    display_width: Optional[int] = None  # pixels, as it plays
    display_height: Optional[int] = None
    bit_depth: Optional[int] = None  # bits per luma sample
    color_primaries: Optional[str] = None
    color_transfer: Optional[str] = None
    color_matrix: Optional[str] = None
    color_range: Optional[str] = None  # "limited" or "full"
    hdr: Optional[bool] = None
    default: Optional[bool] = None
    forced: Optional[bool] = None

    @property
    def sample_rate(self) -> Optional[int]:
        """samples_per_sec, in Hz."""
        return self.samples_per_sec


@dataclasses.dataclass(frozen=True)
class Subtitle:
    """A subtitle or text track."""

    index: int
    codec_name: Optional[str] = None
    language: Optional[str] = None
    forced: bool = False


@dataclasses.dataclass(frozen=True)
class Chapter:
    """A chapter: where it starts, in milliseconds, and its title."""

    index: int
    start_ms: int
    title: Optional[str] = None


_STREAM_FIELDS = frozenset(f.name for f in dataclasses.fields(Stream))


def _make(cls, fields, values: Dict[str, Any]):
    # Fields a later schema adds are kept out of the record, not refused.
    return cls(**{k: v for k, v in values.items() if k in fields})


class MediaInfo:
    """The description of one file (immutable).

    Fields, as in the schema: path, size (bytes), mtime (ISO 8601 UTC),
    code (media type code), type (its name), has_info, duration_ms
    (milliseconds), streams, subtitles, chapters, tags, capture,
    attributes (by key name; blobs as {"length", "base64"}), times_iso8601,
    missing_components, error (None when described)."""

    # The fields are read-only properties and there is no __dict__, so
    # nothing can be assigned; the slots hold the text and what was decoded.
    __slots__ = ("_text", "_data", "_streams")

    def __init__(self, text: str):
        self._text = text
        self._data = None
        self._streams = None

    @classmethod
    def from_json(cls, text: str) -> "MediaInfo":
        """The description from the text of a JSON line (as the library,
        `to_json()` or `zanmediainfo --json` write it)."""
        return cls(text)

    # --- pickling, comparison --------------------------------------------------
    def __reduce__(self):
        return (MediaInfo, (self._text,))

    def __eq__(self, other):
        return isinstance(other, MediaInfo) and other._text == self._text

    def __hash__(self):
        return hash(self._text)

    def __repr__(self):
        d = self._decoded()
        parts = [f"path={d.get('path')!r}", f"code={d.get('code')}", f"type={d.get('type')!r}"]
        if d.get("error"):
            parts.append(f"error={d['error'].get('reason')!r}")
        else:
            parts.append(f"duration_ms={d.get('duration_ms')}")
            kinds = [s.get("kind") for s in d.get("streams", ())]
            parts.append("streams=[" + ", ".join(kinds) + "]")
        return "MediaInfo(" + ", ".join(parts) + ")"

    # --- the text and its values --------------------------------------------
    def to_json(self) -> str:
        """The library's JSON text, one line without a newline."""
        return self._text

    def to_dict(self) -> Dict[str, Any]:
        """The description as plain JSON values (a new dict on each call)."""
        return json.loads(self._text)

    def _decoded(self) -> Dict[str, Any]:
        data = self._data
        if data is None:
            data = self._data = json.loads(self._text)
        return data

    def _field(self, name, default=None):
        return self._decoded().get(name, default)

    @property
    def schema(self) -> int:
        return self._field("schema")

    @property
    def path(self) -> Optional[str]:
        return self._field("path")

    @property
    def size(self) -> Optional[int]:
        """Size of the file in bytes (None when it could not be opened)."""
        return self._field("size")

    @property
    def mtime(self) -> Optional[str]:
        """Last modification of the file, ISO 8601 in UTC."""
        return self._field("mtime")

    @property
    def modified(self) -> Optional[datetime.datetime]:
        """mtime as an aware datetime in UTC."""
        text = self.mtime
        if text is None:
            return None
        return datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))

    @property
    def code(self) -> int:
        """The media type code, as zan_GetMediaInfo returns it."""
        return self._field("code", 0)

    @property
    def type(self) -> str:
        """The name of the code ("MP4", "not recognised")."""
        return self._field("type", "")

    @property
    def type_name(self) -> str:
        """The same as `type`."""
        return self.type

    @property
    def has_info(self) -> bool:
        return bool(self._field("has_info"))

    @property
    def duration_ms(self) -> Optional[int]:
        """Duration in milliseconds (None when not read)."""
        return self._field("duration_ms")

    @property
    def streams(self) -> Tuple[Stream, ...]:
        streams = self._streams
        if streams is None:
            streams = self._streams = tuple(_make(Stream, _STREAM_FIELDS, s) for s in self._field("streams", ()))
        return streams

    @property
    def subtitles(self) -> Tuple[Subtitle, ...]:
        return tuple(_make(Subtitle, ("index", "codec_name", "language", "forced"), s)
                     for s in self._field("subtitles", ()))

    @property
    def chapters(self) -> Tuple[Chapter, ...]:
        return tuple(_make(Chapter, ("index", "start_ms", "title"), c) for c in self._field("chapters", ()))

    @property
    def tags(self) -> Dict[str, Any]:
        """title, artist, album, album_artist, genre, year, date, track,
        track_total, disc, disc_total, composer, comment, description,
        rating, copyright, encoder, compilation, location (those set)."""
        return dict(self._field("tags", {}))

    @property
    def capture(self) -> Dict[str, Any]:
        """date_original, make, model, orientation (those set)."""
        return dict(self._field("capture", {}))

    @property
    def attributes(self) -> Dict[str, Any]:
        """Every attribute by key name, as JSON values (blobs as
        {"length": bytes, "base64": text}; see blob())."""
        return dict(self._field("attributes", {}))

    @property
    def attributes_by_key(self) -> Dict[int, Any]:
        """The attributes by key number (keys outside the catalogue too)."""
        from ._catalogue import FACT_KEYS, ITEM_KEYS, KEYS
        numbers = {name: key for key, (name, *_) in list(KEYS.items()) + list(FACT_KEYS.items())}
        blocks = {name: block for block, (name, *_) in ITEM_KEYS.items()}
        out = {}
        for name, value in self._field("attributes", {}).items():
            if name in numbers:
                out[numbers[name]] = value
            elif name.endswith("]") and name.split("[")[0] in blocks:
                out[blocks[name.split("[")[0]] + int(name[name.index("[") + 1:-1])] = value
            elif name.startswith("key "):
                out[int(name[4:])] = value
        return out

    @property
    def times_iso8601(self) -> Dict[str, str]:
        return dict(self._field("times_iso8601", {}))

    @property
    def missing_components(self) -> Tuple[str, ...]:
        return tuple(self._field("missing_components", ()))

    @property
    def error(self) -> Optional[Dict[str, Any]]:
        """{"reason", "message"[, "looks_like"]} when the file was not
        described, else None."""
        return self._field("error")

    def blob(self, name: str) -> Optional[bytes]:
        """The bytes of a blob attribute ("KeyPicture"), or None."""
        value = self._field("attributes", {}).get(name)
        if not isinstance(value, dict) or "base64" not in value:
            return None
        return base64.b64decode(value["base64"])

    @property
    def picture(self) -> Optional[bytes]:
        """The attached picture (KeyPicture) as stored: JPEG or PNG bytes."""
        return self.blob("KeyPicture")

    # A description holds nothing to release; these let code written for
    # the live objects of open() use it the same way.
    def close(self) -> None:
        """Nothing to release."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False

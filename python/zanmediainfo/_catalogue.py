"""The media type codes and attribute keys of the public header, with the
value type each key holds, read from the header itself (the media type
codes and names, the original keys, the keys beyond the original table):
the copy installed beside this module, or the one of the source tree when
the package runs from there. They exist once, in the header."""
import os
import re


def _header_text():
    here = os.path.dirname(os.path.abspath(__file__))
    candidates = (os.path.join(here, "zanMediaInfo.h"),
                  os.path.join(here, os.pardir, os.pardir, "include", "zanMediaInfo.h"))
    for candidate in candidates:
        if os.path.isfile(candidate):
            with open(candidate, encoding="utf-8") as header:
                return header.read()
    raise ImportError("zanMediaInfo.h not found beside the package (" + ", ".join(candidates) + ")")


def _media_types(header):
    """{code: (name, display name)} from the header's ZAN_MEDIA_TYPES list."""
    start = header.index("#define ZAN_MEDIA_TYPES")
    block = header[start:header.index("#define ZAN_DECLARE_MEDIA_TYPE", start)]
    return {int(value): (name, text) for name, value, text in re.findall(r'X\((\w+), (\d+), "([^"]*)"\)', block)}


def _block(header, start, end):
    at = header.index(start)
    return header[at:header.index(end, at)]


def _original_keys(header):
    """{key: (name, type)} of the original table, from ZAN_ATTRIBUTE_KEYS."""
    block = _block(header, "#define ZAN_ATTRIBUTE_KEYS", "#define ZAN_DECLARE_KEY")
    return {int(k): (n, t.lower()) for n, k, t in re.findall(r"X\((\w+), (\d+), ZAN_ATTR_(\w+)\)", block)}


def _fact_keys(header):
    """The keys beyond the original table, from the header's lists:
    {key: (name, type)} for the facts of the file, and {first key: (name,
    type, list)} for the blocks of facts of each stream, subtitle track and
    chapter (the fact of item i is under the block's first key + i)."""
    facts = re.findall(r"X\((\w+), (\d+), ZAN_ATTR_(\w+)\)",
                       _block(header, "#define ZAN_FILE_FACT_KEYS", "#define ZAN_MAX_ITEMS"))
    items = re.findall(r"X\((\w+), (\d+), ZAN_ATTR_(\w+), (\w+)\)",
                       _block(header, "#define ZAN_ITEM_FACT_KEYS", "#define ZAN_DECLARE_FACT_KEY"))
    max_items = int(re.search(r"#define ZAN_MAX_ITEMS (\d+)u", header).group(1))
    return ({int(k): (n, t.lower()) for n, k, t in facts},
            {int(k): (n, t.lower(), lst.lower()) for n, k, t, lst in items}, max_items)


_HEADER = _header_text()
MEDIA_TYPES = _media_types(_HEADER)
KEYS = _original_keys(_HEADER)
FACT_KEYS, ITEM_KEYS, MAX_ITEMS = _fact_keys(_HEADER)

# Keys that hold seconds since 1970 in local time.
TIME_KEYS = tuple(k for k, (name, _) in KEYS.items() if name in ("KeyCreationTime", "KeyModificationTime"))

"""The media type codes and attribute keys of the public header, with the
value type each key holds. The media type codes and names, and the keys
beyond the original table (the facts from 300 upward), are read from the
header itself: the copy installed beside this module, or the one of the
source tree when the package runs from there. The original keys are kept
equal to the header by the tests."""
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


def _fact_keys(header):
    """The keys beyond the original table, from the header's lists:
    {key: (name, type)} for the facts of the file, and {first key: (name,
    type, list)} for the blocks of facts of each stream, subtitle track and
    chapter (the fact of item i is under the block's first key + i)."""
    def block(start, end):
        at = header.index(start)
        return header[at:header.index(end, at)]
    facts = re.findall(r"X\((\w+), (\d+), ZAN_ATTR_(\w+)\)", block("#define ZAN_FILE_FACT_KEYS", "#define ZAN_MAX_ITEMS"))
    items = re.findall(r"X\((\w+), (\d+), ZAN_ATTR_(\w+), (\w+)\)",
                       block("#define ZAN_ITEM_FACT_KEYS", "#define ZAN_DECLARE_FACT_KEY"))
    max_items = int(re.search(r"#define ZAN_MAX_ITEMS (\d+)u", header).group(1))
    return ({int(k): (n, t.lower()) for n, k, t in facts},
            {int(k): (n, t.lower(), lst.lower()) for n, k, t, lst in items}, max_items)


_HEADER = _header_text()
MEDIA_TYPES = _media_types(_HEADER)
FACT_KEYS, ITEM_KEYS, MAX_ITEMS = _fact_keys(_HEADER)

KEYS = {
    1: ("KeyMediaType", "u32"),
    2: ("KeyVideoClass", "u32"),
    3: ("KeyWidth", "u16"),
    4: ("KeyHeight", "u16"),
    5: ("KeyBitCount", "u16"),
    6: ("KeyFrameCount", "u32"),
    7: ("KeyVideoDuration", "u32"),
    8: ("KeyAudioDuration", "u32"),
    9: ("KeyFrameRate", "double"),
    10: ("KeyAudioFormat", "blob"),
    11: ("KeyHasAudio", "bool"),
    12: ("KeyVideoCodecName", "string"),
    13: ("KeyAudioCodecName", "string"),
    16: ("KeySeekable", "bool"),
    17: ("KeyVideoBitRate", "u32"),
    18: ("KeyAudioBitRate", "u32"),
    20: ("KeyHasVideo", "bool"),
    21: ("KeyVideoHandlerName", "string"),
    22: ("KeySoundHandlerName", "string"),
    23: ("KeyMultiRate", "bool"),
    24: ("KeyStereoLayout", "u32"),
    25: ("KeyViewWidth", "u16"),
    26: ("KeyViewHeight", "u16"),
    27: ("KeyDisplayAspect", "blob"),
    100: ("KeyDuration", "u32"),
    101: ("KeyTitle", "string"),
    102: ("KeyArtist", "string"),
    103: ("KeyGenre", "string"),
    104: ("KeyAlbum", "string"),
    106: ("KeyRights", "string"),
    107: ("KeyDescription", "string"),
    108: ("KeyRating", "string"),
    109: ("KeyYear", "string"),
    110: ("KeyPicture", "blob"),
    111: ("KeyPictureValue", "u32"),
    200: ("KeyMpeg4ProfileLevel", "u32"),
    201: ("KeyProfileCode", "u32"),
    202: ("KeyH264Profile", "u32"),
    203: ("KeyH264Level", "u32"),
    204: ("KeyProfileName", "string"),
    205: ("KeyCameraMaker", "bool"),
    206: ("KeyCreationTime", "u32"),
    207: ("KeyModificationTime", "u32"),
    208: ("KeySps", "blob"),
    209: ("KeyPps", "blob"),
    210: ("KeyCameraInfo", "string"),
    211: ("KeyInfoDtim", "blob"),
    212: ("KeyInfoIsft", "blob"),
    213: ("KeyInfoSrat", "u16"),
    214: ("KeyInfoIkey", "blob"),
    215: ("KeySkipBoxData", "blob"),
    216: ("KeySplitterFlag", "bool"),
    217: ("KeyCameraText", "blob"),
    218: ("KeySplitterValue", "u32"),
}

# Keys that hold seconds since 1970 in local time.
TIME_KEYS = (206, 207)

"""The C interface of the library, declared for ctypes: the exports, the
stream records and the call slots of the two interfaces."""
import ctypes
import os
import sys

WINDOWS = sys.platform == "win32"
# The interfaces use stdcall on Windows; elsewhere the C convention.
FUNCTYPE = ctypes.WINFUNCTYPE if WINDOWS else ctypes.CFUNCTYPE

ZAN_OK = 0


class Guid(ctypes.Structure):
    _fields_ = [("Data1", ctypes.c_uint32), ("Data2", ctypes.c_uint16), ("Data3", ctypes.c_uint16),
                ("Data4", ctypes.c_uint8 * 8)]


def _guid(d1, d2, d3, rest):
    return Guid(d1, d2, d3, (ctypes.c_uint8 * 8)(*rest))


IID_IMediaInfo = _guid(0x7596EB3A, 0xFC27, 0x4F20, [0x9A, 0x7F, 0x0D, 0xF7, 0x41, 0xCB, 0x91, 0x01])
IID_IInfoAttributes = _guid(0xEF2C6FCF, 0x2889, 0x416D, [0x8D, 0x48, 0x02, 0xF6, 0x9D, 0x7B, 0x03, 0x95])


class AudioFormat(ctypes.Structure):
    _fields_ = [("formatTag", ctypes.c_uint16), ("channels", ctypes.c_uint16), ("samplesPerSec", ctypes.c_uint32),
                ("avgBytesPerSec", ctypes.c_uint32), ("blockAlign", ctypes.c_uint16),
                ("bitsPerSample", ctypes.c_uint16), ("extra", ctypes.c_uint32), ("bitRate", ctypes.c_uint32),
                ("reserved", ctypes.c_uint8 * 24)]


class VideoFormat(ctypes.Structure):
    _fields_ = [("blockSize", ctypes.c_uint32), ("width", ctypes.c_uint32), ("height", ctypes.c_uint32),
                ("bitRate", ctypes.c_uint32), ("aspectX", ctypes.c_uint32), ("aspectY", ctypes.c_uint32),
                ("frameRate", ctypes.c_double), ("reserved", ctypes.c_uint8 * 16)]


class FormatBlock(ctypes.Union):
    _fields_ = [("audio", AudioFormat), ("video", VideoFormat), ("bytes", ctypes.c_uint8 * 48)]


class StreamInfo(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_uint32), ("codecName", ctypes.c_uint16 * 66), ("format", FormatBlock)]


class StreamFormat(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_uint32), ("codecId", ctypes.c_uint32), ("format", FormatBlock)]


assert ctypes.sizeof(StreamInfo) == 184 and ctypes.sizeof(StreamFormat) == 56

P = ctypes.c_void_p
U32 = ctypes.c_uint32
PU32 = ctypes.POINTER(ctypes.c_uint32)

# Slot number, result type and argument types (after the interface pointer).
SLOTS = {
    "IMediaInfo": {
        "AddRef": (0, U32, []),
        "Release": (1, U32, []),
        "QueryInterface": (2, U32, [ctypes.POINTER(Guid), ctypes.POINTER(P)]),
        "GetStreamCount": (3, U32, [PU32]),
        "GetStreamInfo": (4, U32, [U32, ctypes.POINTER(StreamInfo)]),
        "GetItem": (5, U32, [U32, PU32, ctypes.POINTER(P), PU32]),
        "SetItem": (6, U32, [U32, U32, P, U32]),
        "GetDuration": (7, U32, [PU32]),
    },
    "IInfoAttributes": {
        "AddRef": (0, U32, []),
        "Release": (1, U32, []),
        "GetFormatCount": (3, U32, []),
        "GetStreamFormat": (4, U32, [U32, ctypes.POINTER(StreamFormat)]),
        "GetItem": (5, U32, [U32, PU32, ctypes.POINTER(P), PU32]),
        "GetCodecName": (8, U32, [U32, ctypes.POINTER(ctypes.c_uint16), U32]),
    },
}


class Interface:
    """Calls through the slot table of one interface pointer; each slot's
    function object is made once per interface."""

    def __init__(self, pointer, name):
        self.pointer = pointer
        self._slots = SLOTS[name]
        self._table = ctypes.cast(pointer, ctypes.POINTER(ctypes.POINTER(P)))[0]
        self._functions = {}

    def call(self, slot, *args):
        function = self._functions.get(slot)
        if function is None:
            index, restype, argtypes = self._slots[slot]
            function = self._functions[slot] = FUNCTYPE(restype, P, *argtypes)(self._table[index])
        return function(self.pointer, *args)


# The reader of the reader exports (ZanReader in the header).
READ_AT = FUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_uint64, ctypes.c_void_p, ctypes.c_uint32)
READER_NO_TIME = -(1 << 63)


class Reader(ctypes.Structure):
    _fields_ = [("structSize", ctypes.c_uint32), ("firstRead", ctypes.c_uint32), ("context", ctypes.c_void_p),
                ("size", ctypes.c_uint64), ("readAt", READ_AT), ("name", ctypes.c_void_p),
                ("modified", ctypes.c_int64)]


def path_units(path):
    """A path as the NUL-terminated UTF-16 the exports take, in a ctypes array."""
    data = path_bytes(path)
    return (ctypes.c_uint16 * (len(data) // 2)).from_buffer_copy(data)


def path_bytes(path):
    """A path as NUL-terminated UTF-16 bytes."""
    return (path_text(path) + "\0").encode("utf-16-le", errors="surrogatepass")


def library_names():
    if WINDOWS:
        return ["zanMediaInfo.dll"]
    return ["libzanMediaInfo.so.0", "libzanMediaInfo.so"]


def open_library(path):
    """Loads the library from a full path and declares its exports."""
    loader = ctypes.WinDLL if WINDOWS else ctypes.CDLL
    lib = loader(os.fspath(path))
    pointer_units = ctypes.POINTER(ctypes.c_uint16)
    lib.zan_GetMediaInfo.restype = ctypes.c_int
    lib.zan_GetMediaInfo.argtypes = [pointer_units, ctypes.POINTER(P)]
    lib.zan_GetMediaInfo2.restype = ctypes.c_int
    lib.zan_GetMediaInfo2.argtypes = [pointer_units, ctypes.POINTER(Guid), ctypes.POINTER(P)]
    lib.zan_CheckMediaType.restype = ctypes.c_int
    lib.zan_CheckMediaType.argtypes = [pointer_units]
    # The path goes in as UTF-16 bytes (c_char_p takes bytes as they are);
    # ctypes releases the interpreter lock for the length of the call.
    lib.zan_DescribeJson.restype = ctypes.c_int
    lib.zan_DescribeJson.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_uint32, PU32]
    reader = ctypes.POINTER(Reader)
    lib.zan_GetMediaInfoFromReader.restype = ctypes.c_int
    lib.zan_GetMediaInfoFromReader.argtypes = [reader, ctypes.POINTER(Guid), ctypes.POINTER(P)]
    lib.zan_CheckMediaTypeFromReader.restype = ctypes.c_int
    lib.zan_CheckMediaTypeFromReader.argtypes = [reader]
    lib.zan_DescribeJsonFromReader.restype = ctypes.c_int
    lib.zan_DescribeJsonFromReader.argtypes = [reader, ctypes.c_void_p, ctypes.c_uint32, PU32]
    lib.zan_DescribeJsonList.restype = ctypes.c_uint32
    lib.zan_DescribeJsonList.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_uint32, PU32,
                                         ctypes.POINTER(ctypes.c_int32)]
    return lib


def path_text(path):
    """A path as the text the library is given (bytes decoded as the file
    system encoding does)."""
    text = os.fspath(path)
    return os.fsdecode(text) if isinstance(text, bytes) else text


def list_bytes(texts):
    """Paths as the list the list export takes: each NUL-terminated, then
    an empty one."""
    return ("\0".join(texts) + "\0\0").encode("utf-16-le", errors="surrogatepass")

#!/usr/bin/env python3
"""Checks the Windows images with objdump -p:

- zanMediaInfo.dll exports zan_GetMediaInfo, zan_GetMediaInfo2,
  zan_CheckMediaType, zan_DescribeJson and zan_DescribeJsonList by plain
  name at ordinals 1 to 5, the reader exports at 6 to 8, and nothing else;
- zanMediaInfo.dll imports only KERNEL32.dll and msvcrt.dll; every other
  image imports those, the project's own DLLs and the few system DLLs that
  its statically linked libraries call (COMPONENT_SYSTEM_DLLS; the command
  also WinHTTP for its URL inputs): no run-time
  DLL of the toolchain (libstdc++, libgcc, winpthread, libgomp, zlib1);
- the command imports the library's exports by their plain names;
- no DLL imports the msvcrt functions that read a heap block's size or
  resize it in place (MSVCRT_BLOCK_FUNCTIONS): a DLL's allocations come
  from a heap of its own (platform/win32/ModuleRuntime.cpp), which they
  would take for msvcrt's;
- every run-time component is there, in the folder the library looks it up
  in (REQUIRED_COMPONENTS, plus each --require FOLDER/NAME.dll given).

  check_pe_images.py OBJDUMP OUTPUT_DIR [--require RELATIVE_PATH]... [MORE_IMAGES...]
"""
import os
import re
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}
# WS2_32 for LibRaw's byte-order functions, ADVAPI32 for libzip's file
# sources (random names and security descriptors of replaced files).
COMPONENT_SYSTEM_DLLS = SYSTEM_DLLS | {"ws2_32.dll", "advapi32.dll"}
# The command reads http(s):// inputs through WinHTTP.
COMMAND_SYSTEM_DLLS = COMPONENT_SYSTEM_DLLS | {"winhttp.dll"}
LIBRARY_EXPORTS = {1: "zan_GetMediaInfo", 2: "zan_GetMediaInfo2", 3: "zan_CheckMediaType", 4: "zan_DescribeJson",
                   5: "zan_DescribeJsonList", 6: "zan_GetMediaInfoFromReader", 7: "zan_CheckMediaTypeFromReader",
                   8: "zan_DescribeJsonFromReader"}
# The components the library loads by full path from its own folder.
REQUIRED_COMPONENTS = ["HuxPCMac.dll", "PuxID3Parser.dll", "AuxParse1.dll", "AddOn_Ingest/PicIngest.dll",
                       "AddOn_Ingest/StereoIngest.dll", "AddOn_Ingest/SlideIngest.dll"]
MSVCRT_BLOCK_FUNCTIONS = {"_msize", "_expand", "_recalloc", "_aligned_msize", "_aligned_realloc",
                          "_aligned_recalloc"}
HUX_EXPORTS = {"HuxInitCriticalSection", "HuxEnterCriticalSection", "HuxLeaveCriticalSection",
               "HuxDeleteCriticalSection"}


def dump(objdump, path):
    return subprocess.run([objdump, "-p", path], check=True, stdout=subprocess.PIPE,
                          universal_newlines=True).stdout


def imports(text):
    """{dll name (lower case): [imported names]}"""
    result, current = {}, None
    for line in text.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = m.group(1).lower()
            result[current] = []
            continue
        if current is not None:
            m = re.match(r"\s*[0-9a-f]+\s+(\d+)\s+(\S+)\s*$", line)
            if m:
                result[current].append(m.group(2))
            elif not line.strip():
                current = None
    return result


def exports(text):
    """{ordinal: name}, plus the number of entries of the export address table."""
    base = None
    m = re.search(r"Ordinal Base (\d+)", text)
    if m:
        base = int(m.group(1))
    count = 0
    m = re.search(r"Export Address Table\s+([0-9a-fA-F]+)", text)
    if m:
        count = int(m.group(1), 16)
    names = {}
    section = text.split("[Ordinal/Name Pointer] Table", 1)
    if len(section) == 2 and base is not None:
        for line in section[1].splitlines()[1:]:
            m = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)", line)
            if not m:
                break
            names[int(m.group(1)) + base] = m.group(2)
    return names, count


def main():
    objdump, out_dir = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    components = list(REQUIRED_COMPONENTS)
    while len(rest) >= 2 and rest[0] == "--require":
        components.append(rest[1])
        rest = rest[2:]
    images = []
    for root, _, files in os.walk(out_dir):
        images += [os.path.join(root, f) for f in files if f.lower().endswith((".dll", ".exe"))]
    images += rest
    own_dlls = {os.path.basename(p).lower() for p in images if p.lower().endswith(".dll")}

    failures = []
    seen = set()
    for path in sorted(images):
        name = os.path.basename(path)
        seen.add(name.lower())
        text = dump(objdump, path)
        imp = imports(text)
        print("%s imports %s" % (name, ", ".join(sorted(imp))))
        allowed = COMMAND_SYSTEM_DLLS if name.lower() == "zanmediainfo.exe" else COMPONENT_SYSTEM_DLLS
        for dll in imp:
            if dll not in allowed and dll not in own_dlls:
                failures.append("%s imports %s" % (name, dll))
        if name.lower().endswith(".dll"):
            block = sorted(MSVCRT_BLOCK_FUNCTIONS.intersection(imp.get("msvcrt.dll", [])))
            if block:
                failures.append("%s imports %s from msvcrt.dll" % (name, ", ".join(block)))
        if name.lower() == "zanmediainfo.dll":
            if set(imp) != SYSTEM_DLLS:
                failures.append("zanMediaInfo.dll imports %s, expected KERNEL32.dll and msvcrt.dll"
                                % ", ".join(sorted(imp)))
            names, count = exports(text)
            print("zanMediaInfo.dll exports %s" % ", ".join("%d:%s" % kv for kv in sorted(names.items())))
            if names != LIBRARY_EXPORTS or count != len(LIBRARY_EXPORTS):
                failures.append("zanMediaInfo.dll exports %r (%d entries), expected %r"
                                % (names, count, LIBRARY_EXPORTS))
        if name.lower() == "huxpcmac.dll":
            names, _ = exports(text)
            if set(names.values()) != HUX_EXPORTS:
                failures.append("HuxPCMac.dll exports %r" % sorted(names.values()))
        if "zanmediainfo.dll" in imp:
            bad = [n for n in imp["zanmediainfo.dll"] if n not in LIBRARY_EXPORTS.values()]
            if bad or not imp["zanmediainfo.dll"]:
                failures.append("%s imports %r from zanMediaInfo.dll" % (name, imp["zanmediainfo.dll"]))

    for required in ("zanmediainfo.dll", "huxpcmac.dll", "zanmediainfo.exe"):
        if required not in seen:
            failures.append("%s not found" % required)
    for component in components:
        if not os.path.isfile(os.path.join(out_dir, component)):
            failures.append("%s not found in the output folder" % component)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("OK: %d images" % len(images))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

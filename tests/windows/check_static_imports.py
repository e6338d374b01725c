#!/usr/bin/env python3
"""Checks that Windows images linking the static third-party libraries
import system DLLs only: no run-time DLL of the toolchain (libstdc++,
libgcc, winpthread, libgomp) and no DLL build of a dependency (zlib1,
liblzma, libzip, libraw, libpugixml...).

  check_static_imports.py OBJDUMP IMAGE...
"""
import os
import sys

from check_pe_images import COMPONENT_SYSTEM_DLLS, dump, imports


def main():
    objdump, images = sys.argv[1], sys.argv[2:]
    failures = []
    for path in images:
        name = os.path.basename(path)
        imp = imports(dump(objdump, path))
        print("%s imports %s" % (name, ", ".join(sorted(imp))))
        if not imp:
            failures.append("%s: no import table found" % name)
        for dll in sorted(imp):
            if dll not in COMPONENT_SYSTEM_DLLS:
                failures.append("%s imports %s" % (name, dll))
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("OK: %d images" % len(images))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

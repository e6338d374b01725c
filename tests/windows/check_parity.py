#!/usr/bin/env python3
"""The Windows command under Wine and the Linux command describe the same
files identically: the same JSON (zan_DescribeJson's objects, with the
files' sizes and modification times) for every file but for its path.

    check_parity.py --emulator WRAPPER LINUX_OUT WINDOWS_OUT MEDIA_DIR

Each build's output folder is copied into a folder of its own, so INI files
can be put beside each library without touching the build. Runs over every
file of MEDIA_DIR, then over copies with non-ASCII names and in a path of
more than 260 characters, and over files that fail for each reason both
systems give; and again with every stereo switch on.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

STEREO_INI = "[ZanMediaInfo]\nAvi3D=1\nMp43D=1\nMpg3D=1\nWmv3D=1\nImg3D=1\nJps3D=1\nMpo3D=1\n"


def describe(prefix, command, paths, windows):
    """zanmediainfo --json over the paths; one object per path, in order."""
    args = ["Z:" + p if windows else p for p in paths]
    proc = subprocess.run(prefix + [command, "--json"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=1200)
    lines = [line for line in proc.stdout.decode("utf-8", "replace").splitlines() if line.strip()]
    if len(lines) != len(paths):
        raise RuntimeError("%s gave %d lines for %d files; stderr:\n%s" %
                           (command, len(lines), len(paths), proc.stderr.decode("utf-8", "replace")))
    objects = [json.loads(line) for line in lines]
    for obj in objects:
        obj.pop("path", None)
    return objects


def copy_out(source, target, ini):
    shutil.copytree(source, target)
    for name in ("ZanMediaInfo.ini", "ZanMediaInfo3D.ini"):
        path = os.path.join(target, name)
        if os.path.exists(path):
            os.remove(path)
    if ini:
        with open(os.path.join(target, "ZanMediaInfo3D.ini"), "w", newline="\r\n") as f:
            f.write(ini)


def media_files(root):
    files = []
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        files.extend(os.path.join(folder, n) for n in sorted(names))
    return files


def renamed_copies(files, work):
    """A few files again under non-ASCII names and under a long path."""
    picked = files[:: max(1, len(files) // 6)][:6]
    unicode_dir = os.path.join(work, "名前 ümlaut ♫")
    long_dir = os.path.join(work, *(["folder-with-a-long-name-%02d" % i for i in range(10)]))
    os.makedirs(unicode_dir)
    os.makedirs(long_dir)
    copies = []
    for i, f in enumerate(picked):
        base = os.path.basename(f)
        copies.append(shutil.copy(f, os.path.join(unicode_dir, "ファイル %d %s" % (i, base))))
        copies.append(shutil.copy(f, os.path.join(long_dir, base)))
    assert all(len(c) > 260 for c in copies[1::2])
    return copies


def failing_files(files, work):
    """Paths the library cannot describe, one of each reason both systems
    give: missing, a folder, a name it does not know (content it does), a
    known name it cannot read."""
    os.makedirs(work)
    renamed = shutil.copy(next(f for f in files if f.endswith(".wav")), os.path.join(work, "take1.bin"))
    damaged = os.path.join(work, "damaged.wav")
    with open(damaged, "wb") as f:
        f.write(bytes(64))
    return [os.path.join(work, "missing.mp4"), work, renamed, damaged]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--emulator", required=True)
    ap.add_argument("linux_out")
    ap.add_argument("windows_out")
    ap.add_argument("media")
    a = ap.parse_args()
    linux_cli = os.path.join(a.linux_out, "zanmediainfo")
    if not os.path.exists(linux_cli):
        print("SKIPPED: no Linux build at %s (build the dev preset first)" % a.linux_out)
        return 0
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        files = media_files(os.path.abspath(a.media))
        files += renamed_copies(files, os.path.join(work, "copies"))
        files += failing_files(files, os.path.join(work, "failing"))
        results = {}
        for label, ini in (("switches off", ""), ("stereo switches on", STEREO_INI)):
            lin = os.path.join(work, "linux-" + str(bool(ini)))
            win = os.path.join(work, "windows-" + str(bool(ini)))
            copy_out(a.linux_out, lin, ini)
            copy_out(a.windows_out, win, ini)
            ours = describe([], os.path.join(lin, "zanmediainfo"), files, False)
            theirs = describe([a.emulator], os.path.join(win, "zanmediainfo.exe"), files, True)
            for path, l, w in zip(files, ours, theirs):
                if l != w:
                    failures += 1
                    print("DIFFERS (%s): %s\n  linux:   %s\n  windows: %s" %
                          (label, path, json.dumps(l, sort_keys=True), json.dumps(w, sort_keys=True)))
            print("%s: %d files compared" % (label, len(files)))
            results[label] = (ours, theirs)
        # The INI file beside each copied library was found through the
        # library's own file name: the switches change some answers.
        for side, index in (("linux", 0), ("windows", 1)):
            changed = sum(1 for off, on in zip(results["switches off"][index], results["stereo switches on"][index])
                          if off != on)
            print("%s: the stereo switches change %d answers" % (side, changed))
            if not changed:
                failures += 1
                print("FAILED: the INI file beside the %s library changed nothing" % side)
    if failures:
        print("FAILED: %d differences" % failures)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())

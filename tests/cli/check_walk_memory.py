#!/usr/bin/env python3
"""The recursive walk keeps its memory flat: zanmediainfo --json -r over a
generated tree of 200,000 files peaks at about the resident size it has
over 20,000 (a list of every path would cost some 100 bytes a file, 18 MB
more; a description kept per file far more).

    check_walk_memory.py PATH_TO_ZANMEDIAINFO [--files N ...] [--jobs J ...] [--keep DIR]

The files are hard links of a few small WAV files, 100 to a folder, two
levels of folders. A run's peak resident size is the largest VmHWM that
/proc gives for it while it writes (wait4's figure would include what the
process held between fork and exec: this interpreter's own size). With
--files and --jobs it measures instead of checking (the closing note's
table): peak size and time per file for each count and thread number.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

PER_FOLDER = 100
# ext4 allows 65,000 links to one file.
LINKS_PER_SOURCE = 50000
# Allowed growth from the small tree to the large one: allocator noise.
SLACK_BYTES = 2 << 20


def wav_bytes(rate):
    data = bytes(400)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def make_tree(root, files):
    """files hard links in root/NNN/MMM/fKK.wav, 100 files to a folder."""
    sources = []
    for i in range((files + LINKS_PER_SOURCE - 1) // LINKS_PER_SOURCE):
        path = os.path.join(root, "source%d.wav" % i)
        with open(path, "wb") as f:
            f.write(wav_bytes(8000 + i))
        sources.append(path)
    tree = os.path.join(root, "tree")
    for n in range(files):
        folder = n // PER_FOLDER
        sub = os.path.join(tree, "%03d" % (folder // 100), "%03d" % (folder % 100))
        if n % PER_FOLDER == 0:
            os.makedirs(sub)
        os.link(sources[n // LINKS_PER_SOURCE], os.path.join(sub, "f%02d.wav" % (n % PER_FOLDER)))
    return tree


def high_water(pid):
    """The process's peak resident size so far, in bytes (0 once it is gone)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def measure(command, tree, jobs):
    """(peak resident bytes, seconds, CPU seconds, lines) of one --json -r run."""
    start = time.monotonic()
    proc = subprocess.Popen([command, "--json", "-r", "-j", str(jobs), tree], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    lines = 0
    peak = 0
    for chunk in iter(lambda: proc.stdout.read(1 << 16), b""):
        lines += chunk.count(b"\n")
        peak = max(peak, high_water(proc.pid))
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("exit status %d" % os.waitstatus_to_exitcode(status))
    return peak, seconds, usage.ru_utime + usage.ru_stime, lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("command")
    ap.add_argument("--files", type=int, nargs="*")
    ap.add_argument("--jobs", type=int, nargs="*")
    ap.add_argument("--keep", help="make (or reuse) the trees here instead of in a temporary folder")
    a = ap.parse_args()
    counts = a.files or [20000, 200000]
    jobs = a.jobs or [2]
    # Memory-backed when there is such a folder: making and removing the
    # links costs a fraction of what it does on disk.
    shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    work = a.keep or tempfile.mkdtemp(prefix="zan-walk-memory-", dir=shm)
    try:
        results = {}
        for count in counts:
            root = os.path.join(work, str(count))
            if not os.path.isdir(os.path.join(root, "tree")):
                shutil.rmtree(root, ignore_errors=True)
                os.makedirs(root)
                made = time.monotonic()
                make_tree(root, count)
                print("made %d files in %.1f s" % (count, time.monotonic() - made))
            for j in jobs:
                rss, seconds, cpu, lines = measure(a.command, os.path.join(root, "tree"), j)
                if lines != count:
                    print("FAIL: %d lines for %d files" % (lines, count))
                    return 1
                results[(count, j)] = rss
                print("%9d files, -j %d: peak resident %.1f MB, %.2f s, %.1f us per file (%.1f us of CPU)" %
                      (count, j, rss / 1e6, seconds, seconds / count * 1e6, cpu / count * 1e6))
        if a.files:
            return 0
        small, large = results[(counts[0], jobs[0])], results[(counts[1], jobs[0])]
        if large > small + SLACK_BYTES:
            print("FAIL: %d files peak at %.1f MB, %d files at %.1f MB: memory grows with the tree" %
                  (counts[1], large / 1e6, counts[0], small / 1e6))
            return 1
        return 0
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

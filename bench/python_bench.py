#!/usr/bin/env python3
"""Per-file cost of the Python package's parse() and scan() over a folder of
small WAV files, and how scan() scales with its workers. Warm cache: the
files are read once before timing; each figure is the best of --repeat runs.

    python3 bench/python_bench.py [--files 2000] [--workers 1,2,4,8] [--repeat 5] [--folder DIR]

With --folder, the files of DIR (recursively) instead of the made WAV files,
for a mixed folder (bench/media_bench.py --keep makes one). Beside each wall
time, the process's CPU time per file (every thread), which a loaded machine
changes less.

Run with the interpreter the package is installed for (or PYTHONPATH=python),
and ZANMEDIAINFO_LIBRARY pointing at a Release build's library for figures
worth comparing (build/bench/out/libzanMediaInfo.so).
"""
import argparse
import os
import struct
import sys
import tempfile
import time

import zanmediainfo


def wav(rate):
    data = bytes(1600)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def best(repeat, run):
    """(wall s, CPU s) of the run with the least wall time."""
    times = []
    for _ in range(repeat):
        start, cpu = time.perf_counter(), time.process_time()
        run()
        times.append((time.perf_counter() - start, time.process_time() - cpu))
    return min(times)


def parse(path):
    """parse(), with a file it does not recognise counted as described."""
    try:
        return zanmediainfo.parse(path)
    except zanmediainfo.ZanMediaInfoError:
        return None


def files_of(folder):
    out = []
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        out += [os.path.join(root, n) for n in sorted(names)]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--files", type=int, default=2000)
    ap.add_argument("--workers", default="1,2,4,8")
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--folder", help="describe the files of this folder instead of made WAV files")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="zan_python_bench.") as folder:
        paths = []
        if args.folder:
            paths = files_of(args.folder)
        for i in range(0 if args.folder else args.files):
            path = os.path.join(folder, "clip%05d.wav" % i)
            with open(path, "wb") as f:
                f.write(wav(8000 + i % 100))
            paths.append(path)
        for p in paths:
            with open(p, "rb") as f:
                f.read()
        zanmediainfo.load_library()
        print("%d %s, Python %s, library %s" % (len(paths), "files of " + args.folder if args.folder else "WAV files",
                                                sys.version.split()[0], zanmediainfo.library_path()))
        print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
        n = len(paths)
        t, cpu = best(args.repeat, lambda: [parse(p) for p in paths])
        print("parse() in a loop              %7.1f us/file  CPU %7.1f us/file" % (t / n * 1e6, cpu / n * 1e6))
        t, cpu = best(args.repeat, lambda: [getattr(parse(p), "streams", None) for p in paths])
        print("parse() and read its streams   %7.1f us/file  CPU %7.1f us/file" % (t / n * 1e6, cpu / n * 1e6))
        base = None
        for workers in (int(w) for w in args.workers.split(",")):
            t, cpu = best(args.repeat, lambda: sum(1 for _ in zanmediainfo.scan(paths, workers=workers)))
            base = base or t
            print("scan(workers=%-2d)               %7.1f us/file  CPU %7.1f us/file  %5.2fx of 1 worker" %
                  (workers, t / n * 1e6, cpu / n * 1e6, base / t))


if __name__ == "__main__":
    main()

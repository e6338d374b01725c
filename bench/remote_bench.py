#!/usr/bin/env python3
"""Round trips of the Python package over HTTP: serves tests/media from a
local server that answers range requests and counts them, describes every
file by its URL (zanmediainfo.parse, the standard library's range
requests), and prints per media type the files, the requests per file
(mean and most), the bytes sent per file (mean and most) and the time of
one description; then the same through the command, and the totals.

    ZANMEDIAINFO_LIBRARY=build/bench/out/libzanMediaInfo.so \\
        PYTHONPATH=python python3 bench/remote_bench.py [--command build/bench/out/zanmediainfo]
"""
import argparse
import collections
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python" / "tests"))
from http_media import MediaServer  # noqa: E402

import zanmediainfo  # noqa: E402

MEDIA = ROOT / "tests" / "media"
SKIPPED = {".md", ".py", ".sh", ".txt", ".json"}


def table(title, rows):
    print(title)
    print(f"{'type':<34} {'files':>5} {'req/file':>9} {'max':>4} {'KiB/file':>9} {'maxKiB':>8} {'ms/file':>8}")
    for name, r in sorted(rows.items()):
        n = r["files"]
        print(f"{name:<34} {n:>5} {r['requests'] / n:>9.2f} {r['max']:>4} {r['bytes'] / n / 1024:>9.1f} "
              f"{r['maxbytes'] / 1024:>8.1f} {r['seconds'] / n * 1000:>8.2f}")
    files = sum(r["files"] for r in rows.values())
    requests = sum(r["requests"] for r in rows.values())
    sent = sum(r["bytes"] for r in rows.values())
    print(f"{'all':<34} {files:>5} {requests / files:>9.2f} {max(r['max'] for r in rows.values()):>4} "
          f"{sent / files / 1024:>9.1f}")
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--command", help="also measure the zanmediainfo command at this path")
    args = parser.parse_args()
    files = sorted(p for p in MEDIA.rglob("*") if p.is_file() and p.suffix not in SKIPPED)
    types = {p: zanmediainfo.describe(p).type for p in files}
    with MediaServer(MEDIA) as server:
        rows = collections.defaultdict(lambda: collections.Counter(max=0, maxbytes=0))
        for p in files:
            key = "/" + p.relative_to(MEDIA).as_posix()
            server.reset()
            start = time.perf_counter()
            zanmediainfo.describe(server.url(p.relative_to(MEDIA).as_posix()))
            seconds = time.perf_counter() - start
            r = rows[types[p]]
            r["files"] += 1
            r["requests"] += server.requests[key]
            r["max"] = max(r["max"], server.requests[key])
            r["bytes"] += server.sent[key]
            r["maxbytes"] = max(r["maxbytes"], server.sent[key])
            r["seconds"] += seconds
        table("parse(URL), Python's range requests", rows)
        if args.command:
            rows = collections.defaultdict(lambda: collections.Counter(max=0, maxbytes=0))
            for p in files:
                key = "/" + p.relative_to(MEDIA).as_posix()
                server.reset()
                start = time.perf_counter()
                subprocess.run([args.command, "--json", server.url(p.relative_to(MEDIA).as_posix())],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                seconds = time.perf_counter() - start
                r = rows[types[p]]
                r["files"] += 1
                r["requests"] += server.requests[key]
                r["max"] = max(r["max"], server.requests[key])
                r["bytes"] += server.sent[key]
                r["maxbytes"] = max(r["maxbytes"], server.sent[key])
                r["seconds"] += seconds
            table("zanmediainfo --json URL (process start included), libcurl", rows)


if __name__ == "__main__":
    main()

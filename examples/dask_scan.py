#!/usr/bin/env python3
"""Describes every file of a folder with zanmediainfo on a dask.distributed
cluster and writes one JSON object per line, in file order: the same lines
as `zanmediainfo --json -r` (schema 1, docs/zanmediainfo.schema.json), files
that could not be described included (with their "error" object).

    python dask_scan.py FOLDER_OR_URL OUT.jsonl [--workers N] [--scheduler ADDRESS]
                        [--chunk N] [--known PREVIOUS.jsonl] [--follow-links]

The folder may be local, or on any file system fsspec knows: an HTTP
server's listing (http://host/media/), an object store (s3://bucket/media/,
with s3fs), ... The files there are listed here, and each worker reads
only the ranges of its files that their format needs (an HTTP URL with
range requests of the standard library, another URL through fsspec):
nothing is downloaded whole or copied to the workers' disks.

Without --scheduler the work runs on a LocalCluster of N worker processes
on this machine; with --scheduler tcp://HOST:8786 on an existing cluster,
whose workers need the zanmediainfo package (a wheel that bundles the
library: scripts/build-wheel.sh) and, for local folders, read access to
the files under the same paths. Run it with the interpreter of the environment the package is
installed in (.venv/bin/python).

The work is split by folder: this program walks the tree with the
package's streaming walk (zanmediainfo.iter_files: one folder at a time,
the command's order and rules) and cuts it into tasks of the files of one
folder, at most --chunk of them each. Tasks run a bounded number at a time
and their lines are written in walk order as they come back, so the
output is what one walk of the whole tree gives, and neither this program
nor the scheduler ever holds a list of every file. --known makes a rescan
(scan(known=...)): unchanged files keep their earlier lines, read by the
workers from the earlier output (which they need to see under the same
path).
"""
import argparse
import collections
import itertools
import os
import re

from dask.distributed import Client, LocalCluster

import zanmediainfo


def describe_files(paths, known, library=None):
    """The JSON lines of some files, in their order; a file that fails
    gives its error line."""
    return [r.to_json() if isinstance(r, zanmediainfo.MediaInfo) else r.info.to_json()
            for r in zanmediainfo.scan(paths, workers=1, known=known, library=library)]


def list_files(folder, follow_links):
    """The files of a local folder (the package's streaming walk), or the
    URLs of the files under a folder of an fsspec file system, at any
    depth, in name order."""
    if not re.match(r"^[A-Za-z][A-Za-z0-9+.-]*://", folder):
        return zanmediainfo.iter_files(folder, follow_links=follow_links)
    import fsspec.core
    fs, root = fsspec.core.url_to_fs(folder)
    if folder.split("://", 1)[0] in ("http", "https"):
        # An HTTP listing names full URLs already.
        return sorted(u for u in fs.find(folder) if not u.endswith("/"))
    return sorted(fs.unstrip_protocol(p) for p in fs.find(root))


def folder_parts(folder, chunk, follow_links):
    """The files of the walk in runs of one folder's files, at most chunk
    long, in walk order."""
    for _, files in itertools.groupby(list_files(folder, follow_links), key=os.path.dirname):
        while True:
            part = list(itertools.islice(files, chunk))
            if not part:
                break
            yield part


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="a local folder, or the URL of one (http://, s3:// ...)")
    parser.add_argument("out")
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    parser.add_argument("--scheduler", help="address of an existing cluster's scheduler")
    parser.add_argument("--chunk", type=int, default=256, help="most files of one task")
    parser.add_argument("--known", help="an earlier output (or a folder of them): unchanged files keep their lines")
    parser.add_argument("--follow-links", action="store_true", help="enter links to folders too")
    args = parser.parse_args()
    if args.chunk < 1:
        parser.error("--chunk must be at least 1")
    known = os.path.abspath(args.known) if args.known else None

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
        slots = sum(client.nthreads().values()) or 1
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
        slots = args.workers
    try:
        with open(args.out, "w", encoding="utf-8") as out:
            # A few tasks per worker in flight keep them all busy; the
            # oldest is written first, so the output keeps walk order.
            window = collections.deque()
            for part in folder_parts(args.folder, args.chunk, args.follow_links):
                window.append(client.submit(describe_files, part, known, pure=False))
                if len(window) >= slots * 4:
                    out.writelines(line + "\n" for line in window.popleft().result())
            while window:
                out.writelines(line + "\n" for line in window.popleft().result())
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


if __name__ == "__main__":
    main()

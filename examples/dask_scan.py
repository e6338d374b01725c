#!/usr/bin/env python3
"""Describes every file of a folder with zanmediainfo on a dask.distributed
cluster and writes one JSON object per line, in file order: the same lines
as `zanmediainfo --json` (schema 1, docs/zanmediainfo.schema.json), files
that could not be described included (with their "error" object).

    python dask_scan.py FOLDER OUT.jsonl [--workers N] [--scheduler ADDRESS]

Without --scheduler the work runs on a LocalCluster of N worker processes
on this machine; with --scheduler tcp://HOST:8786 on an existing cluster,
whose workers need the zanmediainfo package (a wheel that bundles the
library: scripts/build-wheel.sh) and read access to the files under the
same paths. Run it with the interpreter of the environment the package is
installed in (.venv/bin/python).
"""
import argparse

import dask.bag
from dask.distributed import Client, LocalCluster

import zanmediainfo


def describe_line(path):
    """The JSON line of one file; a file that fails gives its error line."""
    return zanmediainfo.describe(path).to_json()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("out")
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    parser.add_argument("--scheduler", help="address of an existing cluster's scheduler")
    args = parser.parse_args()

    paths = list(zanmediainfo.iter_files(args.folder))
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        # A few partitions per worker keep them all busy to the end.
        bag = dask.bag.from_sequence(paths, npartitions=max(1, min(len(paths), args.workers * 4)))
        lines = client.compute(bag.map(describe_line)).result() if paths else []
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    with open(args.out, "w", encoding="utf-8") as out:
        for line in lines:
            out.write(line + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Describes every file of a folder with zanmediainfo, spread over worker
processes with Dask, and writes one JSON object per line (the same lines
as `zanmediainfo --json`), in file order.

    python3 dask_scan.py FOLDER OUT.jsonl [--workers N]

The work is a Dask bag of paths mapped through zanmediainfo.parse; with
the local process scheduler it uses the cores of one machine. To spread it
over a cluster, create a dask.distributed Client for the cluster's
scheduler before compute() and keep the rest: each worker then needs the
zanmediainfo package and the native library (ZANMEDIAINFO_LIBRARY) and
read access to the files.
"""
import argparse
import base64
import datetime
import json

import dask
import dask.bag

import zanmediainfo


def describe(path):
    """One file as a JSON-ready dict; errors become an "error" field."""
    try:
        with zanmediainfo.parse(path) as info:
            record = info.as_dict()
    except (zanmediainfo.ZanMediaInfoError, OSError) as e:
        return {"path": path, "code": 0, "error": str(e)}
    record["attributes"] = {k: _plain(v) for k, v in record["attributes"].items()}
    return record


def _plain(value):
    if isinstance(value, bytes):
        return {"length": len(value), "base64": base64.b64encode(value[:64]).decode()}
    if isinstance(value, datetime.datetime):
        return value.isoformat()
    if hasattr(value, "hex") and not isinstance(value, (int, float)):
        return str(value)
    return value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("out")
    parser.add_argument("--workers", type=int, default=4)
    args = parser.parse_args()
    paths = list(zanmediainfo.iter_files(args.folder))
    bag = dask.bag.from_sequence(paths, npartitions=max(1, min(len(paths), args.workers * 4)))
    with dask.config.set(scheduler="processes", num_workers=args.workers):
        records = bag.map(describe).compute()
    with open(args.out, "w", encoding="utf-8") as out:
        for record in records:
            out.write(json.dumps(record, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()

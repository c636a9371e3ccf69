#!/usr/bin/env python3
"""Decode every picture of folders or lists of paths on a Dask cluster with
the qr2d module: one JSON line per picture, in input order.

On this machine (a local cluster of worker processes):
    dask_decode.py --workers 4 -r pictures/ > results.jsonl
On a cluster whose scheduler runs at ADDRESS (the pictures on storage that
every worker sees at the same path, qr2d importable on every worker):
    dask_decode.py --scheduler tcp://ADDRESS:8786 -r /shared/pictures > results.jsonl
A list of paths, one a line, is read with --list FILE ("-" for standard input).
"""
import argparse
import json
import os
import sys

PICTURE_SUFFIXES = (".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tif", ".tiff", ".webp", ".pgm", ".ppm")


def picture_paths(inputs, recursive):
    """Files as given; the pictures of folders (and their subfolders with
    recursive), sorted, so that a run's order does not depend on the file system."""
    for path in inputs:
        if not os.path.isdir(path):
            yield path
            continue
        if recursive:
            found = [os.path.join(d, f) for d, _, files in os.walk(path) for f in files]
        else:
            found = [os.path.join(path, f) for f in os.listdir(path)]
        yield from sorted(p for p in found if p.lower().endswith(PICTURE_SUFFIXES) and os.path.isfile(p))


def decode_file(path):
    """One picture's record; never raises, so that one bad file stops nothing."""
    import qr2d  # on the worker
    from PIL import Image

    try:
        with Image.open(path) as picture:
            picture.load()
            symbols = qr2d.decode(picture)
    except (OSError, ValueError) as error:
        return {"file": path, "ok": False, "message": str(error)}
    return {
        "file": path,
        "ok": bool(symbols),
        "symbols": [
            {
                "text": s.text,
                "bytes_hex": s.bytes.hex(),
                "version": s.version,
                "level": s.level,
                "corners": [[round(x, 1), round(y, 1)] for x, y in s.corners],
            }
            for s in symbols
        ],
    }


def decode_paths(client, paths, reader=decode_file, partition_size=64):
    """The records of the paths, in their order, read by the client's workers."""
    import dask.bag as db

    if not paths:
        return []
    bag = db.from_sequence(paths, partition_size=partition_size).map(reader)
    return bag.compute(scheduler=client.get)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("inputs", nargs="*", help="picture files and folders")
    parser.add_argument("-r", "--recursive", action="store_true", help="pictures in subfolders too")
    parser.add_argument("--list", help="a file of paths, one a line ('-': standard input)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="address of a running Dask scheduler")
    where.add_argument("--workers", type=int, default=os.cpu_count(), help="local worker processes")
    args = parser.parse_args(argv)

    inputs = list(args.inputs)
    if args.list:
        with sys.stdin if args.list == "-" else open(args.list, encoding="utf-8") as f:
            inputs += [line.rstrip("\n") for line in f if line.strip()]
    paths = list(picture_paths(inputs, args.recursive))

    from dask.distributed import Client, LocalCluster

    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    with client:
        records = decode_paths(client, paths)
    for record in records:
        print(json.dumps(record, ensure_ascii=False))
    return 0 if all(r["ok"] for r in records) else 1


if __name__ == "__main__":
    sys.exit(main())

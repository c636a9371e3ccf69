#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Decode every picture of folders or lists of paths on a Dask cluster with
the qr2d module, and print what `qr2d decode --json` prints for them: the
same pictures (-r as qr2d walks folders), in the same order, one JSON object
a line, each symbol with its file, a picture without one as "ok": false with
the reason.

On this machine (a local cluster of worker processes):
    dask_decode.py --workers 4 -r pictures/ > results.jsonl
On a cluster whose scheduler runs at ADDRESS (the pictures on storage that
every worker sees at the same path, qr2d importable on every worker):
    dask_decode.py --scheduler tcp://ADDRESS:8786 -r /shared/pictures > results.jsonl
A list of paths, one a line, is read with --list FILE ("-" for standard input).
On a terminal, Dask's progress bar runs on standard error.
"""
import argparse
import contextlib
import json
import os
import sys
import threading

# The names qr2d decode takes for pictures in a folder.
PICTURE_SUFFIXES = (".bmp", ".dib", ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".webp")
# Tasks a worker thread gets: several, so that a slow partition holds up
# little, few enough that each is worth scheduling.
PARTITIONS_PER_THREAD = 4


def picture_paths(inputs, recursive):
    """What qr2d decode reads for its inputs: files as given; a folder's
    pictures in name order, each subfolder (with recursive) where its name
    falls, folders behind links not followed. A folder that cannot be listed
    comes as (folder, reason)."""
    for path in inputs:
        if os.path.isdir(path):
            yield from _folder_pictures(path, recursive)
        else:
            yield path


def _folder_pictures(folder, recursive):
    try:
        names = sorted(os.listdir(folder), key=os.fsencode)
    except OSError as error:
        yield folder, f"cannot list the folder ({error.strerror or error})"
        return
    for name in names:
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            if recursive and not os.path.islink(path):
                yield from _folder_pictures(path, recursive)
        elif name.lower().endswith(PICTURE_SUFFIXES):
            yield path


def failure(file, message):
    return {"file": file, "ok": False, "message": message}


def decode_file(task):
    """The records of one picture, given as (absolute path, name to show);
    never raises, so that one bad file stops nothing. Each worker thread
    keeps one qr2d.Decoder, whose buffers serve picture after picture."""
    import qr2d  # on the worker
    from PIL import Image

    path, shown = task
    # Kept by the thread: a function of a script travels by value, and
    # with it any object of the script it names.
    thread = threading.current_thread()
    if not hasattr(thread, "qr2d_decoder"):
        thread.qr2d_decoder = qr2d.Decoder()
    try:
        with Image.open(path) as picture:
            picture.load()
            return thread.qr2d_decoder.records(picture, shown)
    except (OSError, ValueError, Image.DecompressionBombError) as error:
        return [failure(shown, getattr(error, "strerror", None) or str(error))]


def tasks_of(paths):
    """What travels to the workers: absolute paths, since a worker's folder
    is not the client's, with the names as given for the records."""
    return [(os.path.abspath(p), p) for p in paths]


def picture_bag(tasks, threads, reader=decode_file):
    """The tasks in partitions enough for every worker thread."""
    import dask.bag as db

    partitions = max(1, min(len(tasks), threads * PARTITIONS_PER_THREAD))
    return db.from_sequence(tasks, npartitions=partitions).map(reader)


def worker_threads(client):
    return sum(w.get("nthreads", 1) for w in client.scheduler_info()["workers"].values()) or 1


def decode_paths(client, entries, reader=decode_file, progress=False):
    """The records of picture_paths' entries, in their order, read by the
    client's workers; with progress, Dask's progress bar on standard error."""
    from dask.distributed import progress as progress_bar

    paths = [e for e in entries if isinstance(e, str)]
    per_picture = []
    if paths:
        futures = client.compute(picture_bag(tasks_of(paths), worker_threads(client), reader).to_delayed())
        if progress:
            with contextlib.redirect_stdout(sys.stderr):  # standard output carries the records
                progress_bar(futures)
        per_picture = [records for f in futures for records in f.result()]
    read = iter(per_picture)
    return [r for e in entries for r in (next(read) if isinstance(e, str) else [failure(*e)])]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("inputs", nargs="*", help="picture files and folders")
    parser.add_argument("-r", "--recursive", action="store_true", help="pictures in subfolders too")
    parser.add_argument("--list", help="a file of paths, one a line ('-': standard input)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="address of a running Dask scheduler")
    where.add_argument("--workers", type=int, default=os.cpu_count(), help="local worker processes")
    parser.add_argument("--progress", action=argparse.BooleanOptionalAction, default=None,
                        help="Dask's progress bar on standard error (default: when it is a terminal)")
    args = parser.parse_args(argv)
    try:
        import qr2d  # noqa: F401  (the workers import it too)
    except ImportError as error:
        sys.exit(f"dask_decode.py: {sys.executable} cannot import qr2d ({error}); build it (./dev build) and run with "
                 "PYTHONPATH=build/release/python, or install it (pip install .)")

    inputs = list(args.inputs)
    if args.list:
        with sys.stdin if args.list == "-" else open(args.list, encoding="utf-8") as f:
            inputs += [line.rstrip("\n") for line in f if line.strip()]
    entries = list(picture_paths(inputs, args.recursive))
    progress = sys.stderr.isatty() if args.progress is None else args.progress

    from dask.distributed import Client, LocalCluster

    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    with client:
        records = decode_paths(client, entries, progress=progress)
    for record in records:
        print(json.dumps(record, ensure_ascii=False, separators=(",", ":")))  # as qr2d prints them
    return 0 if all(r["ok"] for r in records) else 1


if __name__ == "__main__":
    sys.exit(main())

# SPDX-License-Identifier: Apache-2.0
"""examples/dask_decode.py on local clusters and on a scheduler whose
workers run in another folder: every picture decoded exactly once, in the
order and with the records of qr2d decode --json -r, the work spread over
every worker, progress on a terminal, and the README's command as written."""
import json
import os
import pty
import re
import select
import shlex
import socket
import subprocess
import sys
import time

import numpy as np
import pytest
import qr2d

pytest.importorskip("dask.bag")
distributed = pytest.importorskip("dask.distributed")
PIL = pytest.importorskip("PIL.Image")

SOURCE = os.environ.get("QR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")
SCRIPT = os.path.join(EXAMPLES, "dask_decode.py")
CLI = os.environ.get("QR2D_CLI")
sys.path.insert(0, EXAMPLES)
import dask_decode  # noqa: E402


def draw(matrix, scale=3):
    dark = np.pad(np.kron(matrix.modules, np.ones((scale, scale), np.uint8)), 4 * scale)
    return np.where(dark == 1, 0, 255).astype(np.uint8)


def make_folder(root):
    """Pictures in a folder and its subfolders, named so that qr2d's walk
    order differs from sorting whole paths, a sheet of two symbols, one
    picture without a symbol, one file that is no picture, names that are
    no pictures to qr2d, and a linked folder that is not followed. Returns
    file -> the texts it holds (None: not read)."""
    expected = {}

    def picture(relative, texts, image=None):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if image is None:
            image = draw(qr2d.encode(texts[0], level="LMQH"[len(expected) % 4]))
        PIL.fromarray(image).save(path)
        expected[path] = texts

    for i in range(12):
        picture(os.path.join("sub" if i % 3 == 0 else "", f"p{i:02d}.png"), [f"dask picture {i:02d}"])
    picture("b.png", ["before or after b/"])
    picture(os.path.join("b", "in b.png"), ["inside b/"])
    picture("b-c.PNG", ["a dash sorts before the slash"])
    picture("eci.png", ["Grüße"], draw(qr2d.encode("Grüße", eci="iso-8859-1")))
    picture("hanzi.png", ["汉字"], draw(qr2d.encode("汉字", mode="hanzi")))
    a, b = (draw(qr2d.encode(t, level="Q", min_version=2)) for t in ("left of two", "right of two"))
    picture("sheet.png", ["left of two", "right of two"], np.hstack([a, b]))
    for part, m in enumerate(qr2d.encode_structured_append("one message in two symbols", 2), 1):
        picture(f"part{part}.png", [None], draw(m))
    picture("blank.png", None, np.full((64, 64), 255, np.uint8))
    broken = os.path.join(root, "broken.jpg")
    with open(broken, "wb") as f:
        f.write(b"not a jpeg")
    expected[broken] = None
    for name in ("notes.txt", "scan.tif", "photo.pgm"):  # not pictures to qr2d decode: not listed
        with open(os.path.join(root, name), "w") as f:
            f.write("x")
    os.symlink(os.path.join(root, "sub"), os.path.join(root, "linked"))
    return expected


@pytest.fixture
def pictures(tmp_path):
    return make_folder(str(tmp_path / "pictures"))


def by_file(records):
    found = {}
    for r in records:
        found.setdefault(r["file"], []).append(r)
    return found


def test_every_picture_decoded_exactly_once_on_two_workers(tmp_path, pictures, monkeypatch):
    marks = tmp_path / "marks"
    marks.mkdir()
    entries = list(dask_decode.picture_paths([str(tmp_path / "pictures")], recursive=True))
    assert sorted(entries) == sorted(pictures)

    def counted(task, marks=str(marks)):
        # One mark file per decode, named by picture and process.
        records = dask_decode.decode_file(task)
        with open(os.path.join(marks, os.path.basename(task[0]) + "." + str(os.getpid())), "a") as f:
            f.write("x")
        return records

    # The workers import the example as the client does.
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join([EXAMPLES, os.environ.get("PYTHONPATH", "")]))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            records = dask_decode.decode_paths(client, entries, reader=counted)

    assert list(by_file(records)) == entries
    for file, found in by_file(records).items():
        texts = pictures[file]
        if texts is None:
            assert [r["ok"] for r in found] == [False] and found[0]["message"], found
        elif texts == [None]:
            assert [r["ok"] for r in found] == [True] and found[0]["structured_append"]["total"] == 2
        else:
            assert sorted(r["text"] for r in found) == sorted(texts), found
    per_picture, pids = {}, set()
    for mark in os.listdir(marks):
        picture, pid = mark.rsplit(".", 1)
        per_picture[picture] = per_picture.get(picture, 0) + len(open(marks / mark).read())
        pids.add(pid)
    assert per_picture == {os.path.basename(p): 1 for p in entries}
    assert len(pids) == 2, "both workers took part"


@pytest.mark.parametrize("pictures_count, threads", [(179, 8), (3, 8), (1, 1), (1000, 2)])
def test_partitions_keep_every_worker_thread_busy(pictures_count, threads):
    tasks = dask_decode.tasks_of([f"p{i}.png" for i in range(pictures_count)])
    bag = dask_decode.picture_bag(tasks, threads, reader=lambda task: [task[1]])
    assert bag.npartitions >= min(pictures_count, threads)
    assert bag.compute(scheduler="sync") == [[f"p{i}.png"] for i in range(pictures_count)]


def run_example(args, cwd, env=None, timeout=300):
    run = subprocess.run([SCRIPT, *args], cwd=cwd, capture_output=True, text=True, timeout=timeout,
                         env={**os.environ, **(env or {})})
    return run, [json.loads(line) for line in run.stdout.splitlines()]


def qr2d_decode_json(*args, cwd):
    run = subprocess.run([CLI, "decode", "--json", *args], cwd=cwd, capture_output=True, text=True, timeout=300)
    # A series' joined text is no picture's record.
    return [r for r in map(json.loads, run.stdout.splitlines()) if "joined" not in r]


def distinct(files):
    return list(dict.fromkeys(files))


@pytest.mark.skipif(not CLI, reason="qr2d decode is not built")
def test_the_pictures_and_records_are_those_of_qr2d_decode_json(tmp_path, pictures):
    run, ours = run_example(["--workers", "2", "-r", "pictures"], tmp_path)
    assert run.returncode == 1, run.stderr  # the blank picture and the broken file
    # The same pictures in the same order as qr2d decode -r walks them ...
    walked = distinct(r["file"] for r in qr2d_decode_json("-r", "pictures", cwd=tmp_path))
    assert distinct(r["file"] for r in ours) == walked
    # ... and the objects qr2d decode prints for them, one a symbol.
    theirs = by_file(qr2d_decode_json(*walked, cwd=tmp_path))
    assert [r["file"] for r in ours] == [r["file"] for f in walked for r in theirs[f]]
    for file, mine in by_file(ours).items():
        key = lambda r: r.get("text", "")  # noqa: E731  (the symbols of a sheet, in any order)
        for a, b in zip(sorted(mine, key=key), sorted(theirs[file], key=key)):
            assert a["ok"] == b["ok"], (a, b)
            if not a["ok"]:
                assert a["message"], a
                continue
            shared = set(a) & set(b)
            assert {k: a[k] for k in shared} == {k: b[k] for k in shared}, file
            assert set(a) == set(b), (set(a) ^ set(b), file)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture
def scheduler_elsewhere(tmp_path):
    """A scheduler and two worker processes started in a folder of their own,
    as on the machines of a cluster."""
    elsewhere = tmp_path / "worker-folder"
    elsewhere.mkdir()
    address = f"tcp://127.0.0.1:{free_port()}"
    env = {**os.environ, "PYTHONPATH": os.pathsep.join([EXAMPLES, os.environ.get("PYTHONPATH", "")])}
    started = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                 "--port", address.rsplit(":", 1)[1], "--no-dashboard"],
                                cwd=elsewhere, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    try:
        started.append(subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker", address, "--nworkers",
                                         "2", "--nthreads", "1", "--no-dashboard", "--local-directory", str(elsewhere)],
                                        cwd=elsewhere, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        with distributed.Client(address, timeout=60) as client:
            client.wait_for_workers(2, timeout=120)
        yield address
    finally:
        for p in reversed(started):
            p.terminate()
            p.wait(timeout=60)


def test_relative_paths_from_another_folder_reach_the_workers(tmp_path, pictures, scheduler_elsewhere):
    listed = sorted(p for p, t in pictures.items() if t and t != [None] and len(t) == 1)[:5]
    relative = [os.path.relpath(p, tmp_path) for p in listed]
    (tmp_path / "list.txt").write_text("\n".join(relative) + "\n")
    run, records = run_example(["--scheduler", scheduler_elsewhere, "--list", "list.txt"], tmp_path)
    assert run.returncode == 0, run.stderr
    assert [(r["file"], r["text"]) for r in records] == [(r, pictures[p][0]) for r, p in zip(relative, listed)]


def test_progress_bar_on_a_terminal_only(tmp_path, pictures):
    # Standard error a terminal, standard output a pipe of records.
    master, slave = pty.openpty()
    proc = subprocess.Popen([SCRIPT, "--workers", "2", "-r", "pictures"], cwd=tmp_path, stdout=subprocess.PIPE,
                            stderr=slave, text=True)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal's other end closed
                break
            if not chunk:
                break
            shown += chunk
        elif proc.poll() is not None:
            break
    out, _ = proc.communicate(timeout=60)
    os.close(master)
    assert re.search(rb"\[#+ *\] \| 100% Completed", shown), shown[-500:]
    assert len([json.loads(line) for line in out.splitlines()]) >= len(pictures)

    run, _ = run_example(["--workers", "2", "-r", "pictures"], tmp_path)
    assert "Completed" not in run.stderr


def readme_command():
    """The README's command for a local cluster."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        lines = [line.strip() for line in f if "examples/dask_decode.py --workers" in line]
    assert len(lines) == 1, lines
    return lines[0]


def test_the_readmes_command_works_as_written(tmp_path, pictures):
    command = readme_command()
    words = shlex.split(command)
    setting = dict(w.split("=", 1) for w in words if re.fullmatch(r"[A-Z_]+=.*", w))
    # The package where the README says ./dev builds it is this tree's.
    assert setting == {"PYTHONPATH": "build/release/python"}, command
    build = os.path.dirname(os.environ["PYTHONPATH"].split(os.pathsep)[0])  # .../python's build tree
    root = tmp_path / "root"
    (root / "build").mkdir(parents=True)
    os.symlink(build, root / "build" / "release")
    os.symlink(os.path.join(SOURCE, "examples"), root / "examples")
    os.symlink(tmp_path / "pictures", root / "pictures")
    # As a shell runs it, with the PATH of this machine (where python3 may be
    # another interpreter than the one the module is built for).
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run(["sh", "-c", command.replace("--workers 8", "--workers 2")], cwd=root, env=env,
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 1, run.stderr  # the blank picture and the broken file
    records = [json.loads(line) for line in (root / "results.jsonl").read_text().splitlines()]
    assert {r["file"] for r in records} == {os.path.join("pictures", os.path.relpath(p, tmp_path / "pictures"))
                                            for p in pictures}

"""examples/dask_decode.py on a local cluster of two worker processes: every
picture of a generated folder is decoded exactly once, in input order."""
import json
import os
import subprocess
import sys

import pytest
import qr2d

pytest.importorskip("dask.bag")
distributed = pytest.importorskip("dask.distributed")
PIL = pytest.importorskip("PIL.Image")

EXAMPLES = os.path.join(os.environ.get("QR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                        "examples")
sys.path.insert(0, EXAMPLES)
import dask_decode  # noqa: E402


def make_folder(root):
    """Pictures in a folder and a subfolder, one of them without a symbol and
    one that is no picture; returns path -> expected text (None: not read)."""
    expected = {}
    for i in range(14):
        folder = os.path.join(root, "sub" if i % 3 == 0 else "")
        os.makedirs(folder, exist_ok=True)
        text = f"dask picture {i:02d}"
        path = os.path.join(folder, f"p{i:02d}.png")
        with open(path, "wb") as f:
            f.write(qr2d.encode(text, level="LMQH"[i % 4]).to_png(module_size=2 + i % 3))
        expected[path] = text
    blank = os.path.join(root, "blank.png")
    PIL.new("L", (64, 64), 255).save(blank)
    expected[blank] = None
    broken = os.path.join(root, "broken.jpg")
    with open(broken, "wb") as f:
        f.write(b"not a jpeg")
    expected[broken] = None
    with open(os.path.join(root, "notes.txt"), "w") as f:  # not a picture: not listed
        f.write("x")
    return expected


def test_every_picture_decoded_exactly_once_on_two_workers(tmp_path, monkeypatch):
    expected = make_folder(str(tmp_path / "pictures"))
    marks = tmp_path / "marks"
    marks.mkdir()
    paths = list(dask_decode.picture_paths([str(tmp_path / "pictures")], recursive=True))
    assert sorted(paths) == sorted(expected)
    assert paths == sorted(paths)

    def counted(path, marks=str(marks)):
        # One mark file per decode, named by picture and process.
        record = dask_decode.decode_file(path)
        name = os.path.basename(path) + "." + str(os.getpid())
        with open(os.path.join(marks, name), "a") as f:
            f.write("x")
        return record

    # The workers import the example as the client does.
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join([EXAMPLES, os.environ.get("PYTHONPATH", "")]))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            records = dask_decode.decode_paths(client, paths, reader=counted, partition_size=3)

    assert [r["file"] for r in records] == paths
    for r in records:
        text = expected[r["file"]]
        if text is None:
            assert not r["ok"], r
        else:
            assert r["ok"] and [s["text"] for s in r["symbols"]] == [text], r
    per_picture = {}
    pids = set()
    for mark in os.listdir(marks):
        picture, pid = mark.rsplit(".", 1)
        per_picture[picture] = per_picture.get(picture, 0) + len(open(marks / mark).read())
        pids.add(pid)
    assert per_picture == {os.path.basename(p): 1 for p in paths}
    assert len(pids) == 2, "both workers took part"


def test_command_line_on_a_list(tmp_path):
    expected = make_folder(str(tmp_path / "pictures"))
    listed = sorted(p for p, t in expected.items() if t is not None)[:4]
    (tmp_path / "list.txt").write_text("\n".join(listed) + "\n")
    run = subprocess.run([sys.executable, os.path.join(EXAMPLES, "dask_decode.py"), "--workers", "2", "--list",
                          str(tmp_path / "list.txt")], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    lines = [json.loads(line) for line in run.stdout.splitlines()]
    assert [(r["file"], r["symbols"][0]["text"]) for r in lines] == [(p, expected[p]) for p in listed]

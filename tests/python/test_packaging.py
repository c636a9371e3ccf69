# SPDX-License-Identifier: Apache-2.0
"""The package as users install it: pip from the source tree (offline, with
Debian's setuptools and pybind11, as CI has them), and cmake --install into
the prefixes whose Python must then find it."""
import json
import os
import re
import shutil
import subprocess
import sys
import textwrap

import pytest

SOURCE = os.environ.get("QR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("QR_BINARY_DIR")


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", f.read()).group(1)


# Run by the interpreter under test, away from the source and build trees:
# the installed package reads a symbol it writes, and tells where it is.
CHECK = textwrap.dedent("""
    import importlib.metadata, json, sys
    import numpy as np
    import qr2d
    m = qr2d.encode("installed", level="Q")
    picture = np.where(np.pad(np.kron(m.modules, np.ones((4, 4), np.uint8)), 16) == 1, 0, 255).astype(np.uint8)
    try:
        metadata = importlib.metadata.version("qr2d")
    except importlib.metadata.PackageNotFoundError:
        metadata = None
    print(json.dumps({"file": qr2d.__file__, "version": qr2d.__version__, "metadata": metadata,
                      "text": [s.text for s in qr2d.decode(picture)]}))
""")


def environment(**changes):
    """This process's environment without PYTHONPATH, with changes (None unsets)."""
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env.update(changes)
    return {k: v for k, v in env.items() if v is not None}


def run_check(python, cwd, env=None):
    run = subprocess.run([python, "-c", CHECK], cwd=cwd, env=env or environment(), capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout)


def make_venv(path):
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(path)], check=True, timeout=300)
    return str(path / "bin" / "python")


def test_pip_install_builds_the_package_with_its_metadata(tmp_path):
    # A copy of the tree, so that the build writes nothing into the source.
    source = tmp_path / "src"
    shutil.copytree(SOURCE, source, ignore=lambda d, names: {"build", ".git"} & set(names) if d == SOURCE else set())
    python = make_venv(tmp_path / "venv")
    run = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "-q", str(source)],
                         env=environment(CMAKE_BUILD_PARALLEL_LEVEL=os.environ.get("QR_PIP_JOBS", "2")),
                         capture_output=True, text=True, timeout=1500)
    assert run.returncode == 0, run.stdout[-4000:] + run.stderr[-4000:]

    found = run_check(python, tmp_path)
    assert found["file"].startswith(str(tmp_path / "venv" / "lib")), found
    assert found["version"] == found["metadata"] == project_version()
    assert found["text"] == ["installed"]
    listed = subprocess.run([python, "-c", "import importlib.metadata as m; print('\\n'.join(map(str, m.files('qr2d'))))"],
                            cwd=tmp_path, capture_output=True, text=True, check=True).stdout.split()
    for name in ("qr2d/__init__.py", "qr2d/__init__.pyi", "qr2d/py.typed"):
        assert name in listed
    assert any(re.fullmatch(r"qr2d/_qr2d\..*\.so", n) for n in listed), listed


def cmake_install(prefix, env=None):
    assert BUILD, "QR_BINARY_DIR names the build tree"
    run = subprocess.run(["cmake", "--install", BUILD, "--component", "python", "--prefix", str(prefix)],
                         env=env or environment(), capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr


def test_cmake_install_into_a_virtual_environment(tmp_path):
    python = make_venv(tmp_path / "venv")
    cmake_install(tmp_path / "venv")
    found = run_check(python, tmp_path)
    assert found["file"] == str(tmp_path / "venv" / "lib" / f"python{sys.version_info.major}.{sys.version_info.minor}"
                                / "site-packages" / "qr2d" / "__init__.py")
    assert found["version"] == project_version() and found["text"] == ["installed"]


def test_cmake_install_into_the_users_local_prefix(tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    env = environment(HOME=str(home), PYTHONUSERBASE=None, PYTHONNOUSERSITE=None)
    cmake_install(home / ".local", env)
    # The interpreter the package was built for, with nothing on PYTHONPATH.
    found = run_check(sys.executable, tmp_path, env)
    assert found["file"].startswith(str(home / ".local" / "lib")), found
    assert found["text"] == ["installed"]


def test_cmake_install_below_usr_local_lands_where_debians_python_looks(tmp_path):
    cmake_install("/usr/local", environment(DESTDIR=str(tmp_path / "dest")))
    inits = sorted((tmp_path / "dest").rglob("qr2d/__init__.py"))
    assert len(inits) == 1
    folder = "/" + str(inits[0].parent.parent.relative_to(tmp_path / "dest"))
    looks = subprocess.run([sys.executable, "-c", "import sys; print('\\n'.join(sys.path))"], capture_output=True,
                           text=True, check=True).stdout.split()
    if not any(p.startswith("/usr/local/") for p in looks):
        pytest.skip("this interpreter looks nowhere below /usr/local")
    assert folder in looks, (folder, looks)
    assert (inits[0].parent / "py.typed").exists() and (inits[0].parent / "__init__.pyi").exists()

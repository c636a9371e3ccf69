# SPDX-License-Identifier: Apache-2.0
"""The project's version is written once, in the top CMakeLists.txt's
project(... VERSION x.y.z); everything that shows or records a version takes
it from there: qr2d -V, barcode2d --version (and its About box, which the
window tests hold to the same definition), the Python module's __version__
and setup.py's package version, the pkg-config files, the CMake package's
version file, the shared library's file name and SONAME, the manual pages."""
import ast
import os
import re
import subprocess
import unittest

SOURCE = os.environ["QR_SOURCE_DIR"]
BINARY = os.environ["QR_BINARY_DIR"]


def the_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.findall(r"project\(\s*\w+\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+)", f.read())
    assert len(found) == 1, f"one project(... VERSION) in CMakeLists.txt, found {found}"
    return found[0]


VERSION = the_version()


def output(*command, **env):
    run = subprocess.run(command, capture_output=True, text=True, timeout=60, env={**os.environ, **env})
    return run.returncode, (run.stdout + run.stderr).strip()


class Version(unittest.TestCase):
    def test_qr2d(self):
        for command in ([], ["decode"], ["encode"]):
            rc, out = output(os.environ["QR2D"], *command, "-V")
            self.assertEqual((rc, out), (0, f"qr2d {VERSION}"), command)

    def test_barcode2d(self):
        program = os.environ.get("BARCODE2D")
        if not program:
            self.skipTest("the desktop program is not built in this tree")
        rc, out = output(program, "--version", QT_QPA_PLATFORM="offscreen")
        self.assertEqual((rc, out), (0, f"barcode2d {VERSION}"))

    def test_python_module(self):
        where = os.environ.get("QR2D_PYTHON_DIR")
        if not where:
            self.skipTest("the Python module is not built in this tree")
        rc, out = output(os.environ["QR2D_PYTHON"], "-c", "import qr2d; print(qr2d.__version__)", PYTHONPATH=where)
        self.assertEqual((rc, out), (0, VERSION))

    def test_setup_py(self):
        # setup.py's own reading of the version, without running setuptools.
        with open(os.path.join(SOURCE, "setup.py"), encoding="utf-8") as f:
            tree = ast.parse(f.read())
        kept = [node for node in tree.body if isinstance(node, (ast.Import, ast.ImportFrom)) and
                all(alias.name in ("os", "re", "sys") for alias in node.names)]
        kept += [node for node in tree.body if isinstance(node, ast.FunctionDef) and node.name == "project_version"]
        self.assertEqual(len(kept), 4, "setup.py reads its version with project_version()")
        scope = {"ROOT": SOURCE}
        exec(compile(ast.Module(body=kept, type_ignores=[]), "setup.py", "exec"), scope)
        self.assertEqual(scope["project_version"](), VERSION)
        self.assertIn("version=project_version()", open(os.path.join(SOURCE, "setup.py"), encoding="utf-8").read())

    def test_pkg_config(self):
        for pc in ("qr2d.pc", "qr2d-static.pc"):
            with open(os.path.join(BINARY, "engine", "api", pc), encoding="utf-8") as f:
                self.assertIn(f"\nVersion: {VERSION}\n", f.read(), pc)

    def test_cmake_package(self):
        with open(os.path.join(BINARY, "engine", "api", "qr2dConfigVersion.cmake"), encoding="utf-8") as f:
            self.assertIn(f'set(PACKAGE_VERSION "{VERSION}")', f.read())

    def test_shared_library(self):
        library = os.environ["QR2D_SHARED"]
        major = VERSION.split(".")[0]
        self.assertEqual(os.path.basename(library), f"libqr2d.so.{VERSION}")
        rc, out = output("readelf", "-d", library)
        self.assertEqual(rc, 0, out)
        self.assertRegex(out, rf"\(SONAME\)\s+Library soname: \[libqr2d\.so\.{major}\]")

    def test_manual_pages(self):
        pages = [("cli", "qr2d")] + ([("app", "barcode2d")] if os.environ.get("BARCODE2D") else [])
        for folder, name in pages:
            with open(os.path.join(BINARY, folder, f"{name}.1"), encoding="utf-8") as f:
                first = f.readline()
            self.assertIn(f'"{name} {VERSION}"', first, name)

    def test_example_asks_for_this_version(self):
        # The installed package accepts the same major and minor version only.
        with open(os.path.join(SOURCE, "examples", "CMakeLists.txt"), encoding="utf-8") as f:
            asked = re.findall(r"find_package\(qr2d\s+([0-9.]+)", f.read())
        self.assertEqual(asked, [".".join(VERSION.split(".")[:2])])

    def test_no_other_version_written(self):
        # A version number typed into a file instead of taken from the build.
        stale = []
        for path in ("app/about_dialog.cpp", "app/command_line.cpp", "cli/main.cpp", "python/qr2d_module.cpp",
                     "pyproject.toml", "engine/api/qr2d.pc.in", "engine/api/qr2d-static.pc.in",
                     "app/barcode2d.metainfo.xml.in"):
            with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if re.search(r"[Vv]ersion[^\n]*\b\d+\.\d+(\.\d+)?\b", line) and "xml version" not in line \
                            and not line.lstrip().startswith("#define"):
                        stale.append(f"{path}:{number}: {line.strip()}")
        self.assertEqual(stale, [])


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: Apache-2.0
"""The qr2d package: its extension is built by CMake as the project builds
it (only the target qr2d_python), its version is the project's."""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", f.read())
    if not found:
        sys.exit("setup.py: no project(... VERSION x.y.z) in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if shutil.which("cmake") is None:
            sys.exit("setup.py: building qr2d needs cmake (Debian: apt-get install cmake g++ libpng-dev ...)")
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        configure = [
            "cmake", "-S", ROOT, "-B", build,
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DQR2D_PYTHON_REQUIRED=ON",
            # Only the libraries and the module: no tests, no desktop program.
            "-DQR_BUILD_TESTS=OFF",
            "-DQR_BUILD_APP=OFF",
        ]
        try:  # pybind11 from pip carries its CMake files; Debian's pybind11-dev has them in /usr
            import pybind11

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", build, "--target", "qr2d_python", "-j", jobs], check=True)
        built = os.path.join(build, "python", "qr2d", os.path.basename(self.get_ext_filename(ext.name)))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    ext_modules=[Extension("qr2d._qr2d", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)

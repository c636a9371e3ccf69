# SPDX-License-Identifier: Apache-2.0
"""Where the qr2d package goes below an install prefix, for the Python that
runs this: the directory of that prefix where the interpreter looks, below
the prefix. usage: install_dir.py PREFIX"""
import os
import site
import sys


def install_dir(prefix):
    prefix = os.path.realpath(os.path.expanduser(prefix))
    version = f"python{sys.version_info.major}.{sys.version_info.minor}"
    standard = os.path.join("lib", version, "site-packages")
    # A virtual environment, whose own interpreter looks in its site-packages.
    if os.path.isfile(os.path.join(prefix, "pyvenv.cfg")):
        return standard
    # The user's base (~/.local): the user site, which Python adds once it exists.
    if site.getuserbase() and os.path.realpath(site.getuserbase()) == prefix:
        return os.path.relpath(site.getusersitepackages(), site.getuserbase())
    # A prefix the interpreter already looks below (Debian's /usr/local:
    # lib/python3.N/dist-packages), its version's folder first.
    below = [os.path.relpath(p, prefix) for p in map(os.path.realpath, sys.path) if p.startswith(prefix + os.sep)]
    below = [p for p in below if p.startswith("lib" + os.sep) and p.endswith(("site-packages", "dist-packages"))]
    if below:
        return sorted(below, key=lambda p: version not in p)[0]
    # Anywhere else: the standard layout, for PYTHONPATH.
    return standard


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(install_dir(sys.argv[1]))

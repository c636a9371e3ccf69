# SPDX-License-Identifier: Apache-2.0
"""tools/spdx-check and tools/layering-check over the source tree, and each
over a small tree with one fault, which it must name."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["QR_SOURCE_DIR"]
TOOLS = os.path.join(SOURCE, "tools")


def run(tool, root):
    done = subprocess.run([sys.executable, os.path.join(TOOLS, tool), root], capture_output=True, text=True,
                          timeout=120)
    return done.returncode, done.stdout + done.stderr


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


SPDX_C = "// SPDX-License-Identifier: Apache-2.0\n"
SPDX_HASH = "# SPDX-License-Identifier: Apache-2.0\n"


class Spdx(unittest.TestCase):
    def test_every_source_file_has_its_line(self):
        rc, out = run("spdx-check", SOURCE)
        self.assertEqual(rc, 0, out)

    def test_names_the_files_without_it(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "engine/good.cpp", SPDX_C + "int a;\n")
            write(root, "engine/bad.h", "#pragma once\n" + SPDX_C)
            write(root, "tests/cli/script.py", '"""doc"""\n')
            write(root, "cli/completion/_tool", "#compdef tool\n" + SPDX_HASH)
            write(root, "tools/run", "#!/bin/sh\necho\n")
            write(root, "image/CMakeLists.txt", SPDX_HASH)
            write(root, "text/wrong.cpp", SPDX_HASH + "int b;\n")  # the other language's comment
            write(root, "tests/fuzz/regressions/t/input", "no header: data\n")
            rc, out = run("spdx-check", root)
            self.assertEqual(rc, 1, out)
            named = sorted(line.split(":")[1].strip() for line in out.splitlines())
            self.assertEqual(named, ["engine/bad.h", "tests/cli/script.py", "text/wrong.cpp", "tools/run"])


class Layering(unittest.TestCase):
    def test_source_tree_keeps_its_layers(self):
        rc, out = run("layering-check", SOURCE)
        self.assertEqual(rc, 0, out)

    def test_names_each_crossing(self):
        faults = {
            "engine/decoder.cpp": '#include "image/bmp_file.h"\n',
            "engine/locator/finder.h": '#include "app/main_window.h"\n',
            "text/segment_text.cpp": '#include "app/codec.h"\n',
            "text/units.h": "#include <QString>\n",
            "image/reader.cpp": '#include "text/result_text.h"\n',
            "engine/api/decoder.cpp": '#include "cli/options.h"\n',
            "include/qr2d/qr2d.h": '#include "engine/result.h"\n',
            "python/module.cpp": '#include "capture/replay_driver.h"\n',
        }
        allowed = {
            "engine/api/encode.cpp": '#include "text/text_encoding.h"\n#include "image/symbol_picture.h"\n',
            "text/rmqr_text.h": '#include "engine/rmqr_encoder.h"\n#include <string>\n',
            "app/about_dialog.cpp": '#include <QLabel>\n#include "capture/video_capture.h"\n',
            "cli/main.cpp": '#include "qr2d/qr2d.h"\n#include "engine/trace.h"\n',
        }
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**faults, **allowed}.items():
                write(root, rel, SPDX_C + text)
            rc, out = run("layering-check", root)
            self.assertEqual(rc, 1, out)
            named = sorted(line.split(":")[1].strip() for line in out.splitlines())
            self.assertEqual(named, sorted(faults), out)


if __name__ == "__main__":
    unittest.main()

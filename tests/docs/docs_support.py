# SPDX-License-Identifier: Apache-2.0
"""What a program's --help lists (CLI11's layout) and where the installed
manual pages name it, for the tests that hold the documents to the real
programs."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest


def run(args, env=None, timeout=60):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=timeout)


class Option:
    def __init__(self, names, choices):
        self.names = names      # every spelling: ("-l", "--level")
        self.choices = choices  # the words it takes, when help lists them; else None


class Help:
    """The options and commands of one --help text."""

    def __init__(self, text):
        self.options = []
        self.commands = []
        section = None
        for line in text.splitlines():
            if re.match(r"^[A-Z][A-Za-z ]*:$", line):
                section = line[:-1]
                continue
            option = re.match(r"^  (-\S+)(?:\s+(\S+))?", line)
            if section == "Options" and option:
                names = tuple(option.group(1).split(","))
                self.options.append(Option(names, self._choices(line, option.group(2) or "")))
            command = re.match(r"^  ([a-z][\w-]*)\s", line)
            if section == "Subcommands" and command:
                self.commands.append(command.group(1))

    @staticmethod
    def _choices(line, typename):
        listed = re.search(r":\{([^}]*)\}", line)  # CLI11's IsMember: "L|M|Q|H:{L,M,Q,H}"
        if listed:
            return set(listed.group(1).split(","))
        if re.fullmatch(r"[A-Za-z0-9]+(\|[A-Za-z0-9]+)+", typename):  # a type name that is a list: "PNG|SVG"
            return set(typename.split("|"))
        return None

    def names(self):
        return {n for o in self.options for n in o.names}


def program_help(program, *command, env=None):
    r = run([program, *command, "--help"], env=env)
    if r.returncode != 0:
        raise AssertionError("%s %s --help: status %d\n%s" % (program, " ".join(command), r.returncode,
                                                             r.stderr.decode(errors="replace")))
    return Help(r.stdout.decode())


def plain_roff(text):
    """A roff line as it reads: no font changes, hyphens as hyphens."""
    text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", text)
    return text.replace("\\-", "-")


OPTION_TOKEN = re.compile(r"(?<![\w-])--?[A-Za-z0-9][\w-]*")


def man_options(path):
    """{(".SH" or ".SS", title): options named in the tags of its .TP items}."""
    sections = {}
    current = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        heading = re.match(r"^\.(SH|SS)\s+(.*)$", line)
        if heading:
            current = (heading.group(1), heading.group(2).strip('"'))
            sections.setdefault(current, set())
        elif line.startswith(".TP") and current and i + 1 < len(lines):
            sections[current] |= set(OPTION_TOKEN.findall(plain_roff(lines[i + 1])))
    return sections


def groff_warnings(path):
    """groff's complaints about a manual page, or None without groff."""
    if shutil.which("groff") is None:
        return None
    r = run(["groff", "-man", "-ww", "-z", path])
    return (r.stderr.decode(errors="replace") + ("" if r.returncode == 0 else "status %d" % r.returncode)).strip()


class InstalledTree(unittest.TestCase):
    """cmake --install of the build tree into a temporary prefix, once a class."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.prefix = os.path.join(cls.work.name, "prefix")
        r = run([os.environ.get("QR_CMAKE", "cmake"), "--install", os.environ["QR_BINARY_DIR"],
                 "--prefix", cls.prefix], timeout=300)
        if r.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + r.stdout.decode() + r.stderr.decode())

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def installed(self, relative):
        path = os.path.join(self.prefix, relative)
        self.assertTrue(os.path.isfile(path), relative + " is not installed")
        return path

    def assertSameOptions(self, documented, real, where):
        self.assertEqual(sorted(real - documented), [], "options missing from " + where)
        self.assertEqual(sorted(documented - real), [], "options in " + where + " that the program does not have")

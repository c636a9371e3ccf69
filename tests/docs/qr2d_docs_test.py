# SPDX-License-Identifier: Apache-2.0
"""qr2d's installed manual page and its bash and zsh completions against the
real program: every option its --help lists is documented and completed,
none that it lacks, and the words an option takes are the ones it accepts."""

import os
import re
import shutil
import unittest

from docs_support import InstalledTree, OPTION_TOKEN, groff_warnings, man_options, program_help, run

QR2D = os.environ.get("QR2D", "")


class Qr2dDocuments(InstalledTree):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.top = program_help(QR2D)
        cls.commands = {c: program_help(QR2D, c) for c in cls.top.commands}

    def test_the_program_has_commands_and_options_to_check(self):
        self.assertEqual(sorted(self.commands), ["decode", "encode", "scan"])
        self.assertIn("--output", self.commands["encode"].names())

    def test_the_manual_page_documents_every_option_of_every_command(self):
        sections = man_options(self.installed("share/man/man1/qr2d.1"))
        self.assertSameOptions(sections.get(("SH", "OPTIONS"), set()), self.top.names(), "qr2d(1) OPTIONS")
        documented = {title for kind, title in sections if kind == "SS"}
        self.assertEqual(documented, set(self.commands), "the commands of qr2d(1)")
        for command, help in self.commands.items():
            # What every command shares with qr2d itself (-h) is documented once, under OPTIONS.
            with self.subTest(command=command):
                self.assertSameOptions(sections[("SS", command)] | (help.names() & self.top.names()),
                                       help.names(), "qr2d(1) " + command)

    def test_the_manual_page_renders_without_warnings(self):
        warnings = groff_warnings(self.installed("share/man/man1/qr2d.1"))
        if warnings is None:
            self.skipTest("no groff")
        self.assertEqual(warnings, "")

    # ---- bash ----------------------------------------------------------------

    def bash_complete(self, *words):
        """What the installed completion offers for the last of words."""
        script = self.installed("share/bash-completion/completions/qr2d")
        body = ('source "$1"; shift; COMP_WORDS=(qr2d "$@"); COMP_CWORD=$#; COMP_LINE="qr2d $*"; '
                'COMP_POINT=${#COMP_LINE}; f=$(complete -p qr2d | sed -n "s/.*-F \\([^ ]*\\).*/\\1/p"); '
                '"$f" qr2d "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"; '
                'printf "%s\\n" "${COMPREPLY[@]}"')
        r = run(["bash", "-c", body, "bash", script, *words])
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        return set(r.stdout.decode().split())

    def test_bash_completes_every_command_and_option(self):
        self.assertEqual(self.bash_complete(""), set(self.commands))
        self.assertEqual(self.bash_complete("-"), self.top.names())
        for command, help in self.commands.items():
            with self.subTest(command=command):
                self.assertEqual(self.bash_complete(command, "-"), help.names())
                longs = {n for n in help.names() if n.startswith("--")}
                self.assertEqual(self.bash_complete(command, "--"), longs)

    def test_bash_offers_the_words_each_option_takes(self):
        checked = 0
        for command, help in self.commands.items():
            for option in help.options:
                if option.choices is None:
                    continue
                for name in option.names:
                    with self.subTest(command=command, option=name):
                        self.assertEqual(self.bash_complete(command, name, ""), option.choices)
                        # --level=H: bash splits the word at "=".
                        if name.startswith("--"):
                            self.assertEqual(self.bash_complete(command, name, "=", ""), option.choices)
                checked += 1
        self.assertGreater(checked, 0, "no option of qr2d lists its words")

    def test_every_character_set_bash_offers_is_one_qr2d_takes(self):
        names = self.bash_complete("encode", "--eci", "")
        self.assertIn("utf-8", names)
        for name in sorted(names):
            with self.subTest(charset=name):
                r = run([QR2D, "encode", "--matrix", "--eci", name, "A"])
                self.assertEqual(r.returncode, 0, r.stderr.decode())

    def test_bash_completes_file_names_where_a_file_goes(self):
        work = os.path.join(self.work.name, "files")
        os.makedirs(os.path.join(work, "sub"), exist_ok=True)
        open(os.path.join(work, "code.png"), "w").close()
        prefix = os.path.join(work, "co")
        self.assertEqual(self.bash_complete("decode", prefix), {prefix + "de.png"})
        self.assertEqual(self.bash_complete("encode", "-o", prefix), {prefix + "de.png"})
        self.assertEqual(self.bash_complete("decode", "--trace", os.path.join(work, "s")), {os.path.join(work, "sub")})

    # ---- zsh -----------------------------------------------------------------

    def zsh_functions(self):
        """{function name: the options its _arguments lines name}."""
        with open(self.installed("share/zsh/site-functions/_qr2d"), encoding="utf-8") as f:
            text = f.read()
        functions = {}
        for name, body in re.findall(r"^(_qr2d\w*)\(\) \{\n(.*?)^\}", text, re.M | re.S):
            names = set()
            for group in re.findall(r"\{([^{}]*)\}", body):  # {-l+,--level=}
                names |= {n.rstrip("+=") for n in group.split(",") if re.fullmatch(r"--?[\w-]+[+=]?", n)}
            names |= set(re.findall(r"'(?:\([^)]*\))?(--?[\w-]+?)[+=]?\[", body))  # '--mask=[...]'
            functions[name] = {n for n in names if OPTION_TOKEN.fullmatch(n)}
        return functions

    def test_zsh_completes_every_command_and_option(self):
        functions = self.zsh_functions()
        self.assertSameOptions(functions.get("_qr2d", set()), self.top.names(), "_qr2d")
        for command, help in self.commands.items():
            with self.subTest(command=command):
                self.assertSameOptions(functions.get("_qr2d_" + command, set()), help.names(), "_qr2d_" + command)

    def test_the_zsh_completion_parses(self):
        if shutil.which("zsh") is None:
            self.skipTest("no zsh")
        r = run(["zsh", "-n", self.installed("share/zsh/site-functions/_qr2d")])
        self.assertEqual(r.returncode, 0, r.stderr.decode())


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The layer check fails on a tree that points up and passes on one that
does not: includes, and calls made through a declaration written by hand."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

LAYERS = """\
0 seams
5 hw
6 data
6 loadcell
7 motion
9 auto
10 startup
"""


def make_tree(root, files):
    src = root / "src"
    (src).mkdir(parents=True)
    (src / "layers.txt").write_text(LAYERS)
    for name, text in files.items():
        path = src / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return src


def run_check(*args):
    result = subprocess.run([sys.executable, str(CHECK), *args], capture_output=True, text=True)
    return result.returncode, result.stdout


def compile_layer(build, src, folder, name):
    """Compiles src/<folder>/<name> where the build puts korvane_<folder>'s objects."""
    out = build / "CMakeFiles" / f"korvane_{folder}.dir" / "src" / folder / (name + ".o")
    out.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["c++", "-std=c++20", "-c", str(src / folder / name), "-o", str(out)],
                   check=True)


class IncludeCheck(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as tmp:
            src = make_tree(pathlib.Path(tmp), files)
            return run_check("--src", str(src))

    def test_upward_includes_fail_and_name_the_file(self):
        cases = {
            "motion -> auto": ("motion/Move.cpp", '#include "auto/AutoModeState.h"\n'),
            "hw -> startup's program end": ("hw/controller/Link.cpp",
                                             '#include "startup/ProgramEnd.h"\n'),
            "data -> startup": ("data/DataFile.cpp", '#include "startup/AppWindows.h"\n'),
            "same rank, other folder": ("data/Grid.cpp", '#include "loadcell/Cal.h"\n'),
        }
        for what, (name, text) in cases.items():
            with self.subTest(what):
                status, out = self.check({name: text})
                self.assertEqual(status, 1)
                self.assertIn(f"src/{name}", out)

    def test_own_folder_and_lower_ranks_pass(self):
        status, out = self.check({
            "motion/Move.cpp": '#include "motion/Move.h"\n#include "hw/Drive.h"\n'
                               '#include "seams/Clock.h"\n#include <QString>\n',
            "startup/Main.cpp": '#include "auto/Sequence.h"\n',
        })
        self.assertEqual(status, 0, out)

    def test_a_folder_without_a_rank_fails(self):
        status, out = self.check({"misc/Thing.cpp": "int x;\n"})
        self.assertEqual(status, 1)
        self.assertIn("has no rank", out)


class SymbolCheck(unittest.TestCase):
    def test_a_call_through_a_hand_written_declaration_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            src = make_tree(root, {
                "auto/Mail.cpp": "void MaybeSendEmail(int) {}\n",
                # No include: the declaration is written by hand.
                "motion/Move.cpp": "void MaybeSendEmail(int);\nvoid Move() { MaybeSendEmail(1); }\n",
                "hw/Drive.cpp": "int Position() { return 0; }\n",
                "data/File.cpp": "int Position();\nint Row() { return Position(); }\n",
            })
            build = root / "build"
            for folder, name in (("auto", "Mail.cpp"), ("motion", "Move.cpp"),
                                 ("hw", "Drive.cpp"), ("data", "File.cpp")):
                compile_layer(build, src, folder, name)
            status, out = run_check("--src", str(src), "--symbols", str(build))
            self.assertEqual(status, 1, out)
            self.assertIn("src/motion/ (7) uses MaybeSendEmail(int), defined in src/auto/ (9)", out)
            self.assertNotIn("Position", out)  # data calling down into hw is fine

    def test_calls_down_and_outside_src_pass(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            src = make_tree(root, {
                "hw/Drive.cpp": "#include <cstdio>\nint Position() { return std::puts(\"x\"); }\n",
                "motion/Move.cpp": "int Position();\nint Move() { return Position(); }\n",
            })
            build = root / "build"
            compile_layer(build, src, "hw", "Drive.cpp")
            compile_layer(build, src, "motion", "Move.cpp")
            status, out = run_check("--src", str(src), "--symbols", str(build))
            self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()

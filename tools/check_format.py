#!/usr/bin/env python3
"""Checks that the C++ sources read as .clang-format lays them out.

Usage: check_format.py CLANG_FORMAT

The layout depends on the formatter's version, so the build names one (see tests/rules). The
generated tables are left out: their generators lay them out, and the table check compares them
byte for byte. Prints each file that differs with the command that lays it out, and exits 1;
exits 0 when every file is laid out.
"""

import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("src", "tests", "tools", "bench")
GENERATED = {"src/dsp/NR_Tables.cpp", "src/dsp/ExactMathTables.h"}


def sources():
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            relative = path.relative_to(ROOT).as_posix()
            if path.suffix in (".h", ".cpp") and relative not in GENERATED:
                yield relative


def differs(clang_format, relative):
    # Bytes, not text: line endings and encoding are compared as stored, whatever the locale.
    source = (ROOT / relative).read_bytes()
    laid_out = subprocess.run([clang_format, "--style=file", "--assume-filename=" + relative],
                              input=source, capture_output=True, cwd=ROOT, check=True).stdout
    return laid_out != source


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2

    clang_format = sys.argv[1]
    unformatted = [relative for relative in sources() if differs(clang_format, relative)]

    for relative in unformatted:
        print(f"{relative}: not laid out as .clang-format says; run: {clang_format} -i {relative}")

    return 1 if unformatted else 0


if __name__ == "__main__":
    sys.exit(main())

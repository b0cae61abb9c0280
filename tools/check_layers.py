#!/usr/bin/env python3
"""Checks the include rules between the folders of src/.

The DSP is plain C++: no framework header reaches it. And the folders form layers that are only
included downwards: the stored state sits on the DSP; the processor and the preset store each sit
on the state, and neither knows the other; the window's general widgets (controls/widgets) sit on
the state alone, the preset tool bar and its dialog (controls/presetbar) on the widgets and the
preset store, and the editor on everything, reaching the processor through its public class; the
standalone application sits on top of it all. The
files at the top of src/ are where the layers meet and may include anything.

Prints each offending include and exits 1; exits 0 when there is none.
"""

import pathlib
import re
import sys

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"

# What each folder may include from src/, itself included.
MAY_INCLUDE = {
    "dsp": {"dsp"},
    "state": {"dsp", "state"},
    "processor": {"dsp", "state", "processor"},
    "presets": {"dsp", "state", "presets"},
    "controls/widgets": {"dsp", "state", "controls/widgets"},
    "controls/presetbar": {"dsp", "state", "presets", "controls/widgets", "controls/presetbar"},
    "editor": {"dsp", "state", "processor", "presets", "controls/widgets", "controls/presetbar", "editor"},
    "standalone": {"dsp", "state", "processor", "presets", "controls/widgets", "controls/presetbar", "editor", "standalone"},
}

# The controls are two layers, named by their subfolder.
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:controls/)?[A-Za-z_]+)/')
FRAMEWORK_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](juce_|JuceHeader)')


def offences():
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent == SRC:
            continue

        parts = path.relative_to(SRC).parts
        folder = "/".join(parts[:2]) if parts[0] == "controls" and len(parts) > 2 else parts[0]
        allowed = MAY_INCLUDE.get(folder)

        for number, line in enumerate(path.read_text(errors="replace").splitlines(), start=1):
            where = f"{path.relative_to(SRC.parent)}:{number}"

            if folder == "dsp" and FRAMEWORK_INCLUDE.match(line):
                yield f"{where}: the DSP includes a framework header: {line.strip()}"

            match = PROJECT_INCLUDE.match(line)
            if allowed is not None and match and match.group(1) in MAY_INCLUDE and match.group(1) not in allowed:
                yield f"{where}: {folder} includes {match.group(1)}, a layer above it: {line.strip()}"


def main():
    found = list(offences())
    for offence in found:
        print(offence)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

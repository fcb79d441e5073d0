#!/usr/bin/env python3
"""The layers of the program, checked over the source tree and the built tests.

- No file in a core folder includes a QtWidgets header, nor a header of the windows, the
  application or the command line.
- Dependencies point down: a core includes only its own headers and those of the cores below
  it (the NC program and the shop know nothing of each other, the seal model nothing of
  either).
- The platform seam is not reached from a core: no platform() call, no platform/platform.h.
- No CMake file adds sources to a target another file defines (target_sources), and no .cmake
  side file adds sources at all.
- Every project header is included with its folder (#include "nc/nc_program.h").
- The core test executables do not link Qt6Widgets (ldd); the widget tests given with
  --widget-executable do, which shows that the check sees a link when there is one.

Every finding is printed as file:line: what; the exit status is 1 when there was one.
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

# The cores: the seal model and files, the lettering engine, the document and its edits, the
# shop services, the NC program and the machine link.
CORE_FOLDERS = ["canvas", "lettering", "editing", "shop", "nc", "machine"]
# Without widgets too, but the seam's own home.
SEAM_FOLDERS = ["platform"]
SHELL_FOLDERS = ["windows", "app", "cli"]
# What each core may include besides itself: the folders below it.
BELOW = {
    "platform": set(),
    "canvas": set(),
    "lettering": {"canvas"},
    "editing": {"canvas"},
    "shop": {"canvas", "lettering", "platform"},
    "nc": {"canvas"},
    "machine": {"nc", "canvas", "platform"},
}
SOURCE_SUFFIXES = {".cpp", ".h", ".hpp"}
TREES = ["src", "tests", "tools", "bench"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
PLATFORM_CALL = re.compile(r"\bplatform\s*\(\s*\)")
# Commands that define a target: CMake's own, Qt's and the test helpers of tests/.
DEFINES = re.compile(
    r"^\s*(add_executable|add_library|qt_add_executable|qt_add_library|koruvan_add_\w*test)\s*\(\s*([\w.+-]+)",
    re.MULTILINE | re.IGNORECASE,
)
ADDS_SOURCES = re.compile(r"^\s*target_sources\s*\(\s*([\w.+${}-]+)", re.MULTILINE | re.IGNORECASE)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def source_files(root, folders):
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def code_lines(path):
    """The file's lines with // comments cut off (a comment may name what it must not use)."""
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        yield number, line.split("//", 1)[0]


def widget_headers(qt_headers):
    """Header names that only QtWidgets has: a few (QAction, QShortcut, ...) are QtGui's and
    are only forwarded from the QtWidgets folder."""
    def names(module):
        folder = qt_headers / module
        if not folder.is_dir():
            sys.exit(f"check_layers: no Qt headers in {folder}")
        return {p.name for p in folder.iterdir()}

    return names("QtWidgets") - names("QtGui") - names("QtCore")


def check_core_includes(root, qt_headers, findings):
    widgets = widget_headers(qt_headers)
    for path in source_files(root / "src", CORE_FOLDERS + SEAM_FOLDERS):
        for number, line in code_lines(path):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(2)
            where = f"{path.relative_to(root)}:{number}"
            if match.group(1) == "<":
                if name == "QtWidgets" or name.startswith("QtWidgets/") or name in widgets:
                    findings.append(f"{where}: a core includes the QtWidgets header <{name}>")
            elif name.split("/", 1)[0] in SHELL_FOLDERS:
                findings.append(f'{where}: a core includes "{name}" of the windows, the application or the command line')
            elif "/" in name:
                own = path.relative_to(root / "src").parts[0]
                used = name.split("/", 1)[0]
                if used != own and used in BELOW and used not in BELOW[own]:
                    findings.append(f'{where}: {own} includes "{name}"; a core uses only the cores below it')


def check_platform_seam(root, findings):
    for path in source_files(root / "src", CORE_FOLDERS):
        for number, line in code_lines(path):
            where = f"{path.relative_to(root)}:{number}"
            if PLATFORM_CALL.search(line):
                findings.append(f"{where}: a core calls platform(); the caller passes what it needs")
            match = INCLUDE.match(line)
            if match and match.group(2) == "platform/platform.h":
                findings.append(f"{where}: a core includes platform/platform.h")


def check_target_sources(root, findings):
    cmake_files = [root / "CMakeLists.txt"]
    for tree in TREES:
        cmake_files += sorted((root / tree).rglob("CMakeLists.txt")) + sorted((root / tree).rglob("*.cmake"))
    defined = {}
    texts = {path: path.read_text(encoding="utf-8") for path in cmake_files if path.is_file()}
    for path, text in texts.items():
        for match in DEFINES.finditer(text):
            defined.setdefault(match.group(2), path)
    for path, text in texts.items():
        for match in ADDS_SOURCES.finditer(text):
            target = match.group(1)
            where = f"{path.relative_to(root)}:{line_of(text, match.start())}"
            if path.suffix == ".cmake":
                findings.append(f"{where}: a side file adds sources to {target}; list them where it is defined")
            elif target.startswith("$"):
                continue  # inside a helper that defines the target itself
            elif defined.get(target) != path:
                home = defined.get(target)
                findings.append(
                    f"{where}: sources added to {target}, which "
                    + (f"{home.relative_to(root)} defines" if home else "no CMake file here defines")
                )


def check_include_folders(root, findings):
    for path in source_files(root, TREES):
        for number, line in code_lines(path):
            match = INCLUDE.match(line)
            if match and match.group(1) == '"' and "/" not in match.group(2):
                findings.append(f'{path.relative_to(root)}:{number}: "{match.group(2)}" is included without its folder')


def linked_libraries(executable):
    result = subprocess.run(["ldd", executable], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"check_layers: ldd {executable} failed: {result.stderr.strip()}")
    return result.stdout


def check_links(core_executables, widget_executables, findings):
    for executable in core_executables:
        if "libQt6Widgets" in linked_libraries(executable):
            findings.append(f"{executable}: a core test executable links Qt6Widgets")
    for executable in widget_executables:
        if "libQt6Widgets" not in linked_libraries(executable):
            findings.append(f"{executable}: ldd shows no Qt6Widgets even here; the link check sees nothing")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, type=Path, help="the project's source folder")
    parser.add_argument("--qt-headers", required=True, type=Path, help="Qt's include folder (holding QtWidgets/)")
    parser.add_argument("--core-executable", action="append", default=[], help="a core test executable")
    parser.add_argument("--widget-executable", action="append", default=[], help="a test executable with windows")
    args = parser.parse_args()

    findings = []
    check_core_includes(args.source, args.qt_headers, findings)
    check_platform_seam(args.source, findings)
    check_target_sources(args.source, findings)
    check_include_folders(args.source, findings)
    check_links(args.core_executable, args.widget_executable, findings)
    for finding in findings:
        print(finding)
    if not findings:
        print(f"layers in order ({len(args.core_executable)} core test executables without Qt6Widgets)")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())

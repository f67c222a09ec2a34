#!/usr/bin/env python3
"""Lists the C++ function bodies longer than a limit (default 100 lines), longest first.

Reads the function extents that Universal Ctags reports (--fields=+ne), over the project's own
sources: generated tables (*.inc, embedded assets) and tools/ are left out, as are tests/, bench/
and fuzz/ unless --all is given.

  scripts/list_long_functions.py [--limit N] [--all]
"""
import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIPPED_DIRS = ("tools", "build", "external", ".git")
TEST_DIRS = ("tests", "bench", "fuzz")
SOURCE_SUFFIXES = (".cpp", ".cc", ".h", ".hpp")


def source_files(include_tests):
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel = os.path.relpath(dirpath, ROOT)
        top = rel.split(os.sep)[0]
        if top in SKIPPED_DIRS or (not include_tests and top in TEST_DIRS):
            dirnames[:] = []
            continue
        for name in filenames:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, name)


def long_functions(files, limit):
    cmd = ["ctags", "--languages=C++", "--kinds-C++=f", "--fields=+ne", "--output-format=json", "-f", "-"]
    out = subprocess.run(cmd + list(files), check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if "end" not in tag:
            continue
        length = tag["end"] - tag["line"] + 1
        if length > limit:
            scope = tag.get("scope", "")
            name = f"{scope}::{tag['name']}" if scope else tag["name"]
            yield length, os.path.relpath(tag["path"], ROOT), tag["line"], name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=100)
    parser.add_argument("--all", action="store_true", help="also tests/, bench/ and fuzz/")
    args = parser.parse_args()
    found = sorted(long_functions(source_files(args.all), args.limit), reverse=True)
    for length, path, line, name in found:
        print(f"{length:5d}  {path}:{line}  {name}")
    print(f"{len(found)} functions over {args.limit} lines", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())

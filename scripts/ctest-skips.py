#!/usr/bin/env python3
"""ctest-skips.py JUNIT LIST : prints every test that a ctest run skipped, with the reason it gave,
from the run's JUnit file (ctest --output-junit), and writes the same lines to LIST.

A test's reason is what it printed for its skip: gtest's line after "...: Skipped", or the line of
a script that starts with "needs ". The tests' skip helpers (tests/common/testneeds.h and .py)
give one of two forms:
    needs NAME (why), which this machine lacks   a need of the machine that is missing
    not in this build: why                       left out for the build (a sanitizer, NDEBUG)
Where KL_TEST_MACHINE_HAS is set (CI sets it: the needs its machine has), a skip whose NAME it
lists, or one in neither form (a skip that bypassed the helpers, or a failure whose output holds
gtest's "[  SKIPPED ]", which ctest also reports as a skip), fails: the script exits 1.
Exits 1 as well when JUNIT cannot be read; 0 otherwise."""
import os
import re
import sys
import xml.etree.ElementTree as ET

MACHINE_HAS = "KL_TEST_MACHINE_HAS"
NEED_RE = re.compile(r"^needs (\S+) \(.*\), which this machine lacks$")
BUILD_PREFIX = "not in this build: "
# Characters of a reason shown at most.
MAX_REASON = 200


def reason_of(output, message):
    """The reason the test printed for its skip, or a stand-in naming what ctest saw."""
    lines = [line.strip() for line in (output or "").splitlines()]
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            for after in lines[i + 1:]:
                if after:
                    return after
    for line in lines:
        if line.startswith("needs ") or line.startswith(BUILD_PREFIX):
            return line
    last = next((line for line in reversed(lines) if line), "")
    return "(no reason given; ctest: %s; last line: %s)" % (message or "skipped", last)


def skipped_tests(junit):
    """(name, reason) of every skipped test, in the file's order."""
    found = []
    for case in ET.parse(junit).getroot().iter("testcase"):
        skipped = case.find("skipped")
        if skipped is None or case.get("status") == "disabled":
            continue
        out = case.find("system-out")
        found.append((case.get("name"), reason_of(out.text if out is not None else "", skipped.get("message"))))
    return found


def verdict(reason, promised):
    """None when the skip may stand; otherwise why it fails the run."""
    m = NEED_RE.match(reason)
    if m:
        if m.group(1) in promised:
            return "%s=\"%s\" says this machine has %s" % (MACHINE_HAS, " ".join(promised), m.group(1))
        return None
    if reason.startswith(BUILD_PREFIX):
        return None
    return "not a skip for a missing need or for the build"


def main():
    junit, list_path = sys.argv[1], sys.argv[2]
    try:
        skips = skipped_tests(junit)
    except (OSError, ET.ParseError) as e:
        print("ctest-skips.py: cannot read %s: %s" % (junit, e))
        return 1
    strict = MACHINE_HAS in os.environ
    promised = os.environ.get(MACHINE_HAS, "").split()
    lines = ["==== Skipped tests: %d" % len(skips)]
    bad = []
    for name, reason in skips:
        lines.append("  %s: %s" % (name, reason[:MAX_REASON]))
        why = verdict(reason, promised) if strict else None
        if why:
            bad.append("  %s: %s" % (name, why))
    if bad:
        lines.append("==== These skips fail the run (%s is set):" % MACHINE_HAS)
        lines += bad
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    with open(list_path, "w") as f:
        f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Reads what ctest registered in the build tree (ctest --show-only=json-v1) and fails when a test
name is registered twice, when a test has no label, or when a test of a *Regressions suite lacks
the `regressions` label or an area label beside it, and when a line of
scripts/tsan-unthreaded-tests.txt matches no test of its program (or a test it matches lacks the
label `single-thread` or the guard's variable).
    check_test_labels.py <ctest> <build tree>
The listing is parsed once; walking it with CMake's string(JSON) re-parsed the whole document for
every field and took minutes on a tree of a thousand tests."""
import collections
import fnmatch
import json
import os
import subprocess
import sys


UNTHREADED_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                "tsan-unthreaded-tests.txt")


def property_of(test, name, default):
    for prop in test.get("properties", []):
        if prop.get("name") == name:
            return prop.get("value", default)
    return default


def unthreaded_test_problems(tests):
    """The lines of scripts/tsan-unthreaded-tests.txt that match no built program's test, and the
    matched tests that ctest would run under ThreadSanitizer or without the guard."""
    by_program = collections.defaultdict(list)
    for test in tests:
        command = test.get("command") or [""]
        by_program[os.path.basename(command[0])].append(test)
    problems = []
    with open(UNTHREADED_TESTS) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            program, pattern = fields
            matched = [t for t in by_program.get(program, []) if fnmatch.fnmatchcase(t["name"].split()[0], pattern)]
            if not matched:
                # A program this tree did not build registers a placeholder only.
                if any(t["name"].startswith(program + "_NOT_BUILT") for t in tests):
                    continue
                problems.append("scripts/tsan-unthreaded-tests.txt: no test of %s matches %s" % (program, pattern))
            for test in matched:
                if "single-thread" not in property_of(test, "LABELS", []):
                    problems.append("%s: listed as starting no thread, but without the label single-thread" % test["name"])
                if "KL_SINGLE_THREAD_TEST=" + test["name"].split()[0] not in property_of(test, "ENVIRONMENT", []):
                    problems.append("%s: listed as starting no thread, but run without the guard" % test["name"])
    return problems


def main():
    ctest, build_dir = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True)
    if listing.returncode != 0:
        print("ctest --show-only failed: %d\n%s" % (listing.returncode, listing.stderr))
        return 1
    tests = json.loads(listing.stdout).get("tests", [])
    errors = 0
    regressions = 0
    for test in tests:
        name = test["name"]
        labels = []
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS":
                labels = list(prop.get("value", []))
        if not labels:
            print("no label: %s" % name)
            errors += 1
        if "Regressions." in name:
            regressions += 1
            if "regressions" not in labels or len(labels) < 2:
                print("%s: labels '%s' lack `regressions` or an area label" % (name, ";".join(labels)))
                errors += 1
    for name, count in sorted(collections.Counter(t["name"] for t in tests).items()):
        if count > 1:
            print("registered twice: %s" % name)
            errors += 1
    for problem in unthreaded_test_problems(tests):
        print(problem)
        errors += 1
    if regressions == 0:
        print("no test of a *Regressions suite is registered")
        errors += 1
    print("%d tests, %d in *Regressions suites, %d problems" % (len(tests), regressions, errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

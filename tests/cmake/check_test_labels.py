#!/usr/bin/python3
"""Reads what ctest registered in the build tree (ctest --show-only=json-v1) and fails when a test
name is registered twice, when a test has no label, or when a test of a *Regressions suite lacks
the `regressions` label or an area label beside it.
    check_test_labels.py <ctest> <build tree>
The listing is parsed once; walking it with CMake's string(JSON) re-parsed the whole document for
every field and took minutes on a tree of a thousand tests."""
import collections
import json
import subprocess
import sys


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
    if regressions == 0:
        print("no test of a *Regressions suite is registered")
        errors += 1
    print("%d tests, %d in *Regressions suites, %d problems" % (len(tests), regressions, errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

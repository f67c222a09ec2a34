#!/usr/bin/env python3
"""The layering check fails on a planted upward include and link, on a library missing from the
layer table and on an include the table forbids, naming file and line, and on nothing else of the
fixture tree."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
checker = sys.argv[1]
fixture = os.path.join(here, 'fixture')
run = subprocess.run([sys.executable, checker, fixture, os.path.join(fixture, 'layers.txt')],
                     capture_output=True, text=True)
lines = [l for l in run.stdout.splitlines() if not l.startswith('layering:')]
expected = [
    'high/extra/CMakeLists.txt:1: library extra is not in the layer table, so its link lines go unchecked',
    'low/links.cmake:2: low (10) links high (20), which is not below it',
    'low/low.h:3: low (10) includes "high/high.h" of high, which is not below it',
    'high/user.h:3: includes "low/owner.h", which the table forbids under high/user',
]
ok = run.returncode == 1 and sorted(lines) == sorted(expected)
if not ok:
    print('exit status %d, output:\n%s' % (run.returncode, run.stdout + run.stderr))
    sys.exit(1)
print('the planted upward include and link, the unlisted library and the forbidden include are reported')

#!/usr/bin/env python3
"""The layering check fails on a planted upward include and link, on a library missing from the
layer table, on an include the table forbids (also from a file of no layer, and as a folder added
to an include path), on an allow line without a reason and on one that no include uses, naming
file and line, and on nothing else of the fixture tree (the include an allow line lists passes)."""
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
    'stray/stray.cpp:2: includes "high/high.h", which the table forbids under stray/',
    'stray/CMakeLists.txt:2: adds high/ to an include path, which the table forbids under stray/',
    'layers.txt:9: allows low/gone.cpp to include high/high.h, but no such include points up',
    'layers.txt:10: an allow line needs a file, the file it includes and the reason',
]
ok = run.returncode == 1 and sorted(lines) == sorted(expected)
if not ok:
    print('exit status %d, output:\n%s' % (run.returncode, run.stdout + run.stderr))
    sys.exit(1)
print('the planted upward include and link, the unlisted library, the forbidden includes and the faulty allow lines are reported')

#!/usr/bin/python3
"""The failure-comment count over a small tree of its own: what it counts as a declaration, the
run a comment above speaks for, and the words that say what failure means.

Usage: test_count_failure_comments.py SOURCEDIR
Prints "N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from scriptchecks import Checks  # noqa: E402

checks = Checks()
script = os.path.join(sys.argv[1], "scripts", "count_failure_comments.py")

HEADER = """// A header of every case.
#pragma once

class CThing
{
public:
    explicit CThing(int n) : m_n(n) {}
    constexpr CThing() : m_n(0) {}

    // The two counts, 0 when the thing is empty.
    int GetA() const { return m_nA + 1; }
    int GetB() const { return m_nB + 1; }
    int GetC() const;

    // The slot of a name; -1 if there is none.
    int FindSlot(const char *pszName) const;

    int Undocumented() const;
};

extern bool (*g_pfnHook)();

struct Table_t
{
    unsigned long (*m_pfnCreate)(int nSize) = nullptr;
};
"""


def count(root):
    out = subprocess.run([sys.executable, script, root, "--tree", "--list"], capture_output=True, text=True)
    return out.returncode, out.stdout


work = tempfile.mkdtemp(prefix="kl-count-comments-")
try:
    os.makedirs(os.path.join(work, "streaming"))
    with open(os.path.join(work, "streaming", "thing.h"), "w") as f:
        f.write(HEADER)
    rc, out = count(work)
    checks.check(rc == 0, "the count runs", out)
    lines = out.splitlines()
    checks.check(lines and lines[-1].startswith("4 of 5 "), "five declarations, four of them documented", out)
    checks.check(not any("CThing(" in line for line in lines), "explicit and constexpr constructors are not counted", out)
    checks.check(not any("g_pfnHook" in line or "m_pfnCreate" in line for line in lines),
                 "function pointers are not counted", out)
    checks.check(not any("GetB" in line or "GetC" in line for line in lines),
                 "a one-line body does not end the run the comment above speaks for", out)
    checks.check(not any("FindSlot" in line for line in lines), "\"-1 if\" says what failure returns", out)
    checks.check(any("Undocumented" in line for line in lines), "a declaration under none of these is listed", out)
finally:
    shutil.rmtree(work, ignore_errors=True)
checks.finish()

#!/usr/bin/env python3
"""scripts/ctest-skips.py on a small JUnit file of ctest's: every skipped test is listed with the
reason it printed (gtest's and a script's), passed tests are not; without KL_TEST_MACHINE_HAS
the run stands, with it a skip for a promised need, a skip that gives no need or build reason
and a failed test that ctest took for a skip (its output held gtest's marker) fail it.
Prints "N passed, N failed"."""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from scriptchecks import Checks  # noqa: E402

SCRIPT = sys.argv[1]

JUNIT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="6" failures="0" disabled="1" skipped="5" hostname="" time="1">
  <testcase name="Road.Streams" classname="Road.Streams" time="0.1" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>Running main() from gtest_main.cc
[ RUN      ] Road.Streams
/src/tests/road.cpp:40: Skipped
needs netns (the ends run in namespaces of their own), which this machine lacks

[  SKIPPED ] Road.Streams (1 ms)
</system-out>
  </testcase>
  <testcase name="Hash.Lanes" classname="Hash.Lanes" time="0.1" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>/src/tests/hash.cpp:9: Skipped
needs pclmulqdq (the processor's carry-less multiply), which this machine lacks
[  SKIPPED ] Hash.Lanes (0 ms)
</system-out>
  </testcase>
  <testcase name="Udp.NoDescriptors" classname="Udp.NoDescriptors" time="0.1" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>/src/tests/udp.cpp:9: Skipped
not in this build: the type-check sanitizer itself needs descriptors
[  SKIPPED ] Udp.NoDescriptors (0 ms)
</system-out>
  </testcase>
  <testcase name="Outer.HidesAFailure" classname="Outer.HidesAFailure" time="0.1" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>/src/tests/outer.cpp:20: Failure
Value of: bPassed
[  SKIPPED ] Inner.Case (0 ms)
[  FAILED  ] Outer.HidesAFailure (5 ms)
</system-out>
  </testcase>
  <testcase name="ice_echo" classname="ice_echo" time="0.1" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>needs coturn (the STUN and TURN server), which this machine lacks
</system-out>
  </testcase>
  <testcase name="Suite.DISABLED_Old" classname="Suite.DISABLED_Old" time="0" status="disabled">
    <skipped message="Disabled"/>
  </testcase>
  <testcase name="Suite.Passes" classname="Suite.Passes" time="0.1" status="run">
    <system-out>needs nothing</system-out>
  </testcase>
</testsuite>
"""

checks = Checks()


def run(junit_path, list_path, machine_has):
    env = dict(os.environ)
    env.pop("KL_TEST_MACHINE_HAS", None)
    if machine_has is not None:
        env["KL_TEST_MACHINE_HAS"] = machine_has
    return subprocess.run([sys.executable, SCRIPT, junit_path, list_path], env=env, capture_output=True, text=True)


with tempfile.TemporaryDirectory() as tmp:
    junit = os.path.join(tmp, "results.xml")
    listed = os.path.join(tmp, "skipped.txt")
    with open(junit, "w") as f:
        f.write(JUNIT)

    plain = run(junit, listed, None)
    out = plain.stdout
    checks.check(plain.returncode == 0, "without KL_TEST_MACHINE_HAS every skip stands", out + plain.stderr)
    checks.check("==== Skipped tests: 5\n" in out, "five skips counted (the disabled test is none)", out)
    for line in ("  Road.Streams: needs netns (the ends run in namespaces of their own), which this machine lacks\n",
                 "  Hash.Lanes: needs pclmulqdq (the processor's carry-less multiply), which this machine lacks\n",
                 "  Udp.NoDescriptors: not in this build: the type-check sanitizer itself needs descriptors\n",
                 "  ice_echo: needs coturn (the STUN and TURN server), which this machine lacks\n"):
        checks.check(line in out, "listed with its reason: " + line.strip(), out)
    checks.check("  Outer.HidesAFailure: (no reason given; ctest: SKIP_REGULAR_EXPRESSION_MATCHED" in out,
                 "a skip without a reason says so", out)
    checks.check("Suite.Passes" not in out and "DISABLED_Old" not in out, "passed and disabled tests are not listed", out)
    checks.check(open(listed).read() == out, "the list file holds what was printed", open(listed).read())

    strict = run(junit, listed, "netns coturn python3-cryptography")
    out = strict.stdout
    checks.check(strict.returncode == 1, "with KL_TEST_MACHINE_HAS the run fails", out + strict.stderr)
    bad = out[out.find("==== These skips fail the run"):] if "==== These skips fail the run" in out else ""
    checks.check(bad.startswith("==== These skips fail the run (KL_TEST_MACHINE_HAS is set):"), "the failing skips are named", out)
    for name in ("Road.Streams", "ice_echo", "Outer.HidesAFailure"):
        checks.check("  " + name + ": " in bad, name + " fails the run", bad)
    for name in ("Hash.Lanes", "Udp.NoDescriptors"):
        checks.check(name not in bad, name + " (a need not promised, a build's reason) stands", bad)

    checks.check(run(junit, listed, "").returncode == 1, "an empty promise still refuses a skip without a reason")
    checks.check(run(os.path.join(tmp, "missing.xml"), listed, None).returncode == 1, "an unreadable file fails")

checks.finish()

#!/usr/bin/env python3
"""scripts/ctest-failures.sh on small ctest logs: a failed test's assertion and last lines are
shown, a skipped or passed test whose name has "Failed" in it is not, and what the run reported
after its tests (skips that fail it, sanitizer reports, files left behind) comes through."""
import subprocess
import sys
import tempfile

SCRIPT = sys.argv[1]

LOG = """\
          Start  12: Suite.FailedLoginIsRefused
  1/3 Test  #12: Suite.FailedLoginIsRefused ..........   Passed    0.10 sec
          Start  13: Suite.Skips
  2/3 Test  #13: Suite.Skips .........................***Skipped   0.01 sec
          Start  14: Suite.Breaks
  3/3 Test  #14: Suite.Breaks ........................***Failed    1.20 sec
Running main() from gtest_main.cc
[ RUN      ] Suite.Breaks
/src/tests/test_a.cpp:42: Failure
Expected equality of these values:
  nFrames
    Which is: 362
""" + "".join(f"host log: line {i}\n" for i in range(40)) + """\
[  FAILED  ] Suite.Breaks (1200 ms)
[----------] 1 test from Suite (1200 ms total)

[==========] 1 test from 1 test suite ran. (1201 ms total)
[  PASSED  ] 0 tests.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] Suite.Breaks

 1 FAILED TEST

67% tests passed, 1 tests failed out of 3

The following tests FAILED:
	 14 - Suite.Breaks (Failed)
Errors while running CTest
== phase tests (asan, all): 3 s
==== Skipped tests: 1
  Road.Streams: needs netns (the ends run in namespaces), which this machine lacks
==== These skips fail the run (KL_TEST_MACHINE_HAS is set):
  Road.Streams: KL_TEST_MACHINE_HAS="netns" says this machine has netns
Sanitizer reports:
==== /b/sanitizer-reports/report.knlecho.4242
==4242==ERROR: LeakSanitizer: detected memory leaks
The tests left these in the temporary folder (/tmp/kl-test-run-x):
stray.sock
"""

CASES = [
    # (what must be in the output, what must not)
    ("67% tests passed, 1 tests failed out of 3", None),
    ("---- ", None),
    ("Suite.Breaks ...***Failed", None),
    ("/src/tests/test_a.cpp:42: Failure", None),
    ("    Which is: 362", None),
    ("host log: line 39", None),
    ("[  FAILED  ] Suite.Breaks (1200 ms)", None),
    ("14 - Suite.Breaks (Failed)", None),
    ("stray.sock", None),
    ('  Road.Streams: KL_TEST_MACHINE_HAS="netns" says this machine has netns', None),
    ("==== /b/sanitizer-reports/report.knlecho.4242", None),
    ("==4242==ERROR: LeakSanitizer: detected memory leaks", None),
    (None, "Suite.FailedLoginIsRefused"),
    (None, "Suite.Skips"),
    (None, "host log: line 5\n"),
    (None, " 1 FAILED TEST"),
]


def main():
    with tempfile.NamedTemporaryFile("w", suffix=".log") as f:
        f.write(LOG)
        f.flush()
        out = subprocess.run(["bash", SCRIPT, f.name], capture_output=True, text=True, check=True).stdout
    bad = []
    for want, unwanted in CASES:
        if want is not None and want not in out:
            bad.append(f"missing: {want!r}")
        if unwanted is not None and unwanted in out:
            bad.append(f"should not be there: {unwanted!r}")
    if subprocess.run(["bash", SCRIPT, "/nonexistent/log"], capture_output=True).returncode == 0:
        bad.append("an unreadable log did not fail")
    if bad:
        print("\n".join(bad) + "\n---- output:\n" + out)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

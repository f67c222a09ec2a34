#!/usr/bin/python3
"""scripts/lsan-tracer-crashes.py names a failed test to run again only when the test passed and
LeakSanitizer's tracer crashed before the leak check; a failed assertion, a leak, a sanitizer
report or a test without gtest's verdict beside the same crash is a real failure.
    test_lsan_tracer_crashes.py <lsan-tracer-crashes.py>"""
import subprocess
import sys
import tempfile
from pathlib import Path

CRASH = ("Tracer caught signal 11: addr=0x1628 pc=0x7fbb790e80f0 sp=0x7fbb5fdffd10\n"
         "==14254==LeakSanitizer has encountered a fatal error.\n"
         "==14254==HINT: For debugging, try setting environment variable "
         "LSAN_OPTIONS=verbosity=1:log_threads=1\n")
PASSED = "[ RUN      ] A.B\n[       OK ] A.B (712 ms)\n[==========] 1 test ran.\n[  PASSED  ] 1 test.\n"
FAILED = ("[ RUN      ] A.B\nx.cpp:10: Failure\n[  FAILED  ] A.B (3 ms)\n"
          "[==========] 1 test ran.\n[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test, listed below:\n")
LEAK = ("[  PASSED  ] 1 test.\n==1==ERROR: LeakSanitizer: detected memory leaks\n\n"
        "Direct leak of 8 byte(s) in 1 object(s) allocated from:\n"
        "SUMMARY: AddressSanitizer: 8 byte(s) leaked in 1 allocation(s).\n")
ASAN = "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020\n[  PASSED  ] 1 test.\n"


def Block(number, name, output):
    """One test's record as ctest writes it to LastTest.log."""
    return (f"{number}/40 Testing: {name}\n{number}/40 Test: {name}\n"
            f"Command: \"/t/test\" \"--gtest_filter={name}\"\nDirectory: /t\n\"{name}\" start time: Dec 19 13:12 UTC\n"
            "Output:\n----------------------------------------------------------\n"
            f"{output}<end of output>\nTest time =   1.23 sec\n"
            "----------------------------------------------------------\nTest Failed.\n"
            f"\"{name}\" end time: Dec 19 13:12 UTC\n\"{name}\" time elapsed: 00:00:01\n"
            "----------------------------------------------------------\n\n")


# (what it shows, [(test number, output)] of the failed tests, exit status, printed list)
CASES = [
    ("one tracer crash after a pass", [(7, PASSED + CRASH)], 0, "7"),
    ("two tracer crashes", [(7, PASSED + CRASH), (31, PASSED + CRASH)], 0, "7,31"),
    ("a failed assertion beside the crash", [(7, FAILED + CRASH)], 1, None),
    ("one crash and one real failure", [(7, PASSED + CRASH), (9, FAILED)], 1, None),
    ("a leak report", [(7, LEAK)], 1, None),
    ("an AddressSanitizer report before the crash", [(7, ASAN + CRASH)], 1, None),
    ("the crash without gtest's verdict", [(7, CRASH)], 1, None),
    ("a failure without the crash", [(7, PASSED + "exit 1\n")], 1, None),
    ("no failed test", [], 1, None),
]


def main():
    script = sys.argv[1]
    errors = 0
    for what, failed, status, printed in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            logs = Path(tmp) / "Testing/Temporary"
            logs.mkdir(parents=True)
            # A passing test beside the failed ones, with the crash text in it, which must not count.
            log = Block(3, "P.Q", PASSED)
            log += "".join(Block(n, f"S.T{n}", out) for n, out in failed)
            (logs / "LastTest.log").write_text(log)
            (logs / "LastTestsFailed.log").write_text("".join(f"{n}:S.T{n}\n" for n, _ in failed))
            run = subprocess.run([sys.executable, script, tmp], capture_output=True, text=True)
            got = run.stdout.strip()
            if run.returncode != status or (printed is not None and got != printed):
                print(f"{what}: exit {run.returncode}, printed {got!r}; want exit {status}"
                      + (f", {printed!r}" if printed is not None else ""))
                errors += 1
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([sys.executable, script, tmp], capture_output=True, text=True)
        if run.returncode != 1:
            print(f"a tree without ctest's logs: exit {run.returncode}, want 1")
            errors += 1
    print(f"{len(CASES) + 1} cases, {errors} wrong")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

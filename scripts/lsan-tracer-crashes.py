#!/usr/bin/env python3
"""Names the failed tests of the last ctest run in BUILD whose only fault was LeakSanitizer's own
crash.

LeakSanitizer checks a process for leaks when it exits, from a tracer thread that stops the
process's other threads and reads their memory. That tracer has been seen to crash now and then
on a loaded machine ("Tracer caught signal 11: addr=0x1628 ...", then "LeakSanitizer has
encountered a fatal error."), after the test passed and before any leak was looked for; the
process then exits 1 and ctest counts the test as failed. Such a test has not been checked for
leaks at all, so scripts/test.sh runs it once more; a test whose output shows anything else (a
failed assertion, a sanitizer report, a leak) is a real failure and is never run again.

Usage: lsan-tracer-crashes.py BUILD
Prints the numbers of the tests to run again, comma-separated, and exits 0 when every failed test
of the last run was such a crash; exits 1 (printing why) when any failure was something else,
when there were no failures, or when ctest's logs cannot be read.
"""

import re
import sys
from pathlib import Path

# What the sanitizer runtime prints when its tracer crashed.
TRACER_CRASH = "LeakSanitizer has encountered a fatal error."
TRACER_SIGNAL = re.compile(r"^Tracer caught signal \d+", re.M)
# Anything that shows the test itself failed or a sanitizer found a fault.
REAL_FAULTS = re.compile(
    r"\[  FAILED  \]|ERROR: (AddressSanitizer|LeakSanitizer): |runtime error: |"
    r"ThreadSanitizer|Direct leak of|Indirect leak of|SUMMARY: ")
PASSED = "[  PASSED  ]"


def FailedTests(build):
    """Returns [(number, name)] from LastTestsFailed.log; raises OSError when it is missing."""
    failed = []
    for line in (build / "Testing/Temporary/LastTestsFailed.log").read_text().splitlines():
        number, _, name = line.partition(":")
        if number.isdigit():
            failed.append((int(number), name))
    return failed


def Outputs(build):
    """Returns {test number: the output ctest logged for it} from LastTest.log."""
    outputs = {}
    current = None
    lines = []
    for line in (build / "Testing/Temporary/LastTest.log").read_text(errors="replace").splitlines():
        m = re.match(r"^(\d+)/\d+ Test: ", line)
        if m:
            if current is not None:
                outputs[current] = "\n".join(lines)
            current = int(m.group(1))
            lines = []
        elif current is not None:
            lines.append(line)
    if current is not None:
        outputs[current] = "\n".join(lines)
    return outputs


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = Path(sys.argv[1])
    try:
        failed = FailedTests(build)
        outputs = Outputs(build)
    except OSError as e:
        print(f"cannot read the last run's logs: {e}")
        return 1
    if not failed:
        print("no failed tests")
        return 1
    crashed = []
    for number, name in failed:
        out = outputs.get(number, "")
        if (TRACER_CRASH in out and TRACER_SIGNAL.search(out) and PASSED in out
                and not REAL_FAULTS.search(out)):
            crashed.append(number)
        else:
            print(f"test {number} ({name}) failed on its own")
            return 1
    print(",".join(str(n) for n in crashed))
    return 0


if __name__ == "__main__":
    sys.exit(main())

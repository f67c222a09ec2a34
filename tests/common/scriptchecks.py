"""The checks of a test written as a python script: one "ok: WHAT" or "FAILED: WHAT" line each
(a failure with its detail below it), and at the end the closing line "N passed, N failed" that
ctest's output is read for, with the exit code 1 when any failed."""
import sys

# Detail printed under a failed check at most, in characters.
MAX_DETAIL = 6000


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        """Counts and prints one check; returns ok."""
        if ok:
            self.passed += 1
            print("ok:", what)
        else:
            self.failed += 1
            print("FAILED:", what)
            if detail:
                print("   ", str(detail).replace("\n", "\n    ")[:MAX_DETAIL])
        return bool(ok)

    def finish(self):
        """Prints the closing line and ends the process: 0 when every check held, 1 otherwise."""
        print("%d passed, %d failed" % (self.passed, self.failed))
        sys.exit(1 if self.failed else 0)

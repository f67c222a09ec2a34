"""The python side of tests/common/testneeds.h, for tests written as scripts: a test whose need of
the machine is missing skips itself (exit SKIP_EXIT, which its ctest registration names as
SKIP_RETURN_CODE) with "needs NAME (why), which this machine lacks", unless KL_TEST_MACHINE_HAS
(the needs CI promises, separated by spaces) names the need: there it fails."""
import os
import subprocess
import sys

MACHINE_HAS = "KL_TEST_MACHINE_HAS"
# ctest's skip code for the scripts' registrations.
SKIP_EXIT = 77


def promised(need):
    return need in os.environ.get(MACHINE_HAS, "").split()


def _succeeds(args):
    try:
        return subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        return False


def makes_network_namespaces():
    """"netns": root, `unshare --net` and iproute2's `ip`."""
    return os.geteuid() == 0 and _succeeds(["unshare", "--net", "true"]) and _succeeds(["ip", "-V"])


def exit_unless(need, met, why):
    """Returns when met; otherwise prints why and ends the script: with SKIP_EXIT, or with 1 where
    the machine promises the need."""
    if met:
        return
    if promised(need):
        print("FAILED: needs %s (%s), which %s=\"%s\" says this machine has, and it is missing"
              % (need, why, MACHINE_HAS, os.environ.get(MACHINE_HAS, "")))
        sys.exit(1)
    print("needs %s (%s), which this machine lacks" % (need, why))
    sys.exit(SKIP_EXIT)

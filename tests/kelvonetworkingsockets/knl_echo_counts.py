#!/usr/bin/python3
# knlecho's own count of a run on loopback without loss: unreliable echoes are waited for from
# when the queue has left (not from when the last message was queued), so a slow send rate still
# brings every echo back and the run exits 0; a lingering close exits once the library has let
# the connection go, not after a fixed stay. Each row: the client's options, the line its output
# must hold, the longest the run may take.
#
#   knl_echo_counts.py KNLECHO
import subprocess
import sys
import shutil
import tempfile
import time

# The shared helpers are imported from the source tree: no bytecode cache is left there.
sys.dont_write_bytecode = True
from knl_procs import stop, wait_for_line

RATE = ["--set", "SendRateMin=150000", "--set", "SendRateMax=150000"]
CASES = [
    ("unreliable at a slow rate", ["--bulk", "300", "0", "--unreliable"] + RATE, "bulk sent 310 received 310", 100),
    ("linger", ["--bulk", "3", "100", "--linger"], "bulk sent 3 received 0", 45),
]


def run_case(knlecho, work, name, args, want, limit_s):
    with open(work + "/server.txt", "w") as f:
        server = subprocess.Popen([knlecho, "--listen", "127.0.0.1:0"], stdout=f, stderr=subprocess.STDOUT)
    try:
        m = wait_for_line(work + "/server.txt", r"listening on (\d+)", 30, server)
        if not m:
            return "%s: server did not listen" % name
        port = m.group(1)
        started = time.monotonic()
        try:
            out = subprocess.run([knlecho, "--connect", "127.0.0.1:" + port] + args, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=limit_s + 60, text=True, errors="replace")
        except subprocess.TimeoutExpired:
            return "%s: no exit within %d s" % (name, limit_s + 60)
        took = time.monotonic() - started
        print("%s: exit %d after %.1f s" % (name, out.returncode, took))
        if out.returncode != 0 or want not in out.stdout or took > limit_s:
            return "%s: exit %d after %.1f s (limit %d s), wanted %r in\n%s" % (name, out.returncode, took, limit_s,
                                                                             want, out.stdout[-3000:])
        return None
    finally:
        stop(server)


def main():
    knlecho = sys.argv[1]
    failures = []
    for name, args, want, limit_s in CASES:
        work = tempfile.mkdtemp(prefix="knl_echo_counts_")
        try:
            err = run_case(knlecho, work, name, args, want, limit_s)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if err:
            failures.append(err)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

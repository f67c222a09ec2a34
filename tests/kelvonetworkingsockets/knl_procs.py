# Process and file helpers shared by the knlecho test scripts: waiting for a condition or a
# line in a program's output file, and stopping a program without leaving it behind.
import re
import subprocess
import time


def read(path):
    """The whole file as text (undecodable bytes replaced)."""
    with open(path, errors="replace") as f:
        return f.read()


def wait_for(pred, seconds):
    """Polls pred until it is true (True) or the seconds have passed (False)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if pred():
            return True
        time.sleep(0.05)
    return False


def wait_for_line(path, pattern, seconds, proc=None):
    """The first match of pattern in the file at path, polled until it shows; None once the
    seconds have passed or proc (when given) has ended without it."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        m = re.search(pattern, read(path))
        if m:
            return m
        if proc is not None and proc.poll() is not None:
            return None
        time.sleep(0.05)
    return None


def stop(proc):
    """Ends proc when it still runs: SIGTERM, then SIGKILL after 10 s; waits for it."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

#!/usr/bin/python3
# Bulk reliable transfers between two knlecho processes through netimpair on loopback, at the
# rate the programs use (100 MiB/s both ways, a back-off floor of 1 MiB/s, the default 1 MiB
# receive buffer): every message comes back in order and intact (knlecho checks each echo's
# digest), the connection survives on both ends, and the bytes the relay carried stay within a
# bound of the payload: 1.5x at no loss,
# 2.5x at 5% (each row's bound), and 20x more per unit of loss the client saw beyond the row's
# (a loaded machine drops datagrams at the processes' sockets, and those come again too). The
# server echoes every message (it reports any it could not, and a drop fails the row). A failed
# row ends with what tells its cause apart: each end's send and receive rates, rate and bytes
# buffered from its detailed status, the client's reliable bytes pending and unacknowledged,
# and the server's drops (the logs' tails come before it).
#
#   knl_links_bulk.py CASE KNLECHO NETIMPAIR   runs one row of CASES
import os
import re
import socket
import subprocess
import sys
import shutil
import tempfile
import time

# The shared helpers are imported from the source tree: no bytecode cache is left there.
sys.dont_write_bytecode = True
from knl_procs import stop, wait_for_line

RATE = 104857600
# The lowest rate the sender's back-off may take it to while acks stop. With the floor at the rate
# itself the sender cannot back off at all: on a machine too busy to let the receiver read, it
# kept flooding at 100 MiB/s until the receiver saw a packet-number jump it could not accept and
# closed (25 of 48 runs of reorder5_16k, 8 at a time on two busy processors; 48 of 48 passed with
# this floor).
RATE_FLOOR = RATE // 100
# name: (messages, message size, netimpair options, seed, bound on wire bytes / payload bytes)
# The row's loss is its --loss (0 when none).
CASES = {
    "delay10_16k": (600, 16384, ["--delay", "10"], 11, 1.5),
    "delay50_16k": (400, 16384, ["--delay", "50"], 12, 1.5),
    "delay100_16k": (300, 16384, ["--delay", "100"], 13, 1.5),
    "delay10_512k": (16, 524288, ["--delay", "10"], 14, 1.5),
    "delay100_512k": (10, 524288, ["--delay", "100"], 15, 1.5),
    "loss1_16k": (400, 16384, ["--delay", "10", "--loss", "0.01"], 16, 2.5),
    "loss5_16k": (400, 16384, ["--delay", "50", "--loss", "0.05"], 17, 2.5),
    "loss5_512k": (10, 524288, ["--delay", "50", "--loss", "0.05"], 18, 2.5),
    "reorder5_16k": (400, 16384, ["--delay", "10", "--reorder", "0.05"], 19, 1.5),
    "dup1_16k": (400, 16384, ["--delay", "10", "--dup", "0.01"], 20, 1.5),
    "together_16k": (300, 16384, ["--delay", "50", "--loss", "0.05", "--reorder", "0.05", "--dup", "0.01"], 21, 2.5),
    "together_512k": (8, 524288, ["--delay", "50", "--loss", "0.05", "--reorder", "0.05", "--dup", "0.01"], 22, 2.5),
}
CONNECT_WAIT_S = 30
RUN_WAIT_S = 280


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


# The lines of a detailed status that tell a stalled sender from a stalled receiver.
STATUS_LINE = re.compile(r"^\s*(Sent:|Recv:|Est avail bandwidth:|Bytes buffered:).*$", re.M)


def status_lines(text):
    """The current-rate lines of the last detailed status in text (before its totals), joined."""
    last = text.rfind("Sent:")
    if last < 0:
        return "no status"
    start = text.rfind("\n\n", 0, last)
    block = text[start + 1 if start >= 0 else 0:]
    block = block.split("Totals")[0]
    return " | ".join(m.group(0).strip() for m in STATUS_LINE.finditer(block)) or "no status"


def diagnosis(out):
    """One line per fact that says which end stalled: each end's rates, the client's pending
    bytes and missing echoes, the server's drops."""
    lines = []
    for side in ("client", "server"):
        lines.append("%s status: %s" % (side, status_lines(out[side])))
    for pattern in (r"knlecho: \d+ of \d+ echoes missing", r"knlecho: reliable bytes pending.*",
                    r"echo server: dropped \d+", r"echo dropped: .*"):
        m = re.search(pattern, out["client"] + out["server"])
        if m:
            lines.append(m.group(0))
    return lines


def main():
    name, knlecho, netimpair = sys.argv[1], sys.argv[2], sys.argv[3]
    count, size, impair, seed, bound = CASES[name]
    rate = ["--set", "SendRateMin=%d" % RATE_FLOOR, "--set", "SendRateMax=%d" % RATE]
    work = tempfile.mkdtemp(prefix="knl_links_%s_" % name)
    logs = {k: os.path.join(work, k + ".txt") for k in ("server", "relay", "client")}
    files = {k: open(v, "w") for k, v in logs.items()}
    server = subprocess.Popen([knlecho] + rate + ["--listen", "127.0.0.1:0", "--status"], stdout=files["server"],
                              stderr=subprocess.STDOUT)
    procs = [server]
    failures = []
    try:
        m = wait_for_line(logs["server"], r"listening on (\d+)", CONNECT_WAIT_S, server)
        if not m:
            raise RuntimeError("server did not listen")
        # A port picked here may be taken by another test before the relay binds it: try again.
        for _ in range(5):
            port = free_udp_port()
            relay = subprocess.Popen([netimpair, "--listen", str(port), "--target", "127.0.0.1:" + m.group(1),
                                      "--seed", str(seed)] + impair, stdout=files["relay"], stderr=subprocess.STDOUT)
            if wait_for_line(logs["relay"], r"listening on port", 10, relay):
                break
            stop(relay)
        else:
            raise RuntimeError("relay did not start")
        procs.append(relay)
        started = time.monotonic()
        client = subprocess.Popen([knlecho] + rate + ["--connect", "127.0.0.1:%d" % port, "--bulk", str(count),
                                                      str(size), "--status"], stdout=files["client"],
                                  stderr=subprocess.STDOUT)
        procs.append(client)
        try:
            rc = client.wait(RUN_WAIT_S)
        except subprocess.TimeoutExpired:
            rc = None
        elapsed = time.monotonic() - started
        stop(relay)  # prints its counts on SIGTERM
        stop(server)  # prints its drops, and the status of a connection still open
        for f in files.values():
            f.flush()
        out = {k: open(v, errors="replace").read() for k, v in logs.items()}
        want = "bulk sent %d received %d mismatched 0 duplicates 0" % (count, count)
        if rc != 0 or want not in out["client"]:
            failures.append("client exit %s, wanted %r" % (rc, want))
        for side in ("client", "server"):
            if re.search(r"event (problem detected locally|closed by peer) (?!1000 )", out[side]):
                failures.append("%s saw the connection die" % side)
        m = re.search(r"echo server: dropped (\d+)", out["server"])
        if not m or int(m.group(1)) != 0:
            failures.append("server dropped %s echoes" % (m.group(1) if m else "an unknown number of"))
        wire = sum(int(b) for b in re.findall(r"bytes (\d+)", out["relay"]))
        payload = 2 * count * size
        ratio = wire / payload if payload else 0
        # The share of the packets sent to it that the client's lifetime statistics count as
        # dropped: the relay's loss and whatever its socket dropped.
        m = re.search(r"Dropped\s*:\s*[\d,]+ pkts\s+([\d.]+)%", out["client"])
        seen_loss = float(m.group(1)) / 100 if m else 0.0
        row_loss = float(impair[impair.index("--loss") + 1]) if "--loss" in impair else 0.0
        bound += 20 * max(0.0, seen_loss - row_loss)
        print("%s: %.1f s, wire %d bytes for %d payload (%.2fx, bound %.2fx, client saw %.1f%% dropped)" % (
            name, elapsed, wire, payload, ratio, bound, 100 * seen_loss))
        if not 1.0 <= ratio <= bound:
            failures.append("wire/payload %.2f outside [1, %.1f]" % (ratio, bound))
        if failures:
            for k in ("client", "server", "relay"):
                print("---- %s\n%s" % (k, out[k][-4000:]))
            print("---- what the ends said")
            for line in diagnosis(out):
                print(line)
    finally:
        for p in reversed(procs):
            stop(p)
        for f in files.values():
            f.close()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

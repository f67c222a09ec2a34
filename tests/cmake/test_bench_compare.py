#!/usr/bin/env python3
"""The comparison table prints a line for every kind of row from results shaped as the runs
leave them: a wire row (figures read by the row's metric from each process), a rate row and a
time row, each with its medians, range and verdict; a row without results prints ERROR."""
import contextlib
import io
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import bench_compare as bc  # noqa: E402


def first_row(kind, metric=None):
    for i, row in enumerate(bc.ROWS):
        if row[4] == kind and (metric is None or row[2][1] == metric):
            return i
    raise SystemExit("no %s row in the table" % kind)


def printed(i, runs, error=None):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        ok = bc.print_row(60, i, runs, error)
    return ok, out.getvalue()


def main():
    failures = []

    def check(cond, what, text):
        if not cond:
            failures.append("%s:\n%s" % (what, text))

    # Wire: goodput of the library against ENet in three processes; the figures are medians.
    wire = first_row("wire", "reliable_MBps")
    runs = [({"reliable_MBps": v, "rtt_p50_us": 1.0}, {"reliable_MBps": e, "rtt_p50_us": 1.0}, v / e, None)
            for v, e in ((110.0, 100.0), (90.0, 100.0), (130.0, 100.0))]
    ok, text = printed(wire, runs)
    check(ok and "110.0 MB/s" in text and "100.0 MB/s" in text and "1.10x" in text and "0.90x..1.30x" in text
          and "PASS" in text, "wire row: medians, range and verdict", text)

    # Rate: ours below the anchor in the median is BELOW.
    rate = first_row("rate")
    runs = [({"items_per_second": o, "real_time": 1.0, "cpu_time": 1.0}, {"items_per_second": 100e3, "real_time": 1.0,
             "cpu_time": 1.0}, o / 100e3, o / 100e3) for o in (80e3, 85e3, 95e3)]
    ok, text = printed(rate, runs)
    check(not ok and "85.0k/s" in text and "BELOW" in text, "rate row below its goal", text)

    # Time: the anchor's time over ours.
    time_row = first_row("time")
    runs = [({"cpu_time": 50.0, "time_unit": "ns"}, {"cpu_time": 100.0, "time_unit": "ns"}, 2.0, None)] * 3
    ok, text = printed(time_row, runs)
    check(ok and "50 ns" in text and "2.00x" in text, "time row", text)

    ok, text = printed(wire, [], "bench_knl_wire exited 1")
    check(not ok and "ERROR (bench_knl_wire exited 1)" in text, "a failed row", text)

    for f in failures:
        print("FAIL " + f)
    print("%d checks failed" % len(failures) if failures else "every kind of row prints")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

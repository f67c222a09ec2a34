#!/usr/bin/env python3
"""Side-by-side ratios of the stream hot paths against their anchors.

Each benchmark program runs once, its pairs interleaved at random over the repetitions, and the
median of each benchmark is compared with the median of its anchor from the same process.
Usage: bench_compare.py BUILD_DIR [REPETITIONS]
"""
import json
import os
import subprocess
import sys

# (label, program, ours, anchor, kind, target)
#   time:     ratio = anchor CPU time / our CPU time (speed relative to the anchor)
#   overhead: our time / anchor time - 1
#   rate:     ratio = our items/s / anchor items/s
ROWS = [
    ("FEC encode (8,2), 1440 B", "streamconn/bench_streamconn", "BM_FECEncode/8/2", "BM_IsalEncode/8/2", "time", 0.8),
    ("FEC encode (32,8), 1440 B", "streamconn/bench_streamconn", "BM_FECEncode/32/8", "BM_IsalEncode/32/8", "time", 0.8),
    ("FEC decode (8,2), 2 lost, same work", "streamconn/bench_streamconn", "BM_FECDecode/8/2", "BM_IsalDecode/8/2", "time", 0.8),
    ("FEC decode (8,2), 2 lost, ISA-L tables cached", "streamconn/bench_streamconn", "BM_FECDecode/8/2", "BM_IsalDecodeCachedTables/8/2", "time", None),
    ("FEC decode (32,8), 8 lost, same work", "streamconn/bench_streamconn", "BM_FECDecode/32/8", "BM_IsalDecode/32/8", "time", 0.8),
    ("FEC decode (32,8), 8 lost, ISA-L tables cached", "streamconn/bench_streamconn", "BM_FECDecode/32/8", "BM_IsalDecodeCachedTables/32/8", "time", None),
    ("CRC-32C 1200 B vs crc32_iscsi", "textformats/bench_textformats_crc", "BM_Crc32cOfBuffer/1200", "BM_IsalCrc32cIscsi/1200", "time", 0.8),
    ("CRC-32C 64 KiB vs crc32_iscsi", "textformats/bench_textformats_crc", "BM_Crc32cOfBuffer/65536", "BM_IsalCrc32cIscsi/65536", "time", 0.8),
    ("framing 30 B both ways vs keyed-once EVP", "streamtransport/bench_streamtransport", "BM_FrameEncryptDecrypt/30", "BM_FrameEVPKeyedOnce/30", "overhead", 0.15),
    ("framing 1200 B both ways vs keyed-once EVP", "streamtransport/bench_streamtransport", "BM_FrameEncryptDecrypt/1200", "BM_FrameEVPKeyedOnce/1200", "overhead", 0.15),
    ("reliable 64 B msgs/s vs plain UDP", "streamconn/bench_streamconn", "BM_ReliableOneDatagram/64", "BM_PlainUDP/64/1200", "rate", 0.8),
    ("reliable 1 KB msgs/s vs plain UDP", "streamconn/bench_streamconn", "BM_ReliableOneDatagram/1024", "BM_PlainUDP/1024/1200", "rate", 0.8),
    ("reliable 1183 B msgs/s vs plain UDP", "streamconn/bench_streamconn", "BM_ReliableOneDatagram/1183", "BM_PlainUDP/1183/1200", "rate", 0.8),
    ("unreliable 64 B msgs/s vs plain UDP", "streamconn/bench_streamconn", "BM_UnreliableOneDatagram/64", "BM_PlainUDP/64/1200", "rate", 0.8),
    ("unreliable 1 KB msgs/s vs plain UDP", "streamconn/bench_streamconn", "BM_UnreliableOneDatagram/1024", "BM_PlainUDP/1024/1200", "rate", 0.8),
    ("unreliable 1183 B msgs/s vs plain UDP", "streamconn/bench_streamconn", "BM_UnreliableOneDatagram/1183", "BM_PlainUDP/1183/1200", "rate", 0.8),
    ("overlay tray frame, nothing dirty, vs its draws", "overlay/bench_overlay", "BM_OverlayFrameNothingDirty", "BM_SameDrawCallsIssuedDirectly", "overhead", 0.5),
]


def run(program, names, repetitions):
    pattern = "^(" + "|".join(n.replace("/", "/") for n in sorted(names)) + ")(/real_time)?$"
    out = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % repetitions,
         "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"],
        check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        if name.endswith("/real_time"):
            name = name[: -len("/real_time")]
        if b.get("error_occurred"):
            sys.exit("%s: %s" % (name, b.get("error_message")))
        medians[name] = b
    return medians


def main():
    build = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    programs = {}
    for row in ROWS:
        programs.setdefault(row[1], set()).update(row[2:4])
    results = {}
    for program, names in programs.items():
        results[program] = run(os.path.join(build, "bench", program), names, repetitions)
    print("median of %d interleaved repetitions, ours and anchor in one process" % repetitions)
    print("%-48s %14s %14s %9s %8s" % ("path", "ours", "anchor", "ratio", "target"))
    for label, program, ours, anchor, kind, target in ROWS:
        a, b = results[program][ours], results[program][anchor]
        if kind == "rate":
            va, vb = a["items_per_second"], b["items_per_second"]
            ratio = va / vb
            text = "%.2fx" % ratio
            ok = ratio >= target
            sa, sb = "%.1fk/s" % (va / 1e3), "%.1fk/s" % (vb / 1e3)
        else:
            va, vb = a["cpu_time"], b["cpu_time"]
            sa, sb = "%.0f %s" % (va, a["time_unit"]), "%.0f %s" % (vb, b["time_unit"])
            if kind == "time":
                ratio = vb / va
                text = "%.2fx" % ratio
                ok = target is None or ratio >= target
            else:
                ratio = va / vb - 1
                text = "%+.0f%%" % (ratio * 100)
                ok = ratio < target
        want = "" if target is None else (("<%.0f%%" % (target * 100)) if kind == "overhead" else (">=%.1fx" % target))
        extra = ""
        if "allocs_per_msg" in a:
            extra = "  allocs/msg %.3f" % a["allocs_per_msg"]
        if "allocs_per_frame" in a:
            extra = "  allocs/frame %.3f" % a["allocs_per_frame"]
        print("%-48s %14s %14s %9s %8s %s%s" % (label, sa, sb, text, want, "" if ok else "BELOW", extra))


if __name__ == "__main__":
    main()

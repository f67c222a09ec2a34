#!/usr/bin/env python3
"""Side-by-side ratios of the stream hot paths against their anchors.

Every row is measured in PROCESSES separate processes (at least 5), all (row, process) runs
shuffled into one random order. Inside a process the row's two benchmarks run interleaved at
random over a few repetitions and give one ratio (median of ours against median of the anchor,
same process, same moment). The table shows per row the median of those ratios, their range
(lowest to highest) and a verdict against the row's goal. A row whose run failed is printed
with ERROR, never left out.

Usage: bench_compare.py BUILD_DIR [PROCESSES]
KL_BENCH_ROWS=REGEX keeps only the rows whose label matches (for example KL_BENCH_ROWS=CRC); the
table then says how many it left out.
"""
import json
import os
import random
import re
import statistics
import subprocess
import sys

# (label, program, ours, anchor, kind, goal)
#   time:     ratio = anchor CPU time / our CPU time (speed relative to the anchor); goal: minimum
#   overhead: our time / anchor time - 1; goal: maximum
#   rate:     ratio = our items/s / anchor items/s; goal: minimum
#   manual:   as time, on the wall time the benchmark itself measured around its timed part
#             (the message protocol's packets, whose untimed set-up between packets the CPU
#             clock would count)
# A goal of None shows the figure without a verdict.
CONN = "streamconn/bench_streamconn"
CRC = "textformats/bench_textformats_crc"
JSON = "textformats/bench_textformats_json"
SNP = "knl/bench_knl_snp"
ROWS = [
    ("FEC encode (8,2), 1440 B", CONN, "BM_FECEncode/8/2", "BM_IsalEncode/8/2", "time", 0.8),
    ("FEC encode (32,8), 1440 B", CONN, "BM_FECEncode/32/8", "BM_IsalEncode/32/8", "time", 0.8),
    ("FEC decode (8,2), 2 lost, same work", CONN, "BM_FECDecode/8/2", "BM_IsalDecode/8/2", "time", 0.8),
    ("FEC decode (8,2), 2 lost, ISA-L tables cached", CONN, "BM_FECDecode/8/2", "BM_IsalDecodeCachedTables/8/2", "time", None),
    ("FEC decode (32,8), 8 lost, same work", CONN, "BM_FECDecode/32/8", "BM_IsalDecode/32/8", "time", 0.8),
    ("FEC decode (32,8), 8 lost, ISA-L tables cached", CONN, "BM_FECDecode/32/8", "BM_IsalDecodeCachedTables/32/8", "time", None),
    ("CRC-32C 64 B vs crc32_iscsi", CRC, "BM_Crc32cOfBuffer/64", "BM_IsalCrc32cIscsi/64", "time", 0.9),
    ("CRC-32C 1200 B vs crc32_iscsi", CRC, "BM_Crc32cOfBuffer/1200", "BM_IsalCrc32cIscsi/1200", "time", 0.9),
    ("CRC-32C 64 KiB vs crc32_iscsi", CRC, "BM_Crc32cOfBuffer/65536", "BM_IsalCrc32cIscsi/65536", "time", 0.9),
    ("framing 30 B both ways vs keyed-once EVP", "streamtransport/bench_streamtransport", "BM_FrameEncryptDecrypt/30", "BM_FrameEVPKeyedOnce/30", "overhead", 0.15),
    ("framing 1200 B both ways vs keyed-once EVP", "streamtransport/bench_streamtransport", "BM_FrameEncryptDecrypt/1200", "BM_FrameEVPKeyedOnce/1200", "overhead", 0.15),
    ("video payload decrypt 1152 B vs keyed-once EVP", "videodecode/bench_videodecode", "BM_VideoPayloadDecrypt/1152", "BM_EVPAESCBCKeyedOnce/1152", "time", 0.9),
    ("video payload decrypt 64 KiB vs keyed-once EVP", "videodecode/bench_videodecode", "BM_VideoPayloadDecrypt/65536", "BM_EVPAESCBCKeyedOnce/65536", "time", 0.9),
    ("tjson parse, fresh heap, vs RapidJSON DOM", JSON, "BM_TjsonParseFreshHeap", "BM_RapidJsonDomParseFreshHeap", "time", 0.8),
    ("tjson parse, warm heap, vs RapidJSON DOM", JSON, "BM_TjsonParse", "BM_RapidJsonDomParse", "time", 1.0),
    ("reliable 64 B msgs/s vs plain UDP", CONN, "BM_ReliableOneDatagram/64", "BM_PlainUDP/64/1200", "rate", 0.9),
    ("reliable 1 KB msgs/s vs plain UDP", CONN, "BM_ReliableOneDatagram/1024", "BM_PlainUDP/1024/1200", "rate", 0.9),
    ("reliable 1183 B msgs/s vs plain UDP", CONN, "BM_ReliableOneDatagram/1183", "BM_PlainUDP/1183/1200", "rate", 0.9),
    ("reliable 1 KB msgs (2 datagrams) vs plain UDP", CONN, "BM_ReliableMessages/1024", "BM_PlainUDP/1024/1024", "rate", 0.9),
    ("reliable 64 KB msgs (66 datagrams) vs plain UDP", CONN, "BM_ReliableMessagesReceivedEach/65536", "BM_PlainUDP/65536/1024", "rate", 0.9),
    ("reliable 64 KB msgs, 16-message bursts, vs plain UDP", CONN, "BM_ReliableMessages/65536", "BM_PlainUDP/65536/1024", "rate", None),
    ("reliable 64 KB msgs vs plain UDP in sendmmsg/recvmmsg", CONN, "BM_ReliableMessagesReceivedEach/65536", "BM_PlainUDPBatched/65536/1024", "rate", None),
    ("unreliable 64 B msgs/s, 8 channels, vs plain UDP", CONN, "BM_UnreliableOneDatagram/64", "BM_PlainUDP/64/1200", "rate", 0.9),
    ("unreliable 1 KB msgs/s, 8 channels, vs plain UDP", CONN, "BM_UnreliableOneDatagram/1024", "BM_PlainUDP/1024/1200", "rate", 0.9),
    ("unreliable 1183 B msgs/s, 8 channels, vs plain UDP", CONN, "BM_UnreliableOneDatagram/1183", "BM_PlainUDP/1183/1200", "rate", 0.9),
    ("unreliable 64 B msgs/s, ONE channel, vs plain UDP", CONN, "BM_UnreliableDatagrams/64/1", "BM_PlainUDP/64/1200", "rate", 0.9),
    ("unreliable 1183 B msgs/s, ONE channel, vs plain UDP", CONN, "BM_UnreliableDatagrams/1183/1", "BM_PlainUDP/1183/1200", "rate", 0.9),
    ("overlay tray frame, nothing dirty, vs its draws", "overlay/bench_overlay", "BM_OverlayFrameNothingDirty", "BM_SameDrawCallsIssuedDirectly", "overhead", 0.5),
    ("relay router data 1200 B receive vs direct-UDP receive", "knl/bench_knl_relaydata", "BM_RelayRouterDataToRecvDataPacket/iterations:30000", "BM_AnchorUDPReceivedData/iterations:30000", "time", 1 / 1.3),
    ("relay data 1200 B send, nothing due, vs direct-UDP send", "knl/bench_knl_relaysend", "BM_RelaySendDataPacketNothingDue/iterations:30000", "BM_AnchorUDPSendDataPacket/iterations:30000", "time", 1 / 1.3),
    ("relay data 1200 B send, stats inline, vs direct-UDP send", "knl/bench_knl_relaysend", "BM_RelaySendDataPacketInlineStats/iterations:30000", "BM_AnchorUDPSendDataPacket/iterations:30000", "time", 1 / 1.3),
] + [
    # Serialize plus decode of one packet against bare AES-256-GCM seal and open of 1248 bytes:
    # the protocol's own work (NULL cipher) at most the anchor's time, with AES-GCM at most twice.
    ("SNP packet, %s, %s, vs EVP GCM" % (what, cipher), SNP, "%s/aes:%d/manual_time" % (bench, aes),
     "BM_AnchorEvpAes256GcmSealOpen1248", "manual", 1.0 if aes == 0 else 0.5)
    for bench, what in (("BM_SnpUnreliable1200", "1200 B unreliable"), ("BM_SnpForty20ByteMessages", "40 x 20 B"),
                        ("BM_SnpReliable1137With64BlockAck", "1137 B reliable + 64-block ack"))
    for aes, cipher in ((0, "NULL"), (1, "AES"))
] + [
    ("SNP 10k small reliable msgs, 1 % loss vs 0 %", SNP, "BM_SnpTenThousandReliableThroughLink/10",
     "BM_SnpTenThousandReliableThroughLink/0", "time", 1 / 1.5),
]

# Repetitions of each benchmark inside one process and their least time (seconds); the
# environment may shorten a run on a busy machine.
REPETITIONS_PER_PROCESS = int(os.environ.get("KL_BENCH_REPETITIONS", "3"))
MIN_TIME = os.environ.get("KL_BENCH_MIN_TIME", "0.2")


def run_pair(program, ours, anchor):
    """One process: both benchmarks interleaved; returns {name: median result} or an error text."""
    names = sorted({ours, anchor})
    pattern = "^(" + "|".join(names) + ")(/real_time)?$"
    try:
        out = subprocess.run(
            [program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % REPETITIONS_PER_PROCESS,
             "--benchmark_min_time=" + MIN_TIME,
             "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true",
             "--benchmark_format=json"],
            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=600).stdout
        benchmarks = json.loads(out)["benchmarks"]
    except (OSError, subprocess.SubprocessError, ValueError, KeyError) as e:
        return "run failed: %s" % e
    medians = {}
    for b in benchmarks:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        if name.endswith("/real_time"):
            name = name[: -len("/real_time")]
        if b.get("error_occurred"):
            return "%s: %s" % (name, b.get("error_message"))
        medians[name] = b
    for n in names:
        if n not in medians:
            return "%s: no result" % n
    return medians


def cpu_rate_ratio(a, b):
    """For rate rows: the ratio of items per CPU second (on a loaded machine the wall clock also
    counts time the process waited for a core; both ends run in the one process)."""
    def per_cpu(x):
        return x["items_per_second"] * x["real_time"] / x["cpu_time"]
    return per_cpu(a) / per_cpu(b)


def ratio_of(kind, a, b):
    if kind == "rate":
        return a["items_per_second"] / b["items_per_second"]
    if kind == "time":
        return b["cpu_time"] / a["cpu_time"]
    if kind == "manual":
        return b["real_time"] / a["real_time"]
    return a["cpu_time"] / b["cpu_time"] - 1


def figure(kind, a):
    if kind == "rate":
        return "%.1fk/s" % (a["items_per_second"] / 1e3)
    if kind == "manual":
        return "%.0f %s" % (a["real_time"], a["time_unit"])
    return "%.0f %s" % (a["cpu_time"], a["time_unit"])


def show(kind, r):
    return ("%+.0f%%" % (r * 100)) if kind == "overhead" else ("%.2fx" % r)


def verdict(kind, goal, r):
    if goal is None:
        return "", "(no goal)"
    if kind == "overhead":
        return "<%.0f%%" % (goal * 100), "PASS" if r < goal else "BELOW"
    return ">=%.1fx" % goal, "PASS" if r >= goal else "BELOW"


def load_line():
    """The machine's load as uptime shows it (the table is only as good as the machine was quiet)."""
    try:
        return subprocess.run(["uptime"], check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return "uptime unavailable"


def main():
    build = sys.argv[1]
    processes = max(5, int(sys.argv[2]) if len(sys.argv) > 2 else 5)
    only = os.environ.get("KL_BENCH_ROWS")
    chosen = [i for i, row in enumerate(ROWS) if not only or re.search(only, row[0])]
    if not chosen:
        sys.exit("no row matches KL_BENCH_ROWS=%s" % only)
    jobs = [i for i in chosen for _ in range(processes)]
    random.shuffle(jobs)
    load_before = load_line()
    ratios = {i: [] for i in range(len(ROWS))}
    cpu_ratios = {i: [] for i in range(len(ROWS))}
    last = {}
    errors = {}
    loads = []
    for n, i in enumerate(jobs):
        label, program, ours, anchor, kind, goal = ROWS[i]
        loads.append(os.getloadavg()[0])
        print("\r[%d/%d] %-60s" % (n + 1, len(jobs), label), end="", file=sys.stderr, flush=True)
        res = run_pair(os.path.join(build, "bench", program), ours, anchor)
        if isinstance(res, str):
            errors.setdefault(i, res)
            continue
        ratios[i].append(ratio_of(kind, res[ours], res[anchor]))
        if kind == "rate":
            cpu_ratios[i].append(cpu_rate_ratio(res[ours], res[anchor]))
        last[i] = (res[ours], res[anchor])
    print(file=sys.stderr)
    print("load before: %s" % load_before)
    print("load after:  %s" % load_line())
    print("1-minute load average at the start of each process: median %.1f, range %.1f..%.1f (%d cores)"
          % (statistics.median(loads), min(loads), max(loads), os.cpu_count() or 0))
    print("%d processes per row in random order, %d interleaved repetitions of ours and the anchor in each;"
          % (processes, REPETITIONS_PER_PROCESS))
    print("ratio = median over the processes, range = lowest..highest; ours/anchor figures from the last process;")
    print("verdicts on the ratio (rates by the wall clock); cpu = the rate rows' median ratio per CPU second")
    width = max(len(ROWS[i][0]) for i in chosen)
    print("%-*s %12s %12s %7s %13s %7s %s" % (width, "path", "ours", "anchor", "ratio", "range", "goal", "verdict"))
    failing = 0
    for i, (label, program, ours, anchor, kind, goal) in enumerate(ROWS):
        if i not in chosen:
            continue
        rs = ratios[i]
        if not rs or i in errors:
            failing += 1
            note = errors.get(i, "no result")
            print("%-*s %12s %12s %7s %13s %7s ERROR (%s)" % (width, label, "-", "-", "-", "-", verdict(kind, goal, 0)[0], note))
            continue
        med = statistics.median(rs)
        want, v = verdict(kind, goal, med)
        if v == "BELOW":
            failing += 1
        a, b = last[i]
        extra = ""
        if "allocs_per_msg" in a:
            extra = "  allocs/msg %.3f" % a["allocs_per_msg"]
        if "allocs_per_pkt" in a:
            extra = "  allocs/packet %.3f" % a["allocs_per_pkt"]
        if "allocs_per_frame" in a:
            extra = "  allocs/frame %.3f" % a["allocs_per_frame"]
        rng = "%s..%s" % (show(kind, min(rs)), show(kind, max(rs)))
        if cpu_ratios[i]:
            extra = "  cpu %.2fx" % statistics.median(cpu_ratios[i]) + extra
        print("%-*s %12s %12s %7s %13s %7s %s%s" % (width, label, figure(kind, a), figure(kind, b), show(kind, med), rng, want, v, extra))
    print("%d of %d rows below their goal or failed" % (failing, len(chosen)))
    if len(chosen) < len(ROWS):
        print("%d rows left out by KL_BENCH_ROWS=%s" % (len(ROWS) - len(chosen), only))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Side-by-side ratios of the stream hot paths against their anchors.

Every row is measured in PROCESSES separate processes (at least 5), all (row, process) runs
shuffled into one random order. Inside a process the row's two benchmarks run interleaved at
random over a few repetitions and give one ratio (median of ours against median of the anchor,
same process, same moment). The table shows per row the median of those ratios, their range
(lowest to highest) and a verdict against the row's goal. A row whose run failed is printed
with ERROR, never left out. The networking library's rows against ENet run each kind's client in
a process of its own (bench_knl_wire --json), the kinds of one condition back to back in random
order, and read every figure of that condition from those processes.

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

# (label, program, ours, anchor, kind, goal[, environment])
#   time:     ratio = anchor CPU time / our CPU time (speed relative to the anchor); goal: minimum
#   overhead: our time / anchor time - 1; goal: maximum
#   rate:     ratio = our items/s / anchor items/s; goal: minimum
#   manual:   as time, on the wall time the benchmark itself measured around its timed part
#             (the message protocol's packets, whose untimed set-up between packets the CPU
#             clock would count)
#   wall:     as time, on the wall time (work spread over threads, such as libavcodec's slices)
# The environment, when given, is added to the program's (for example glibc's heap tunables).
# A goal of None shows the figure without a verdict; a goal (g, floor) asks the median for g and
# the lowest process for floor as well.
# A heap kept warm: glibc neither trims nor maps large blocks apart, so a parse reuses the
# memory of the previous one (the row's name says warm; glibc's defaults give some back).
WARM_HEAP = {"GLIBC_TUNABLES": "glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=33554432:"
                               "glibc.malloc.top_pad=67108864"}
WIRE = "knl/bench_knl_wire"
# (loss, delay ms each way) -> its label
WIRE_CONDITIONS = {("0", "0"): "0 % loss", ("0.05", "0"): "5 % loss", ("0", "10"): "10 ms delay each way"}
WIRE_KINDS = {"knl": "library (NULL cipher)", "knl-aes": "library (AES-GCM)"}
# (JSON field, what it is); goodput is better higher, the rest lower
WIRE_METRICS = (("reliable_MBps", "reliable goodput"), ("rtt_p50_us", "RTT p50"), ("rtt_p99_us", "RTT p99"),
                ("cpu_s_per_GB", "client CPU s per GB"), ("reliable_cpu_s_per_GB", "client CPU s per GB, reliable"))
WIRE_UNITS = {"reliable_MBps": "MB/s", "rtt_p50_us": "us", "rtt_p99_us": "us", "cpu_s_per_GB": "s/GB",
              "reliable_cpu_s_per_GB": "s/GB"}
# Why a wire row is what it is, where the library's own rules set it: (JSON field, condition) ->
# the note printed under the table for that row.
WIRE_NOTES = {
    ("cpu_s_per_GB", ("0", "0")): "the whole run, mostly its 2 s unreliable round, in which both clients send as fast "
                                 "as their loops go: ENet sends every message at once, the library paces at "
                                 "SendRateMax and refuses messages while its send buffer is full, so both spend the "
                                 "round's CPU and ENet counts the more bytes; the reliable row is the transfer alone",
    ("rtt_p99_us", ("0.05", "0")): "a lost ping or echo is sent again only after the ack time-out, three pings plus "
                                   "60 ms (about 61 ms on loopback); the library keeps that rule, ENet resends "
                                   "sooner",
}
# Pings per process: the delayed condition's take 20 ms each.
WIRE_PINGS = "500"
CONN = "streamconn/bench_streamconn"
# The stream connection's goals against the plain loops: (median, lowest process).
PLAIN_GOAL = (1.0, 0.9)
BATCHED_GOAL = 0.9
CRC = "textformats/bench_textformats_crc"
JSON = "textformats/bench_textformats_json"
SNP = "knl/bench_knl_snp"
ROWS = [
    ("FEC encode (8,2), 1440 B", CONN, "BM_FECEncode/8/2", "BM_IsalEncode/8/2", "time", 0.8),
    ("FEC encode (32,8), 1440 B", CONN, "BM_FECEncode/32/8", "BM_IsalEncode/32/8", "time", 0.8),
    ("FEC decode (8,2), 2 lost, same work", CONN, "BM_FECDecode/8/2", "BM_IsalDecode/8/2", "time", 0.8),
    ("FEC decode (8,2), 2 lost, ISA-L tables cached", CONN, "BM_FECDecode/8/2", "BM_IsalDecodeCachedTables/8/2", "time", 0.8),
    ("FEC decode (32,8), 8 lost, same work", CONN, "BM_FECDecode/32/8", "BM_IsalDecode/32/8", "time", 0.8),
    ("FEC decode (32,8), 8 lost, ISA-L tables cached", CONN, "BM_FECDecode/32/8", "BM_IsalDecodeCachedTables/32/8", "time", 0.8),
    ("CRC-32C 64 B vs crc32_iscsi", CRC, "BM_Crc32cOfBuffer/64", "BM_IsalCrc32cIscsi/64", "time", 0.9),
    ("CRC-32C 1200 B vs crc32_iscsi", CRC, "BM_Crc32cOfBuffer/1200", "BM_IsalCrc32cIscsi/1200", "time", 0.9),
    ("CRC-32C 64 KiB vs crc32_iscsi", CRC, "BM_Crc32cOfBuffer/65536", "BM_IsalCrc32cIscsi/65536", "time", 0.9),
    ("framing 30 B both ways vs keyed-once EVP", "streamtransport/bench_streamtransport", "BM_FrameEncryptDecrypt/30", "BM_FrameEVPKeyedOnce/30", "overhead", 0.15),
    ("framing 1200 B both ways vs keyed-once EVP", "streamtransport/bench_streamtransport", "BM_FrameEncryptDecrypt/1200", "BM_FrameEVPKeyedOnce/1200", "overhead", 0.15),
    ("video payload decrypt 1152 B vs keyed-once EVP", "videodecode/bench_videodecode", "BM_VideoPayloadDecrypt/1152", "BM_EVPAESCBCKeyedOnce/1152", "time", 0.9),
    ("video payload decrypt 64 KiB vs keyed-once EVP", "videodecode/bench_videodecode", "BM_VideoPayloadDecrypt/65536", "BM_EVPAESCBCKeyedOnce/65536", "time", 0.9),
    ("tjson parse, fresh heap, vs RapidJSON DOM", JSON, "BM_TjsonParseFreshHeap", "BM_RapidJsonDomParseFreshHeap", "time", 0.8),
    ("tjson parse, warm heap, vs RapidJSON DOM", JSON, "BM_TjsonParse", "BM_RapidJsonDomParse", "time", 1.0, WARM_HEAP),
    # The stream connection against a plain UDP loop of the same datagrams (one system call per
    # datagram each way): ahead of it on the median and at least 0.9x in every process. Against
    # the plain loop that batches its datagrams in sendmmsg/recvmmsg: at least 0.9x.
    ("reliable 64 B msgs/s vs plain UDP", CONN, "BM_ReliableOneDatagram/64", "BM_PlainUDP/64/1200", "rate", PLAIN_GOAL),
    ("reliable 1 KB msgs/s vs plain UDP", CONN, "BM_ReliableOneDatagram/1024", "BM_PlainUDP/1024/1200", "rate", PLAIN_GOAL),
    ("reliable 1183 B msgs/s vs plain UDP", CONN, "BM_ReliableOneDatagram/1183", "BM_PlainUDP/1183/1200", "rate", PLAIN_GOAL),
    ("reliable 1 KB msgs (2 datagrams) vs plain UDP", CONN, "BM_ReliableMessages/1024", "BM_PlainUDP/1024/1024", "rate", PLAIN_GOAL),
    ("reliable 64 KB msgs (66 datagrams) vs plain UDP", CONN, "BM_ReliableMessagesReceivedEach/65536", "BM_PlainUDP/65536/1024", "rate", PLAIN_GOAL),
    ("reliable 64 KB msgs, 16-message bursts, vs plain UDP", CONN, "BM_ReliableMessages/65536", "BM_PlainUDP/65536/1024", "rate", PLAIN_GOAL),
    ("reliable 64 B msgs/s vs plain UDP in sendmmsg/recvmmsg", CONN, "BM_ReliableOneDatagram/64", "BM_PlainUDPBatched/64/1200", "rate", BATCHED_GOAL),
    ("reliable 1183 B msgs/s vs plain UDP in sendmmsg/recvmmsg", CONN, "BM_ReliableOneDatagram/1183", "BM_PlainUDPBatched/1183/1200", "rate", BATCHED_GOAL),
    ("reliable 64 KB msgs vs plain UDP in sendmmsg/recvmmsg", CONN, "BM_ReliableMessagesReceivedEach/65536", "BM_PlainUDPBatched/65536/1024", "rate", BATCHED_GOAL),
    ("unreliable 64 B msgs/s, 8 channels, vs plain UDP", CONN, "BM_UnreliableOneDatagram/64", "BM_PlainUDP/64/1200", "rate", PLAIN_GOAL),
    ("unreliable 1 KB msgs/s, 8 channels, vs plain UDP", CONN, "BM_UnreliableOneDatagram/1024", "BM_PlainUDP/1024/1200", "rate", PLAIN_GOAL),
    ("unreliable 1183 B msgs/s, 8 channels, vs plain UDP", CONN, "BM_UnreliableOneDatagram/1183", "BM_PlainUDP/1183/1200", "rate", PLAIN_GOAL),
    ("unreliable 64 B msgs/s, ONE channel, vs plain UDP", CONN, "BM_UnreliableDatagrams/64/1", "BM_PlainUDP/64/1200", "rate", PLAIN_GOAL),
    ("unreliable 1183 B msgs/s, ONE channel, vs plain UDP", CONN, "BM_UnreliableDatagrams/1183/1", "BM_PlainUDP/1183/1200", "rate", PLAIN_GOAL),
    ("unreliable 64 B msgs/s, ONE channel, vs plain UDP in sendmmsg/recvmmsg", CONN, "BM_UnreliableDatagrams/64/1", "BM_PlainUDPBatched/64/1200", "rate", BATCHED_GOAL),
    ("unreliable 1183 B msgs/s, ONE channel, vs plain UDP in sendmmsg/recvmmsg", CONN, "BM_UnreliableDatagrams/1183/1", "BM_PlainUDPBatched/1183/1200", "rate", BATCHED_GOAL),
    ("packets to decoded 1080p60 frame vs libavcodec alone", "videodecode/bench_videodecode", "BM_PacketsToDecodedFrame1080p60",
     "BM_LibavcodecAlone1080p60", "wall", 0.9),
    ("overlay tray frame, nothing dirty, vs its draws", "overlay/bench_overlay", "BM_OverlayFrameNothingDirty", "BM_SameDrawCallsIssuedDirectly", "overhead", 0.5),
    ("relay router data 1200 B receive vs direct-UDP receive", "knl/bench_knl_relaydata", "BM_RelayRouterDataToRecvDataPacket/iterations:30000", "BM_AnchorUDPReceivedData/iterations:30000", "time", 1 / 1.3),
    ("relay data 1200 B send, nothing due, vs direct-UDP send", "knl/bench_knl_relaysend", "BM_RelaySendDataPacketNothingDue/iterations:30000", "BM_AnchorUDPSendDataPacket/iterations:30000", "time", 1 / 1.3),
    ("relay data 1200 B send, stats inline, vs direct-UDP send", "knl/bench_knl_relaysend", "BM_RelaySendDataPacketInlineStats/iterations:30000", "BM_AnchorUDPSendDataPacket/iterations:30000", "time", 1 / 1.3),
] + [
    # The whole path of one packet, from the sender's SendMessage calls to the receiving
    # application's release (B's periodic ack included), against bare AES-256-GCM seal and open
    # of 1248 bytes: a yardstick of one packet's cipher work, not the same work. The protocol's
    # own work (NULL cipher) at most the yardstick's time, with AES-GCM at most twice.
    ("SNP %s, SendMessage to release, %s cipher, vs GCM seal+open 1248 B (yardstick)" % (what, cipher), SNP,
     "%s/aes:%d/manual_time" % (bench, aes), "BM_AnchorEvpAes256GcmSealOpen1248", "manual", 1.0 if aes == 0 else 0.5)
    for bench, what in (("BM_SnpUnreliable1200", "1200 B unreliable"), ("BM_SnpForty20ByteMessages", "40 x 20 B"),
                        ("BM_SnpReliable1137With64BlockAck", "1137 B reliable + 64-block ack"))
    for aes, cipher in ((0, "NULL"), (1, "AES"))
] + [
    ("SNP 10k small reliable msgs, 1 % loss vs 0 %", SNP, "BM_SnpTenThousandReliableThroughLink/10",
     "BM_SnpTenThousandReliableThroughLink/0", "time", 1 / 1.5),
] + [
    # The networking library against ENet between two processes through tools/netimpair (loss,
    # delay each way): one client process per kind and condition, the kinds of a condition run
    # one after the other in random order, every row of the condition read from those processes.
    # Both clients queue reliable messages only as far as the library's send buffer holds them.
    # Goal: ahead of ENet.
    ("%s vs ENet, %s, %s" % (WIRE_KINDS[kind], what, WIRE_CONDITIONS[cond]), WIRE, (kind, key, cond), ("enet", key, cond),
     "wire", 1.0)
    for cond in WIRE_CONDITIONS for kind in WIRE_KINDS for key, what in WIRE_METRICS
]

# Repetitions of each benchmark inside one process and their least time (seconds); the
# environment may shorten a run on a busy machine.
REPETITIONS_PER_PROCESS = int(os.environ.get("KL_BENCH_REPETITIONS", "3"))
MIN_TIME = os.environ.get("KL_BENCH_MIN_TIME", "0.2")


def run_pair(program, ours, anchor, env=None):
    """One process: both benchmarks interleaved; returns {name: median result} or an error text."""
    names = sorted({ours, anchor})
    pattern = "^(" + "|".join(names) + ")(/real_time)?$"
    try:
        out = subprocess.run(
            [program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % REPETITIONS_PER_PROCESS,
             "--benchmark_min_time=" + MIN_TIME,
             "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true",
             "--benchmark_format=json"],
            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=600,
            env=dict(os.environ, **env) if env else None).stdout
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


def run_wire(program, kinds, cond):
    """One client process per kind for one condition (loss, delay), in random order; returns
    {kind: the row's JSON} or an error text."""
    loss, delay = cond
    order = list(kinds)
    random.shuffle(order)
    got = {}
    for kind in order:
        try:
            out = subprocess.run([program, "--kind", kind, "--loss", loss, "--delay", delay, "--pings", WIRE_PINGS, "--json"],
                                 check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=600).stdout
            got[kind] = json.loads(out.strip().splitlines()[-1])
        except (OSError, subprocess.SubprocessError, ValueError, IndexError) as e:
            return "%s run failed: %s" % (kind, e)
    return got


def wire_ratio(key, ours, anchor):
    """Above 1 when ours is ahead: more goodput, or less time and CPU."""
    a, b = ours[key], anchor[key]
    if a <= 0 or b <= 0:
        return None
    return a / b if key == "reliable_MBps" else b / a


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
    if kind in ("manual", "wall"):
        return b["real_time"] / a["real_time"]
    return a["cpu_time"] / b["cpu_time"] - 1


def figure(kind, results, key=None):
    """The median over the processes of what the row measures, as text."""
    if kind == "wire":
        values = [a[key] for a in results if a[key] >= 0]
        return "%.1f %s" % (statistics.median(values), WIRE_UNITS[key]) if values else "n/a"
    if kind == "rate":
        return "%.1fk/s" % (statistics.median(a["items_per_second"] for a in results) / 1e3)
    field = "real_time" if kind in ("manual", "wall") else "cpu_time"
    return "%.0f %s" % (statistics.median(a[field] for a in results), results[-1]["time_unit"])


def show(kind, r):
    return ("%+.0f%%" % (r * 100)) if kind == "overhead" else ("%.2fx" % r)


def verdict(kind, goal, r, lowest=None):
    """(goal text, verdict) for the median ratio r; a goal with a floor also judges the lowest."""
    if goal is None:
        return "", "(no goal)"
    if kind == "overhead":
        return "<%.0f%%" % (goal * 100), "PASS" if r < goal else "BELOW"
    if isinstance(goal, tuple):
        goal, floor = goal
        low = r if lowest is None else lowest
        return ">=%.1fx,low>=%.1fx" % (goal, floor), "PASS" if r >= goal and low >= floor else "BELOW"
    return ">=%.1fx" % goal, "PASS" if r >= goal else "BELOW"


def load_line():
    """The machine's load as uptime shows it (the table is only as good as the machine was quiet)."""
    try:
        return subprocess.run(["uptime"], check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return "uptime unavailable"


def row_parts(row):
    """(label, program, ours, anchor, kind, goal, environment or None)"""
    return tuple(row) + (None,) * (7 - len(row))


def units_of(chosen):
    """What one process (or, for the wire rows, one set of client processes) measures: a row's
    index, or a wire condition whose chosen rows all come from the same processes."""
    units = []
    for i in chosen:
        label, program, ours, anchor, kind, goal, env = row_parts(ROWS[i])
        unit = ("wire", ours[2]) if kind == "wire" else ("row", i)
        if unit not in units:
            units.append(unit)
    return units


def run_unit(build, unit, chosen, results):
    """Runs one unit and adds its rows' (ours, anchor, ratio, cpu ratio) to results; returns
    {row: error text} for the rows it could not measure."""
    if unit[0] == "row":
        i = unit[1]
        label, program, ours, anchor, kind, goal, env = row_parts(ROWS[i])
        res = run_pair(os.path.join(build, "bench", program), ours, anchor, env)
        if isinstance(res, str):
            return {i: res}
        cpu = cpu_rate_ratio(res[ours], res[anchor]) if kind == "rate" else None
        results[i].append((res[ours], res[anchor], ratio_of(kind, res[ours], res[anchor]), cpu))
        return {}
    rows = [i for i in chosen if row_parts(ROWS[i])[4] == "wire" and ROWS[i][2][2] == unit[1]]
    kinds = sorted({ROWS[i][2][0] for i in rows} | {ROWS[i][3][0] for i in rows})
    res = run_wire(os.path.join(build, "bench", WIRE), kinds, unit[1])
    if isinstance(res, str):
        return {i: res for i in rows}
    errors = {}
    for i in rows:
        (kind, key, _), (anchor, _, _) = ROWS[i][2], ROWS[i][3]
        r = wire_ratio(key, res[kind], res[anchor])
        if r is None:
            errors[i] = "no figure (%s %.1f, %s %.1f)" % (kind, res[kind][key], anchor, res[anchor][key])
        else:
            results[i].append((res[kind], res[anchor], r, None))
    return errors


def print_row(width, i, runs, error):
    """One line of the table; False when the row is below its goal or failed."""
    label, program, ours, anchor, kind, goal, env = row_parts(ROWS[i])
    # A wire row names the figure it compares (its second field), the same in every process.
    key = ours[1] if kind == "wire" else None
    if not runs or error:
        print("%-*s %12s %12s %7s %13s %17s ERROR (%s)" % (width, label, "-", "-", "-", "-", verdict(kind, goal, 0)[0],
                                                         error or "no result"))
        return False
    rs = [r[2] for r in runs]
    med = statistics.median(rs)
    want, v = verdict(kind, goal, med, min(rs))
    ours, anchors = [r[0] for r in runs], [r[1] for r in runs]
    extra = ""
    for counter, text in (("allocs_per_msg", "allocs/msg"), ("allocs_per_pkt", "allocs/packet"), ("allocs_per_frame", "allocs/frame")):
        if counter in ours[-1]:
            extra = "  %s %.3f" % (text, statistics.median(a[counter] for a in ours))
    cpus = [r[3] for r in runs if r[3] is not None]
    if cpus:
        extra = "  cpu %.2fx" % statistics.median(cpus) + extra
    rng = "%s..%s" % (show(kind, min(rs)), show(kind, max(rs)))
    print("%-*s %12s %12s %7s %13s %17s %s%s" % (width, label, figure(kind, ours, key), figure(kind, anchors, key), show(kind, med),
                                              rng, want, v, extra))
    return v != "BELOW"


def main():
    build = sys.argv[1]
    processes = max(5, int(sys.argv[2]) if len(sys.argv) > 2 else 5)
    only = os.environ.get("KL_BENCH_ROWS")
    chosen = [i for i, row in enumerate(ROWS) if not only or re.search(only, row[0])]
    if not chosen:
        sys.exit("no row matches KL_BENCH_ROWS=%s" % only)
    jobs = [u for u in units_of(chosen) for _ in range(processes)]
    random.shuffle(jobs)
    load_before = load_line()
    results = {i: [] for i in range(len(ROWS))}
    errors = {}
    loads = []
    for n, unit in enumerate(jobs):
        loads.append(os.getloadavg()[0])
        name = ROWS[unit[1]][0] if unit[0] == "row" else "library vs ENet, " + WIRE_CONDITIONS[unit[1]]
        print("\r[%d/%d] %-60s" % (n + 1, len(jobs), name[:60]), end="", file=sys.stderr, flush=True)
        for i, e in run_unit(build, unit, chosen, results).items():
            errors.setdefault(i, e)
    print(file=sys.stderr)
    print("load before: %s" % load_before)
    print("load after:  %s" % load_line())
    print("1-minute load average at the start of each process: median %.1f, range %.1f..%.1f (%d cores)"
          % (statistics.median(loads), min(loads), max(loads), os.cpu_count() or 0))
    print("%d processes per row in random order, %d interleaved repetitions of ours and the anchor in each;"
          % (processes, REPETITIONS_PER_PROCESS))
    print("wire rows: one client process per kind and condition each time, the kinds in random order;")
    print("ours, anchor and ratio = medians over the processes, range = lowest..highest ratio;")
    print("verdicts on the median ratio (rates by the wall clock), and where a goal says low>=, on the lowest too;")
    print("cpu = the rate rows' median ratio per CPU second, allocs = median per message")
    width = max(len(ROWS[i][0]) for i in chosen)
    print("%-*s %12s %12s %7s %13s %17s %s" % (width, "path", "ours", "anchor", "ratio", "range", "goal", "verdict"))
    failing = sum(not print_row(width, i, results[i], errors.get(i)) for i in chosen)
    print("%d of %d rows below their goal or failed" % (failing, len(chosen)))
    for i in chosen:
        label, program, ours, anchor, kind, goal, env = row_parts(ROWS[i])
        if kind == "wire" and (ours[1], ours[2]) in WIRE_NOTES:
            print("note: %s: %s" % (label, WIRE_NOTES[(ours[1], ours[2])]))
    if len(chosen) < len(ROWS):
        print("%d rows left out by KL_BENCH_ROWS=%s" % (len(ROWS) - len(chosen), only))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# Two knlecho processes make one P2P connection whose rendezvous signals this fixture carries
# between them (Base64 lines on Unix stream sockets it listens on), dropping 30% of them,
# duplicating and reordering others and delaying all, and decoding each with the classes
# protoc made from the schema (a codec apart from the library's) to check what every signal
# carries. Both ends must reach FindingRoute.
#
#   knl_p2p_signals.py p2p KNLECHO PKI_DIR   two library P2P connections (virtual port 5)
#   knl_p2p_signals.py qrn KNLECHO PKI_DIR   the stream session's relay and P2P transport: each
#                                            line is a transport signal whose qrn entries are the
#                                            library's signals (virtual port 0, no peer identity)
import base64
import os
import random
import select
import socket
import subprocess
import sys
import tempfile
import time

MODE, KNLECHO, PKI = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, PKI)
import kelvonetworkingsockets_messages_pb2 as pb  # noqa: E402

DEADLINE_S = 90
VPORT = 5 if MODE == "p2p" else 0
FINDING_ROUTE = 2
rng = random.Random(20261216)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def check_signal(sender, msg):
    """The field table: what each end sets, and what nobody sets."""
    check(msg.from_identity == "str:" + sender, "%s: from_identity %r" % (sender, msg.from_identity))
    check(msg.HasField("from_connection_id") and msg.from_connection_id != 0, sender + ": from_connection_id")
    check(msg.HasField("ack_reliable_msg"), sender + ": ack_reliable_msg always set")
    check(not msg.HasField("hosted_server_ticket"), sender + ": hosted_server_ticket never")
    check(len(msg.application_messages) == 0, sender + ": application_messages never")
    check(msg.HasField("first_reliable_msg") == (len(msg.reliable_messages) > 0), sender + ": first_reliable_msg")
    check(not msg.HasField("ice_enabled"), sender + ": no ICE transport, no ice_enabled")
    peer = "bob" if sender == "alice" else "alice"
    if MODE == "qrn" and msg.HasField("connect_request"):
        check(not msg.HasField("to_identity"), "the transport's connect requests name no peer")
    else:
        check(msg.to_identity == "str:" + peer, "%s: to_identity %r" % (sender, msg.to_identity))
    if msg.HasField("connect_request"):
        req = msg.connect_request
        check(sender == "alice", "only the connecting end sends connect requests")
        check(req.HasField("cert") and req.HasField("crypt"), "connect request with cert and crypt")
        check(req.to_virtual_port == VPORT and req.from_virtual_port == VPORT, "connect request ports")
        check(not req.HasField("from_fakeip"), "from_fakeip never")
        check(not msg.HasField("to_connection_id"), "no to_connection_id beside a connect request")
    elif not msg.HasField("connection_closed"):
        check(msg.HasField("to_connection_id"), sender + ": to_connection_id without a connect request")
    if msg.HasField("connect_ok"):
        check(sender == "bob", "only the accepting end sends ConnectOK")
        check(msg.connect_ok.HasField("cert") and msg.connect_ok.HasField("crypt"), "ConnectOK with cert and crypt")


def varint(b, i):
    n = shift = 0
    while True:
        n |= (b[i] & 0x7F) << shift
        shift += 7
        i += 1
        if not b[i - 1] & 0x80:
            return n, i


def qrn_entries(b):
    """The qrn entries (field 2, bytes) of a serialized transport signal."""
    out, i = [], 0
    while i < len(b):
        key, i = varint(b, i)
        field, wire = key >> 3, key & 7
        check(wire == 2, "transport signal: only length-delimited fields")
        n, i = varint(b, i)
        if field == 2:
            out.append(b[i:i + n])
        i += n
    return out


def rendezvous_of(line):
    raw = base64.b64decode(line)
    return qrn_entries(raw) if MODE == "qrn" else [raw]


def command(name, path):
    if MODE == "qrn":
        mode = ["--qrn-transport", "connect" if name == "alice" else "accept"]
    elif name == "alice":
        mode = ["--p2p-connect", "str:bob", str(VPORT)]
    else:
        mode = ["--p2p-listen", str(VPORT)]
    return [KNLECHO] + mode + ["--signals", path, "--pki", PKI, "--leaf", name]


def state_of(line):
    """The library connection's state in a knlecho state line, or None."""
    parts = line.split()
    if MODE == "qrn" and len(parts) >= 3 and parts[0] == "transport":
        return int(parts[2])
    if MODE == "p2p" and len(parts) >= 2 and parts[0] == "state":
        return int(parts[1])
    return None


def main():
    tmp = tempfile.mkdtemp(prefix="knl-p2p-")
    procs, conns, listeners = {}, {}, {}
    try:
        for name in ("alice", "bob"):
            path = os.path.join(tmp, name + ".sock")
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.bind(path)
            s.listen(1)
            listeners[name] = s
            procs[name] = subprocess.Popen(command(name, path), stdout=subprocess.PIPE, text=True)
        for name, s in listeners.items():
            s.settimeout(30)
            conns[name], _ = s.accept()
            conns[name].setblocking(False)
        partial = {"alice": b"", "bob": b""}
        in_flight = []  # (due time, receiver, line)
        states = {"alice": [], "bob": []}
        counts = {"alice": 0, "bob": 0, "dropped": 0}
        start = time.monotonic()
        while time.monotonic() - start < DEADLINE_S:
            if all(FINDING_ROUTE in states[n] for n in states):
                break
            readable, _, _ = select.select(list(conns.values()) + [p.stdout for p in procs.values()], [], [], 0.01)
            for name, p in procs.items():
                if p.stdout in readable:
                    state = state_of(p.stdout.readline())
                    if state is not None:
                        states[name].append(state)
            for name, c in conns.items():
                if c not in readable:
                    continue
                data = c.recv(65536)
                check(data != b"", name + " closed its signal socket")
                partial[name] += data
                while b"\n" in partial[name]:
                    line, partial[name] = partial[name].split(b"\n", 1)
                    for raw in rendezvous_of(line):
                        msg = pb.CMsgKelvoNetworkingP2PRendezvous()
                        msg.ParseFromString(raw)
                        check_signal(name, msg)
                        counts[name] += 1
                    peer = "bob" if name == "alice" else "alice"
                    if rng.random() < 0.3:
                        counts["dropped"] += 1
                        continue
                    for _ in range(2 if rng.random() < 0.2 else 1):
                        in_flight.append((time.monotonic() + rng.uniform(0, 0.15), peer, line))
            now = time.monotonic()
            due = sorted([f for f in in_flight if f[0] <= now], key=lambda f: f[0])
            in_flight = [f for f in in_flight if f[0] > now]
            for _, receiver, line in due:
                conns[receiver].sendall(line + b"\n")
        for name in states:
            check(FINDING_ROUTE in states[name], "%s reached FindingRoute (states %s)" % (name, states[name]))
        check(counts["alice"] > 0 and counts["bob"] > 0, "both ends signalled")
        print("signals: alice %d, bob %d, dropped %d" % (counts["alice"], counts["bob"], counts["dropped"]))
    finally:
        for c in conns.values():
            c.close()
        for p in procs.values():
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        for s in listeners.values():
            s.close()
        for f in os.listdir(tmp):
            os.unlink(os.path.join(tmp, f))
        os.rmdir(tmp)
    for p in procs.values():
        check(p.returncode == 0, "knlecho exit status %s" % p.returncode)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


sys.exit(main())

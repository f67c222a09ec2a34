#!/usr/bin/python3
# Two knlecho processes make one P2P connection whose rendezvous signals this fixture carries
# between them (Base64 lines on Unix stream sockets it listens on), dropping 30% of them,
# duplicating and reordering others and delaying all, and decoding each with the classes
# protoc made from the schema (a codec apart from the library's) to check what every signal
# carries. Both ends must reach FindingRoute.
#
#   knl_p2p_signals.py KNLECHO PKI_DIR
import base64
import os
import random
import select
import socket
import subprocess
import sys
import tempfile
import time

KNLECHO, PKI = sys.argv[1], sys.argv[2]
sys.path.insert(0, PKI)
import kelvonetworkingsockets_messages_pb2 as pb  # noqa: E402

DEADLINE_S = 90
VPORT = 5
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
            mode = ["--p2p-connect", "str:bob", str(VPORT)] if name == "alice" else ["--p2p-listen", str(VPORT)]
            procs[name] = subprocess.Popen([KNLECHO] + mode + ["--signals", path, "--pki", PKI, "--leaf", name],
                                           stdout=subprocess.PIPE, text=True)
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
                    line = p.stdout.readline()
                    if line.startswith("state "):
                        states[name].append(int(line.split()[1]))
            for name, c in conns.items():
                if c not in readable:
                    continue
                data = c.recv(65536)
                check(data != b"", name + " closed its signal socket")
                partial[name] += data
                while b"\n" in partial[name]:
                    line, partial[name] = partial[name].split(b"\n", 1)
                    msg = pb.CMsgKelvoNetworkingP2PRendezvous()
                    msg.ParseFromString(base64.b64decode(line))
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

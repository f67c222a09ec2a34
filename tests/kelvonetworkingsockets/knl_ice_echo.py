#!/usr/bin/python3
# Two knlecho processes, each in a network namespace this fixture makes (kl-ie-<pid>-a with
# 10.0.1.2/24, kl-ie-<pid>-b with 10.0.1.3/24, joined by a veth pair), make one P2P connection
# over ICE; this fixture carries their rendezvous signals (Base64 lines on Unix stream sockets).
# "own": both ends on the library's own ICE; "module": the connecting end on the ICE module
# stand-in (loaded by absolute path), the accepting end on own ICE. Both ends must reach Connected over the ICE route (route kind 4) and the
# connecting end must get 10,000 numbered reliable messages back intact and in order.
# Without network namespaces the test is skipped (exit 77; tests/common/testneeds.py). Namespaces
# are removed at the end.
#
#   knl_ice_echo.py own KNLECHO PKI_DIR
#   knl_ice_echo.py module KNLECHO PKI_DIR MODULE_PATH
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

# The shared helper is imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import testneeds  # noqa: E402

MODE, KNLECHO, PKI = sys.argv[1], sys.argv[2], sys.argv[3]
MODULE = sys.argv[4] if MODE == "module" else None
DEADLINE_S = 120
CONNECTED = 3
N_ECHO = 10000
PREFIX = "kl-ie-%d" % os.getpid()
NS = {"alice": PREFIX + "-a", "bob": PREFIX + "-b"}
ADDR = {"alice": "10.0.1.2/24", "bob": "10.0.1.3/24"}
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def ip(*args):
    subprocess.run(["ip"] + list(args), check=True)


def make_namespaces():
    for name, ns in NS.items():
        ip("netns", "add", ns)
        ip("-n", ns, "link", "set", "lo", "up")
    ip("link", "add", PREFIX + "a", "netns", NS["alice"], "type", "veth", "peer", "name", PREFIX + "b", "netns",
       NS["bob"])
    for name, ns in NS.items():
        dev = PREFIX + ("a" if name == "alice" else "b")
        ip("-n", ns, "addr", "add", ADDR[name], "dev", dev)
        ip("-n", ns, "link", "set", dev, "up")


def remove_namespaces():
    for ns in NS.values():
        subprocess.run(["ip", "netns", "del", ns], stderr=subprocess.DEVNULL)


def command(name, path):
    mode = ["--p2p-connect", "str:bob", "5"] if name == "alice" else ["--p2p-listen", "5"]
    if MODULE and name == "alice":
        ice = ["--ice-impl", "2", "--ice-module", MODULE]
    else:
        ice = ["--ice-impl", "1"]
    return ["ip", "netns", "exec", NS[name], KNLECHO] + mode + [
        "--signals", path, "--pki", PKI, "--leaf", name] + ice + [
        "--ice-enable", "2", "--timeout-initial", "60000", "--echo", str(N_ECHO)]


def run(tmp):
    procs, conns, listeners = {}, {}, {}
    try:
        for name in ("alice", "bob"):
            path = os.path.join(tmp, name + ".sock")
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.bind(path)
            s.listen(1)
            listeners[name] = s
            env = dict(os.environ)
            if os.environ.get("KNL_ICE_ECHO_LOGDIR"):  # library logs for a person looking into a failure
                env["KELVONETWORKINGSOCKETS_LOG_LEVEL"] = "4"
                env["KELVONETWORKINGSOCKETS_LOG_FILE"] = os.path.join(os.environ["KNL_ICE_ECHO_LOGDIR"], name + ".log")
            procs[name] = subprocess.Popen(command(name, path), stdout=subprocess.PIPE, text=True, env=env)
        for name, s in listeners.items():
            s.settimeout(30)
            conns[name], _ = s.accept()
            conns[name].setblocking(False)
        partial = {"alice": b"", "bob": b""}
        states = {"alice": [], "bob": []}
        descriptions = {"alice": "", "bob": ""}
        echoed = False
        start = time.monotonic()
        while time.monotonic() - start < DEADLINE_S and not echoed:
            readable, _, _ = select.select(list(conns.values()) + [p.stdout for p in procs.values()], [], [], 0.05)
            for name, p in procs.items():
                if p.stdout not in readable:
                    continue
                line = p.stdout.readline()
                parts = line.split(None, 2)
                if len(parts) >= 2 and parts[0] == "state":
                    states[name].append(int(parts[1]))
                    descriptions[name] = parts[2].strip() if len(parts) > 2 else ""
                elif line.startswith("echoed %d" % N_ECHO):
                    echoed = True
                elif line.startswith("echo mismatch"):
                    check(False, name + ": " + line.strip())
                    echoed = True
            for name, c in conns.items():
                if c not in readable:
                    continue
                data = c.recv(65536)
                if not data:
                    check(False, name + " closed its signal socket")
                    return
                partial[name] += data
                peer = "bob" if name == "alice" else "alice"
                while b"\n" in partial[name]:
                    line, partial[name] = partial[name].split(b"\n", 1)
                    conns[peer].sendall(line + b"\n")
        for name in states:
            check(CONNECTED in states[name], "%s reached Connected (states %s)" % (name, states[name]))
            check("ICE" in descriptions[name], "%s on the ICE transport (%s)" % (name, descriptions[name]))
        check(echoed, "alice got %d messages back" % N_ECHO)
    finally:
        for c in conns.values():
            c.close()
        for p in procs.values():
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        for s in listeners.values():
            s.close()
        for p in procs.values():
            check(p.returncode == 0, "knlecho exit status %s" % p.returncode)


def main():
    testneeds.exit_unless("netns", testneeds.makes_network_namespaces(),
                          "the two ends run in network namespaces of their own")
    tmp = tempfile.mkdtemp(prefix="knl-ice-")
    try:
        make_namespaces()
        run(tmp)
    finally:
        remove_namespaces()
        for f in os.listdir(tmp):
            os.unlink(os.path.join(tmp, f))
        os.rmdir(tmp)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("%s: both ends Connected, %d messages echoed" % (MODE, N_ECHO))
    return 1 if failures else 0


sys.exit(main())

#!/usr/bin/env python3
"""An AF_PACKET tap for the TURN tests, checking our STUN bytes on their own.

knl_stun_tap.py IFACE CLIENT_IP SERVER_IP USER REALM PASSWORD

Run inside the test's network namespace. Prints "ready" once the tap is bound, then records
every UDP datagram between CLIENT_IP and SERVER_IP port 3478 seen leaving IFACE until stdin
closes. Then it checks the client's messages with python's own hmac, hashlib and zlib and prints
one line per finding, "ok" or "FAIL ...", and finally "done":
  - every MESSAGE-INTEGRITY verifies with the long-term key MD5(user:realm:password), and every
    FINGERPRINT with CRC-32 xor 0x5354554e;
  - after the first 401 answer to an Allocate, one further Allocate transaction, keyed, whose
    attributes are REQUESTED-TRANSPORT, USERNAME, REALM, NONCE, MESSAGE-INTEGRITY, FINGERPRINT in
    that order, answered with success; or, when the server answered it 438 (stale nonce), one
    more such transaction with the new nonce (the one retry a 438 allows).
"""
import hashlib
import hmac
import select
import socket
import struct
import sys
import zlib

ALLOCATE_REQUEST, ALLOCATE_SUCCESS, ALLOCATE_ERROR = 0x0003, 0x0103, 0x0113
ATTR_NAMES = {0x0019: "REQUESTED-TRANSPORT", 0x0006: "USERNAME", 0x0014: "REALM", 0x0015: "NONCE",
              0x0008: "MESSAGE-INTEGRITY", 0x8028: "FINGERPRINT", 0x0009: "ERROR-CODE"}
KEYED_ALLOCATE = ["REQUESTED-TRANSPORT", "USERNAME", "REALM", "NONCE", "MESSAGE-INTEGRITY", "FINGERPRINT"]


def capture(iface, client, server):
    tap = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x0003))
    tap.bind((iface, 0))
    print("ready", flush=True)
    frames = []
    while True:
        readable, _, _ = select.select([tap, sys.stdin], [], [])
        if tap in readable:
            data, addr = tap.recvfrom(65536)
            if addr[2] == socket.PACKET_OUTGOING:
                frames.append(data)
        if sys.stdin in readable and not sys.stdin.buffer.read1(4096):
            # Everything sent before stdin closed is already queued on the tap (a busy machine
            # may not have let us read it yet): take it before stopping.
            tap.setblocking(False)
            while True:
                try:
                    data, addr = tap.recvfrom(65536)
                except BlockingIOError:
                    break
                if addr[2] == socket.PACKET_OUTGOING:
                    frames.append(data)
            break
    datagrams = []  # (from client, STUN bytes) in wire order
    for f in frames:
        ip = f[14:]
        if len(ip) < 28 or ip[0] >> 4 != 4 or ip[9] != 17:
            continue
        ihl = (ip[0] & 15) * 4
        src, dst = socket.inet_ntoa(ip[12:16]), socket.inet_ntoa(ip[16:20])
        sport, dport, ulen = struct.unpack("!HHH", ip[ihl:ihl + 6])
        payload = ip[ihl + 8:ihl + ulen]
        if src == client and dst == server and dport == 3478:
            datagrams.append((True, payload))
        elif src == server and dst == client and sport == 3478:
            datagrams.append((False, payload))
    return datagrams


def attributes(msg):
    """[(type, offset of the attribute header, value)] of a STUN message."""
    out, i = [], 20
    end = 20 + struct.unpack("!H", msg[2:4])[0]
    while i + 4 <= min(end, len(msg)):
        t, n = struct.unpack("!HH", msg[i:i + 4])
        out.append((t, i, msg[i + 4:i + 4 + n]))
        i += 4 + n + (-n % 4)
    return out


def error_code(msg):
    """The ERROR-CODE of a STUN message as a number, or None."""
    codes = [v for t, _, v in attributes(msg) if t == 0x0009]
    return codes[0][2] * 100 + codes[0][3] if codes and len(codes[0]) >= 4 else None


def with_length(msg, upto, extra):
    """The message's first upto bytes with the length field covering upto - 20 + extra."""
    return msg[:2] + struct.pack("!H", upto - 20 + extra) + msg[4:upto]


def main():
    iface, client, server, user, realm, password = sys.argv[1:7]
    key = hashlib.md5(f"{user}:{realm}:{password}".encode()).digest()
    datagrams = capture(iface, client, server)
    ours = [m for c, m in datagrams if c and len(m) >= 20 and m[4:8] == b"\x21\x12\xa4\x42"]
    n_integrity = n_fingerprint = 0
    for m in ours:
        for t, off, v in attributes(m):
            if t == 0x0008:
                want = hmac.new(key, with_length(m, off, 24), hashlib.sha1).digest()
                n_integrity += 1
                if v != want:
                    print(f"FAIL integrity of type 0x{m[0] << 8 | m[1]:04x}")
            elif t == 0x8028:
                want = struct.pack("!I", (zlib.crc32(with_length(m, off, 8)) ^ 0x5354554E) & 0xFFFFFFFF)
                n_fingerprint += 1
                if v != want:
                    print(f"FAIL fingerprint of type 0x{m[0] << 8 | m[1]:04x}")
    print(f"ok integrity {n_integrity} fingerprint {n_fingerprint}")
    # The Allocate transactions after the first 401, in order, and the server's answer to each.
    seen_401, after, answers = False, [], {}
    for c, m in datagrams:
        if len(m) < 20:
            continue
        mtype = struct.unpack("!H", m[0:2])[0]
        if not c and mtype == ALLOCATE_ERROR and not seen_401:
            seen_401 = error_code(m) == 401
        elif c and mtype == ALLOCATE_REQUEST and seen_401 and m[8:20] not in [x[8:20] for x in after]:
            after.append(m)
        elif not c and mtype in (ALLOCATE_SUCCESS, ALLOCATE_ERROR) and m[8:20] not in answers:
            answers[m[8:20]] = "success" if mtype == ALLOCATE_SUCCESS else "error %s" % error_code(m)
    said = "; ".join("%s answered %s" % (m[8:11].hex(), answers.get(m[8:20], "nothing")) for m in after)
    if not seen_401:
        print("FAIL no 401 answer seen")
    elif not after or len(after) > 2 or answers.get(after[-1][8:20]) != "success" or \
            any(answers.get(m[8:20]) != "error 438" for m in after[:-1]):
        print(f"FAIL {len(after)} Allocate transactions after the 401: {said}")
    else:
        if len(after) == 2:
            print("ok one retry after a 438: " + said)
        orders = [[ATTR_NAMES.get(t, f"0x{t:04x}") for t, _, _ in attributes(m)] for m in after]
        wrong = [o for o in orders if o != KEYED_ALLOCATE]
        print("ok allocate " + " ".join(orders[-1]) if not wrong else "FAIL order " + " ".join(wrong[0]))
    print("done", flush=True)


if __name__ == "__main__":
    main()

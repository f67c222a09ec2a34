#!/usr/bin/python3
"""Sends numbered UDP datagrams to a test's socket.

--count N datagrams of --size bytes (the first 4 bytes are the sequence number, big-endian),
with IP_TOS / IPV6_TCLASS set to --tos when it is 0 or more. With --window W the sender waits
after every W datagrams for a reply datagram from the receiver before going on (at most 2 s),
so a receiver that reads in bursts loses nothing. With --flood S it sends for S seconds as fast
as it can instead. Prints "sent <n>" at the end.
"""
import argparse
import socket
import struct
import time

p = argparse.ArgumentParser()
p.add_argument("--host", required=True)
p.add_argument("--port", type=int, required=True)
p.add_argument("--count", type=int, default=1)
p.add_argument("--size", type=int, default=32)
p.add_argument("--tos", type=int, default=-1)
p.add_argument("--window", type=int, default=0)
p.add_argument("--flood", type=float, default=0.0)
p.add_argument("--bind-port", type=int, default=0)
a = p.parse_args()

family = socket.AF_INET6 if ":" in a.host else socket.AF_INET
s = socket.socket(family, socket.SOCK_DGRAM)
s.bind(("::" if family == socket.AF_INET6 else "0.0.0.0", a.bind_port))
if a.tos >= 0:
    if family == socket.AF_INET6:
        s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_TCLASS, a.tos)
    else:
        s.setsockopt(socket.IPPROTO_IP, socket.IP_TOS, a.tos)
s.settimeout(2.0)
dest = (a.host, a.port)
pad = b"\x00" * max(0, a.size - 4)
sent = 0
if a.flood > 0:
    end = time.monotonic() + a.flood
    while time.monotonic() < end:
        try:
            s.sendto(struct.pack(">I", sent) + pad, dest)
            sent += 1
        except OSError:
            pass
else:
    for i in range(a.count):
        s.sendto(struct.pack(">I", i) + pad, dest)
        sent += 1
        if a.window and (i + 1) % a.window == 0 and i + 1 < a.count:
            try:
                s.recvfrom(64)
            except socket.timeout:
                pass
print("sent", sent, flush=True)

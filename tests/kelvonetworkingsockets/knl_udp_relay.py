#!/usr/bin/python3
"""A UDP relay between a direct-UDP client and its server that records every datagram.

Listens on --listen-host (port 0: any free one) and prints "relay on PORT" once ready; the first
sender becomes the client, every datagram from it goes to --target HOST:PORT and every datagram
from the target goes back to the client. Each datagram is logged to --log as one line
"c2s|s2c LENGTH HEX". With --inject-noconnection N, after N data packets from the server the
relay sends the client a NoConnection (lead byte 37) whose from_connection_id is the server's
connection id and whose to_connection_id is the client's, both read from data-packet headers
(byte 1..4 is the receiver's id), built here by hand: field 2 and field 3, fixed32 each. With
--log-head N only the first N bytes of each datagram go into the log (the length stays the
datagram's): a run that moves many megabytes then writes a small log, and the relay spends its
time relaying. Its sockets ask for deep buffers (as far as the system allows), so that a relay
left unscheduled for a while on a busy machine drops less of what a fixed-rate sender sends.
Runs until killed.
"""
import argparse
import select
import socket
import struct

p = argparse.ArgumentParser()
p.add_argument("--listen-host", default="127.0.0.1")
p.add_argument("--target", required=True)
p.add_argument("--log", required=True)
p.add_argument("--inject-noconnection", type=int, default=0)
p.add_argument("--log-head", type=int, default=0)
a = p.parse_args()
SOCKET_BUFFER = 4 * 1024 * 1024

thost, tport = a.target.rsplit(":", 1)
thost = thost.strip("[]")
family = socket.AF_INET6 if ":" in a.listen_host else socket.AF_INET
front = socket.socket(family, socket.SOCK_DGRAM)
front.bind((a.listen_host, 0))
back = socket.socket(socket.AF_INET6 if ":" in thost else socket.AF_INET, socket.SOCK_DGRAM)
back.connect((thost, int(tport)))
# Non-blocking: once the server is gone, select reports the back socket readable for the pending
# ICMP error, but a send may consume that error first, and a blocking recv would then wait for
# ever and stop the relay.
back.setblocking(False)
front.setblocking(False)
for sock in (front, back):
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, SOCKET_BUFFER)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, SOCKET_BUFFER)
log = open(a.log, "w", buffering=1)


def record(direction, data):
    shown = data[:a.log_head] if a.log_head > 0 else data
    log.write("%s %d %s\n" % (direction, len(data), shown.hex()))
print("relay on %d" % front.getsockname()[1], flush=True)

client = None
ids = {"client": None, "server": None}
server_data = 0
injected = False
while True:
    r, _, _ = select.select([front, back], [], [])
    if front in r:
        try:
            data, addr = front.recvfrom(65536)
        except OSError:
            data = None
    if front in r and data is not None:
        client = addr
        record("c2s", data)
        if data and data[0] & 0x80 and len(data) >= 5:
            ids["server"] = struct.unpack("<I", data[1:5])[0]
        try:
            back.send(data)
        except OSError:
            pass
    if back in r:
        try:
            data = back.recv(65536)
        except OSError:
            continue  # the server is gone (ICMP port unreachable), or nothing was there after all
        record("s2c", data)
        if data and data[0] & 0x80 and len(data) >= 5:
            ids["client"] = struct.unpack("<I", data[1:5])[0]
            server_data += 1
        if client:
            try:
                front.sendto(data, client)
            except OSError:
                pass  # a full socket buffer drops the datagram, as a network would
        if (a.inject_noconnection and not injected and server_data >= a.inject_noconnection
                and ids["client"] and ids["server"] and client):
            msg = bytes([37, 0x15]) + struct.pack("<I", ids["server"]) + bytes([0x1D]) + struct.pack("<I", ids["client"])
            try:
                front.sendto(msg, client)
            except OSError:
                pass
            log.write("inj %d %s\n" % (len(msg), msg.hex()))
            injected = True

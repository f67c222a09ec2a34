#!/usr/bin/python3
"""Relay router stand-in: serves the routers of several POPs on loopback addresses.

Usage: qrnrouter.py SCHEMADIR SCRIPT.json

It reads ping requests byte by byte against the request table of the relay client (its own
reading, independent of the client's code) and answers each with a RouterPingReply made by the
classes that `protoc --python_out` builds from the relay schema. The script names the POPs and
their routers; each router has a reply delay and switches. An X25519 key pair made here gives
the document's relay_public_key. The script's "doc_out" receives the relay network
configuration document that lists the routers; "log" receives one JSON line per datagram.

Script:
  {"revision": 7, "doc_out": PATH, "log": PATH,
   "pops": {"abc": {"tier": 0, "ping_only": false,
                    "routers": [{"ip": "127.0.0.11", "port": 27016, "delay_ms": 5, ...}]}},
   "control_ip": "127.0.0.1"}
Router keys (all optional, and all settable on the control port):
  delay_ms, source_delays [{"prefix": "127.0.0.", "port": 0, "delay_ms": N}],
  silent, wrong_cookie, unequal_lists, garbage, diagnostic (text), timestamp_offset_us,
  latencies {"def": 30}, latencies_partial, latencies_p2p {"ghi": 20}, alt_addresses
  [{"ipv4": "127.0.0.21", "port": 27020, "id": "x"}], alt_partial, penalty,
  seconds_until_shutdown, route_exceptions [{"pop": "xyz", "flags": 1, "penalty": 5}],
  no_challenge, client_addr ("IP:PORT" the client pings when a relay such as tools/netimpair
  stands in front of this router; the request is checked against that address),
  forward_delay_ms (every datagram a session forwards to its client leaves that many
  milliseconds later), forward_jitter_ms (and up to that many more, uniformly drawn, in order),
  forward_reorder (the share, 0 to 1, of those
  datagrams held on their own: later ones may overtake them).
Control port (UDP, on control_ip, default 127.0.0.1): one JSON object per datagram:
  {"router": "IP:PORT", "set": {...}}  changes router keys;
  {"stats": true}                      answers with the request counts per router.
  {"router": "IP:PORT", "send": {"to": "IP:PORT", "kind": K, "count": N, "interval_ms": M, ...}}
      sends N datagrams (default 1) from that router to a client, M ms apart (default 0). K is
      "nosession", "connection_closed", "no_connection", "bad_route", "ping_sample_request" or
      "diagnostic" (a control
      message whose fields are the other keys, e.g. "connection_id", "text", "severity"), "data"
      (a router-to-client data packet: "connection_id", "flags", "e2e_seq", "relay_seq" and a
      "payload_hex"), or "raw" ("hex"). Answers "ok" once the last one is out.
Client-to-router data packets (lead 0xA0..0xBF) are read byte by byte and logged as
{"router", "from", "client_data": {lead, e2e_seq, relay_seq, connection_id, stats (decoded),
time_since_prev, chunk_length}}.
A P2PSessionRequest (24) is checked as a router would (Ed25519 signature over `body` with the
certificate's key, a challenge this router issued at most 10 s ago, the peer identity deciphered
with the POP's own X25519 key (pop "own_key": true) or the network's), logged as
{"router", "from", "msg_id": 24, "session_request": {...}} and answered, as the router's "grant"
says ("ok" default, "nosession", "none"), with P2PSessionEstablished (a 16-byte token,
seq_num_r2c = "grant_seq", default 1, 0 leaves it out) or NoSession.
Granted sessions forward between the routers of this process: a client's statistics (26) give
its session's forward target (another session's token) and are answered with the relay ack
(held-time "ack_hold_ms", default 0) and the forward-target ack, or P2PBadRoute for a token no
router granted; their end-to-end parts go on to the target's session as router statistics, and
a client's data (0xA0) goes on as router data (0x40) with the target session's relay number, the
inline end-to-end parts and both TimeSincePrev values; ConnectionClosed and NoConnection go on
to the target's connection. A "silent" router logs what comes but answers nothing and forwards
nothing.
Other datagrams from a client that are not ping requests are control messages: each is decoded by its
id byte (ConnectionClosed, NoConnection, ClientSwitchedPrimary, P2PSessionRequest,
ClientPingSampleReply, P2PStats) and logged as {"router", "from", "msg_id", "msg": {fields}};
ConnectionClosed and NoConnection also as "routing_summary": {"ice": bool, "qrn": {fields, POP
ids as codes}} (null when the message carries no summary).
Prints "qrnrouter control PORT" once every socket listens.
"""
import heapq
import json
import os
import random
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

import hashlib

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import ed25519, x25519
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

schema_dir, script_path = sys.argv[1], sys.argv[2]
gen_dir = tempfile.mkdtemp(prefix="qrnrouter-")
try:
    subprocess.run(["protoc", "--python_out=" + gen_dir, "-I", schema_dir,
                    os.path.join(schema_dir, "kelvodatagram_messages_qrn.proto"),
                    os.path.join(schema_dir, "kelvonetworkingsockets_messages_certs.proto"),
                    os.path.join(schema_dir, "kelvonetworkingsockets_messages.proto")], check=True)
    sys.path.insert(0, gen_dir)
    import kelvodatagram_messages_qrn_pb2 as qrn  # noqa: E402
    import kelvonetworkingsockets_messages_pb2 as knl  # noqa: E402
    import kelvonetworkingsockets_messages_certs_pb2 as certs  # noqa: E402
finally:
    shutil.rmtree(gen_dir, ignore_errors=True)

with open(script_path) as f:
    script = json.load(f)
revision = int(script.get("revision", 7))
log_file = open(script["log"], "a") if script.get("log") else None


def pop_id(code):
    b = code.encode()
    v = (b[0] << 16) | (b[1] << 8) | b[2]
    if len(b) > 3:
        v |= b[3] << 24
    return v


def pop_code(v):
    """The POP code of an id (pop_id read back)."""
    b = bytes([(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF]) + (bytes([v >> 24]) if v >> 24 else b"")
    return b.decode("latin-1")


def routing_summary(data):
    """The routing summary a client's ConnectionClosed (20) or NoConnection (21) carries, its POP
    ids as codes: {"qrn": {...}, "ice": bool}, or None when the message has none."""
    m = CLIENT_MESSAGES[data[0]].FromString(data[1:])
    if not m.HasField("p2p_routing_summary"):
        return None
    s = m.p2p_routing_summary
    out = {"ice": s.HasField("ice")}
    if s.HasField("qrn"):
        q = {}
        for f, v in s.qrn.ListFields():
            q[f.name] = pop_code(v) if f.name.endswith(("_pop_local", "_pop_remote")) else v
        out["qrn"] = q
    return out


def ip_int(text):
    return struct.unpack(">I", socket.inet_aton(text))[0]


def log(rec):
    if log_file:
        log_file.write(json.dumps(rec) + "\n")
        log_file.flush()


def check_request(data, ip, port):
    """The request table: returns (faults, decoded fields)."""
    faults = []
    fields = {}
    if len(data) not in (100, 1300):
        faults.append("length %d" % len(data))
        return faults, fields
    fields["length"] = len(data)
    if data[0] != 0x01:
        faults.append("id %d" % data[0])
    want1 = 0x82 if len(data) == 100 else 0x02
    fields["flags"] = data[1]
    if data[1] != want1:
        faults.append("byte1 0x%02x for length %d" % (data[1], len(data)))
    if data[2:8] != b"qrping":
        faults.append("magic %r" % data[2:8])
    ts, cookie, zero, rev, xip = struct.unpack_from("<IIIII", data, 8)
    xport, thirteen = struct.unpack_from("<HH", data, 28)
    fields.update(timestamp=ts, cookie=cookie, revision=rev)
    if zero != 0:
        faults.append("bytes 16-19 %d" % zero)
    if rev != revision:
        faults.append("revision %d" % rev)
    if xip != (ip_int(ip) ^ cookie):
        faults.append("ip xor cookie 0x%08x" % xip)
    if xport != ((cookie & 0xFFFF) ^ port):
        faults.append("port xor cookie 0x%04x" % xport)
    if thirteen != 13:
        faults.append("bytes 30-31 %d" % thirteen)
    if data[32] != 0 or data[33] != 0:
        faults.append("bytes 32-33 %d %d" % (data[32], data[33]))
    if any(data[34:]):
        faults.append("padding not zero")
    if not (1 <= cookie <= 0x3FFFFFFF):
        faults.append("cookie out of range %d" % cookie)
    return faults, fields


class Router:
    def __init__(self, code, spec):
        self.code = code
        self.ip = spec["ip"]
        self.port = int(spec["port"])
        self.spec = dict(spec)
        self.requests = 0
        self.bad = 0
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((self.ip, self.port))
        self.sock.setblocking(False)
        self.challenges = {}  # challenge -> when it was issued
        self.tokens = {}  # routing token -> the session it names
        self.sessions = {}  # (client address, connection id) -> Session
        self.key = None  # the POP's own X25519 private key, when it has one
        self.last_forward_due = 0.0  # when the latest forwarded datagram held back leaves

    def name(self):
        return "%s:%d" % (self.ip, self.port)

    def client_addr(self):
        """The address the client sends to: this router's, or a relay's in front of it."""
        text = self.spec.get("client_addr")
        if not text:
            return self.ip, self.port
        ip, _, port = text.rpartition(":")
        return ip, int(port)

    def delay_for(self, addr):
        delay = float(self.spec.get("delay_ms", 0))
        for rule in self.spec.get("source_delays", []):
            if addr[0].startswith(rule.get("prefix", "")) and rule.get("port", 0) in (0, addr[1]):
                delay = float(rule["delay_ms"])
        return delay / 1000.0

    def reply(self, fields, addr):
        s = self.spec
        if s.get("garbage"):
            return b"\x02\xff\xff\xff\xff\xff\xff"
        if s.get("diagnostic"):
            return bytes([8]) + knl.CMsgKelvoDatagramDiagnostic(severity=3, text=s["diagnostic"]).SerializeToString()
        m = qrn.CMsgKelvoDatagramRouterPingReply()
        m.client_timestamp = (fields["timestamp"] + int(s.get("timestamp_offset_us", 0))) & 0xFFFFFFFF
        m.client_cookie = (fields["cookie"] ^ 0x5A5A) if s.get("wrong_cookie") else fields["cookie"]
        if not s.get("no_challenge"):
            m.challenge = random.getrandbits(64) | 1
            self.challenges[m.challenge] = time.monotonic()
            m.server_time = int(time.time()) & 0xFFFFFFFF or 1
            m.your_public_ip = ip_int(addr[0])
            m.your_public_port = addr[1]
        flags = 0
        for code, ping in s.get("latencies", {}).items():
            m.latency_datacenter_ids.append(pop_id(code))
            m.latency_ping_ms.append(int(ping))
        if s.get("unequal_lists"):
            m.latency_ping_ms.append(1)
        for code, ping in s.get("latencies_p2p", {}).items():
            m.latency_datacenter_ids_p2p.append(pop_id(code))
            m.latency_ping_ms_p2p.append(int(ping))
        if s.get("latencies_partial"):
            flags |= 1
        for a in s.get("alt_addresses", []):
            alt = m.alt_addresses.add()
            if "ipv4" in a:
                alt.ipv4 = ip_int(a["ipv4"])
            alt.port = int(a["port"])
            alt.id = a.get("id", "")
            if "protocol" in a:
                alt.protocol = int(a["protocol"])
        if s.get("alt_partial"):
            flags |= 2
        if flags:
            m.flags = flags
        if "penalty" in s:
            m.scoring_penalty_relay_cluster = int(s["penalty"])
        if "seconds_until_shutdown" in s:
            m.seconds_until_shutdown = int(s["seconds_until_shutdown"])
        for ex in s.get("route_exceptions", []):
            e = m.route_exceptions.add()
            e.data_center_id = pop_id(ex["pop"])
            e.flags = int(ex.get("flags", 0))
            e.penalty = int(ex.get("penalty", 0))
        return bytes([2]) + m.SerializeToString()


from google.protobuf import json_format  # noqa: E402

CLIENT_MESSAGES = {
    15: qrn.CMsgKelvoDatagramClientPingSampleReply,
    16: qrn.CMsgKelvoDatagramClientSwitchedPrimary,
    20: qrn.CMsgKelvoDatagramConnectionClosed,
    21: qrn.CMsgKelvoDatagramNoConnection,
    24: qrn.CMsgKelvoDatagramP2PSessionRequest,
    26: qrn.CMsgKelvoDatagramConnectionStatsP2PClientToRouter,
}
SEND_MESSAGES = {
    "nosession": (7, qrn.CMsgKelvoDatagramNoSessionRelayToClient),
    "connection_closed": (20, qrn.CMsgKelvoDatagramConnectionClosed),
    "no_connection": (21, qrn.CMsgKelvoDatagramNoConnection),
    "bad_route": (28, qrn.CMsgKelvoDatagramP2PBadRouteRouterToClient),
    "diagnostic": (8, knl.CMsgKelvoDatagramDiagnostic),
    "ping_sample_request": (14, qrn.CMsgKelvoDatagramClientPingSampleRequest),
}


def decode_client_message(data):
    """A control message from the client: (id, fields) or (id, None) when it does not parse."""
    cls = CLIENT_MESSAGES.get(data[0])
    if cls is None:
        return data[0], None
    m = cls()
    try:
        m.ParseFromString(data[1:])
    except Exception:  # noqa: BLE001 - a malformed body is logged as such
        return data[0], None
    return data[0], json_format.MessageToDict(m, preserving_proto_field_name=True,
                                              including_default_value_fields=False)


def read_varint(data, pos):
    """A protobuf varint at pos: (value, next position), or (None, pos) when it does not end."""
    value = shift = 0
    for i in range(5):
        if pos + i >= len(data):
            return None, pos
        b = data[pos + i]
        value |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            return value, pos + i + 1
    return None, pos


def decode_client_data(data):
    """A client-to-router data packet (lead 0xA0..0xBF) read byte by byte: the header, the
    inline statistics (decoded), TimeSincePrev and the chunk's length."""
    out = {"length": len(data), "lead": data[0]}
    if len(data) < 9:
        out["fault"] = "short"
        return out
    e2e, relay, conn = struct.unpack_from("<HHI", data, 1)
    out.update(e2e_seq=e2e, relay_seq=relay, connection_id=conn, header=data[:9].hex())
    pos = 9
    if data[0] & 0x01:
        n, pos2 = read_varint(data, pos)
        if n is None or pos2 + n > len(data):
            out["fault"] = "stats length"
            return out
        m = qrn.CMsgKelvoDatagramConnectionStatsP2PClientToRouter()
        m.ParseFromString(data[pos2:pos2 + n])
        out["stats_size"] = n
        out["stats_raw"] = data[pos2:pos2 + n]
        out["stats"] = json_format.MessageToDict(m, preserving_proto_field_name=True,
                                                 including_default_value_fields=False)
        pos = pos2 + n
    if data[0] & 0x02:
        if pos + 2 > len(data):
            out["fault"] = "time since prev"
            return out
        out["time_since_prev"] = struct.unpack_from("<H", data, pos)[0]
        pos += 2
    out["chunk_length"] = len(data) - pos
    out["chunk_offset"] = pos
    out["chunk_head"] = data[pos:pos + 8].hex()
    return out


def raw_public(private):
    return private.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)


def check_session_request(r, body_bytes):
    """A P2PSessionRequest read as a router would: the Ed25519 signature over `body` with the
    certificate's key, the challenge (issued here at most 10 s ago), and the peer identity,
    deciphered with the POP's or the network's X25519 key (key SHA-256(SHA-256(secret) ||
    our certificate's identity_string), IV challenge LE || 0^4, AES-256-GCM)."""
    out = {}
    req = qrn.CMsgKelvoDatagramP2PSessionRequest.FromString(body_bytes)
    cert = certs.CMsgKelvoDatagramCertificate.FromString(req.cert.cert)
    try:
        ed25519.Ed25519PublicKey.from_public_bytes(cert.key_data).verify(req.signature, req.body)
        out["signature_ok"] = True
    except Exception:  # noqa: BLE001 - any failure means the signature does not hold
        out["signature_ok"] = False
    body = qrn.CMsgKelvoDatagramP2PSessionRequestBody.FromString(req.body)
    issued = r.challenges.get(body.challenge)
    out["challenge_ok"] = issued is not None and time.monotonic() - issued <= 10.0
    out["client_connection_id"] = body.client_connection_id
    out["peer_connection_id"] = body.peer_connection_id
    out["protocol_version"] = body.protocol_version
    out["has_peer_identity_string"] = body.HasField("peer_identity_string")
    out["encrypted"] = body.HasField("encrypted_data")
    if body.HasField("encrypted_data"):
        key = r.key or network_key
        out["key"] = "pop" if r.key else "network"
        out["lead_byte_ok"] = body.encryption_your_public_key_lead_byte == raw_public(key)[0]
        try:
            shared = key.exchange(x25519.X25519PublicKey.from_public_bytes(body.encryption_my_ephemeral_public_key))
            aes_key = hashlib.sha256(hashlib.sha256(shared).digest() + cert.identity_string.encode()).digest()
            iv = struct.pack("<Q", body.challenge) + b"\0\0\0\0"
            plain = AESGCM(aes_key).decrypt(iv, body.encrypted_data, None)
            enc = qrn.CMsgKelvoDatagramP2PSessionRequestBody.EncryptedData.FromString(plain)
            out["peer_identity_string"] = enc.peer_identity_string
        except Exception as e:  # noqa: BLE001 - logged as a failed decryption
            out["decrypt_error"] = repr(e)
    else:
        out["peer_identity_string"] = body.peer_identity_string
    return out, body


def answer_session_request(r, check, body, addr):
    """P2PSessionEstablished (a 16-byte token) or NoSession, as the router's "grant" says."""
    grant = r.spec.get("grant", "ok")
    if grant == "none" or r.spec.get("silent"):
        return
    if grant == "ok" and check["signature_ok"] and check["challenge_ok"] and "decrypt_error" not in check:
        m = qrn.CMsgKelvoDatagramP2PSessionEstablished()
        m.connection_id = body.client_connection_id
        token = os.urandom(16)
        r.tokens[token] = {"client": addr, "connection_id": body.client_connection_id}
        m.relay_routing_token = token
        grant_seq = int(r.spec.get("grant_seq", 1))
        if grant_seq:
            m.seq_num_r2c = grant_seq
        sess = r.sessions.get((addr, body.client_connection_id))
        if sess is None:
            sess = Session(r, addr, body.client_connection_id, grant_seq)
            r.sessions[(addr, body.client_connection_id)] = sess
        all_sessions[token] = sess  # an earlier token of the same session still names it
        r.sock.sendto(bytes([25]) + m.SerializeToString(), addr)
        return
    m = qrn.CMsgKelvoDatagramNoSessionRelayToClient()
    m.connection_id = body.client_connection_id
    r.sock.sendto(bytes([7]) + m.SerializeToString(), addr)


# ---- sessions and forwarding between POPs ----

all_sessions = {}  # routing token -> Session, across every router: a forward target names the peer's
ACK_REQUEST_RELAY, ACK_REQUEST_E2E, ACK_REQUEST_IMMEDIATE, NOT_PRIMARY_TRANSPORT_E2E = 1, 2, 4, 16
E2E_FLAGS = ACK_REQUEST_E2E | ACK_REQUEST_IMMEDIATE | NOT_PRIMARY_TRANSPORT_E2E
MAX_TIME_SINCE_PREV_US = 0xFFFF * 16


class Session:
    """One granted session: the client it belongs to, its relay sequence toward the client (the
    grant's seq_num_r2c was the first) and the forward target the client gave it."""

    def __init__(self, router, client, connection_id, grant_seq):
        self.router = router
        self.client = client
        self.connection_id = connection_id
        self.next_seq = (grant_seq or 0) + 1
        self.last_sent = 0.0
        self.fwd_token = b""
        self.fwd_rev = 0

    def take_seq(self):
        n = self.next_seq & 0xFFFF
        self.next_seq += 1
        return n

    def send(self, data):
        """To the client from this session's router, unless that router is silent; with the
        router's forwarding jitter it leaves up to that much later, in order unless it is one of
        the share held on its own."""
        r = self.router
        if r.spec.get("silent"):
            return
        now = time.monotonic()
        self.last_sent = now
        delay = float(r.spec.get("forward_delay_ms", 0)) / 1000.0
        jitter = float(r.spec.get("forward_jitter_ms", 0)) / 1000.0
        if delay <= 0 and jitter <= 0 and r.last_forward_due <= now:
            r.sock.sendto(data, self.client)
            return
        due = now + delay + random.uniform(0.0, jitter)
        if random.random() < float(r.spec.get("forward_reorder", 0)):
            schedule(due, r, data, self.client)  # held on its own: later datagrams may overtake it
            return
        due = max(due, r.last_forward_due)
        r.last_forward_due = due
        schedule(due, r, data, self.client)


def session_stats_in(sess, m, seq_c2r, forwarded):
    """The relay side of a client's statistics (standalone or inline): the forward target is
    taken, a wanted relay ack and the forward-target ack go back standalone, a target no router
    knows is reported with P2PBadRoute. Returns the target session, or None. The end-to-end
    parts go into forwarded (a router-to-client message)."""
    if m.HasField("forward_target_relay_routing_token"):
        sess.fwd_token = m.forward_target_relay_routing_token
        sess.fwd_rev = m.forward_target_revision
    target = all_sessions.get(sess.fwd_token) if sess.fwd_token else None
    if sess.fwd_token and target is None:
        bad = qrn.CMsgKelvoDatagramP2PBadRouteRouterToClient(connection_id=sess.connection_id,
                                                             failed_relay_routing_token=sess.fwd_token,
                                                             ack_forward_target_revision=sess.fwd_rev)
        sess.send(bytes([28]) + bad.SerializeToString())
    wants_ack = bool(m.flags & ACK_REQUEST_RELAY) or m.HasField("quality_relay")
    if wants_ack or (m.HasField("forward_target_relay_routing_token") and target is not None):
        reply = qrn.CMsgKelvoDatagramConnectionStatsP2PRouterToClient(connection_id=sess.connection_id)
        reply.seq_num_r2c = sess.take_seq()
        if wants_ack:
            hold = min(0xFFFF, int(float(sess.router.spec.get("ack_hold_ms", 0)) * 1000 / 64))
            reply.ack_relay.append(((seq_c2r & 0xFFFF) << 16) | hold)
        if target is not None:
            reply.ack_forward_target_revision = sess.fwd_rev
        sess.send(bytes([26]) + reply.SerializeToString())
    if m.HasField("quality_e2e"):
        forwarded.quality_e2e.CopyFrom(m.quality_e2e)
    if m.HasField("routes"):
        forwarded.routes = m.routes
    if m.HasField("ack_peer_routes_revision"):
        forwarded.ack_peer_routes_revision = m.ack_peer_routes_revision
    if m.flags & E2E_FLAGS:
        forwarded.flags = m.flags & E2E_FLAGS
    return target


def forward_stats(r, data, addr):
    """A standalone client-to-router statistics message (26): its end-to-end parts go on to the
    forward target's session as router-to-client statistics with that session's relay number."""
    if r.spec.get("silent"):
        return "silent"
    m = qrn.CMsgKelvoDatagramConnectionStatsP2PClientToRouter.FromString(data[1:])
    sess = r.sessions.get((addr, m.connection_id))
    if sess is None:
        return "no session"
    fwd = qrn.CMsgKelvoDatagramConnectionStatsP2PRouterToClient()
    target = session_stats_in(sess, m, m.seq_num_c2r, fwd)
    if target is None or (fwd.ByteSize() == 0 and not m.HasField("seq_num_e2e")):
        return None
    fwd.connection_id = target.connection_id
    fwd.seq_num_r2c = target.take_seq()
    if m.HasField("seq_num_e2e"):
        fwd.seq_num_e2e = m.seq_num_e2e
    target.send(bytes([26]) + fwd.SerializeToString())
    return None


def forward_data(r, data, addr, decoded):
    """A client-to-router data packet (0xA0) becomes router-to-client data (0x40) on the forward
    target's session: its relay number, the end-to-end parts of the inline statistics, the
    sender's TimeSincePrev beside the router's own, the chunk as it came."""
    if r.spec.get("silent"):
        return "silent"
    if "fault" in decoded:
        return "malformed"
    sess = r.sessions.get((addr, decoded["connection_id"]))
    if sess is None:
        return "no session"
    fwd = qrn.CMsgKelvoDatagramConnectionStatsP2PRouterToClient()
    if "stats_raw" in decoded:
        m = qrn.CMsgKelvoDatagramConnectionStatsP2PClientToRouter.FromString(decoded["stats_raw"])
        target = session_stats_in(sess, m, decoded["relay_seq"], fwd)
    else:
        target = all_sessions.get(sess.fwd_token) if sess.fwd_token else None
    if target is None:
        return "no forward target"
    lead = 0x40
    tail = b""
    stats = fwd.SerializeToString()
    if stats:
        lead |= 0x01
        n = len(stats)
        while n >= 0x80:
            tail += bytes([(n & 0x7F) | 0x80])
            n >>= 7
        tail += bytes([n]) + stats
    if "time_since_prev" in decoded:
        now = time.monotonic()
        ours = int((now - target.last_sent) * 1e6) if target.last_sent else MAX_TIME_SINCE_PREV_US
        lead |= 0x02
        tail += struct.pack("<HH", decoded["time_since_prev"], min(ours, MAX_TIME_SINCE_PREV_US) // 16)
    head = struct.pack("<BHHI", lead, decoded["e2e_seq"], target.take_seq(), target.connection_id)
    target.send(head + tail + data[decoded["chunk_offset"]:])
    return None


def forward_closed(r, msg_id, data, addr):
    """ConnectionClosed (20) and NoConnection (21) go on to the forward target's session, addressed
    to the peer's connection."""
    if r.spec.get("silent"):
        return "silent"
    cls = CLIENT_MESSAGES[msg_id]
    m = cls.FromString(data[1:])
    sess = r.sessions.get((addr, m.from_connection_id))
    if sess is None:
        return
    token = sess.fwd_token
    if msg_id == 20 and m.HasField("forward_target_relay_routing_token"):
        token = m.forward_target_relay_routing_token
    target = all_sessions.get(token) if token else None
    if target is None:
        return
    m.to_connection_id = target.connection_id
    target.send(bytes([msg_id]) + m.SerializeToString())


def schedule(due, r, data, addr):
    """Sends data from router r to addr at the monotonic time due (the main loop's queue)."""
    global seq
    seq += 1
    heapq.heappush(pending, (due, seq, r, data, addr))


def build_send(spec):
    """The datagram a "send" command asks for."""
    kind = spec["kind"]
    if kind == "raw":
        return bytes.fromhex(spec["hex"])
    if kind == "data":
        flags = int(spec.get("flags", 0))
        head = struct.pack("<BHHI", 0x40 | flags, int(spec.get("e2e_seq", 1)) & 0xFFFF,
                           int(spec.get("relay_seq", 1)) & 0xFFFF, int(spec["connection_id"]))
        return head + bytes.fromhex(spec.get("payload_hex", ""))
    msg_id, cls = SEND_MESSAGES[kind]
    fields = {k: v for k, v in spec.items() if k not in ("kind", "to", "count", "interval_ms")}
    m = json_format.ParseDict(fields, cls())
    return bytes([msg_id]) + m.SerializeToString()


def parse_addr(text):
    ip, _, port = text.rpartition(":")
    return ip, int(port)


routers = []
doc_pops = {}
for code, pop in script["pops"].items():
    relays = []
    for spec in pop["routers"]:
        r = Router(code, spec)
        routers.append(r)
        relays.append({"ipv4": r.ip, "port_range": [r.port, r.port]})
    entry = {"relays": relays, "tier": int(pop.get("tier", 0))}
    if pop.get("own_key"):
        pop_key = x25519.X25519PrivateKey.generate()
        for r in routers[len(routers) - len(relays):]:
            r.key = pop_key
        entry["relay_public_key"] = raw_public(pop_key).hex()
    if pop.get("ping_only"):
        entry["ping_only"] = True
    doc_pops[code] = entry
for code, pop in script.get("extra_pops", {}).items():
    doc_pops[code] = pop
network_key = x25519.X25519PrivateKey.generate()
doc = {"revision": revision, "relay_public_key": raw_public(network_key).hex(), "pops": doc_pops}
if script.get("typical_pings"):
    doc["typical_pings"] = script["typical_pings"]
if script.get("doc_out"):
    with open(script["doc_out"], "w") as f:
        json.dump(doc, f)

control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
control.bind((script.get("control_ip", "127.0.0.1"), 0))
print("qrnrouter control %d" % control.getsockname()[1], flush=True)

by_sock = {r.sock: r for r in routers}
by_name = {r.name(): r for r in routers}
pending = []  # (due, seq, router, bytes, addr)
seq = 0
while True:
    timeout = max(0.0, pending[0][0] - time.monotonic()) if pending else 1.0
    ready, _, _ = select.select([control] + list(by_sock), [], [], timeout)
    for s in ready:
        data, addr = s.recvfrom(4096)
        if s is control:
            cmd = json.loads(data.decode())
            if "router" in cmd and "send" in cmd:
                r = by_name[cmd["router"]]
                spec = cmd["send"]
                out = build_send(spec)
                for i in range(int(spec.get("count", 1))):
                    if i:
                        time.sleep(float(spec.get("interval_ms", 0)) / 1000.0)
                    r.sock.sendto(out, parse_addr(spec["to"]))
                log({"router": r.name(), "sent": spec["kind"], "count": int(spec.get("count", 1))})
                control.sendto(b"ok", addr)
            elif "router" in cmd:
                by_name[cmd["router"]].spec.update(cmd.get("set", {}))
                control.sendto(b"ok", addr)
            elif cmd.get("stats"):
                stats = {r.name(): {"requests": r.requests, "bad": r.bad} for r in routers}
                control.sendto(json.dumps(stats).encode(), addr)
            continue
        r = by_sock[s]
        if data and (data[0] & 0xE0) == 0xA0:
            decoded = decode_client_data(data)
            fault = forward_data(r, data, addr, decoded)
            decoded.pop("stats_raw", None)
            if fault:
                decoded["forward"] = fault
            log({"router": r.name(), "from": "%s:%d" % addr, "client_data": decoded})
            continue
        if data and data[0] == 24:
            try:
                check, body = check_session_request(r, data[1:])
            except Exception as e:  # noqa: BLE001 - a malformed request is logged as such
                log({"router": r.name(), "from": "%s:%d" % addr, "msg_id": 24, "session_request": {"error": repr(e)}})
                continue
            log({"router": r.name(), "from": "%s:%d" % addr, "msg_id": 24, "session_request": check})
            answer_session_request(r, check, body, addr)
            continue
        if data and data[0] != 0x01:
            msg_id, fields = decode_client_message(data)
            if fields is not None and msg_id == 26:
                forward_stats(r, data, addr)
            rec = {"router": r.name(), "from": "%s:%d" % addr, "hex": data[:40].hex(), "length": len(data),
                   "msg_id": msg_id, "msg": fields}
            if fields is not None and msg_id in (20, 21):
                forward_closed(r, msg_id, data, addr)
                rec["routing_summary"] = routing_summary(data)
            log(rec)
            continue
        seen_ip, seen_port = r.client_addr()
        faults, fields = check_request(data, seen_ip, seen_port)
        r.requests += 1
        if faults:
            r.bad += 1
        log({"router": r.name(), "from": "%s:%d" % addr, "hex": data[:40].hex(), "length": len(data),
             "fields": fields, "faults": faults})
        if faults or r.spec.get("silent"):
            continue
        schedule(time.monotonic() + r.delay_for(addr), r, r.reply(fields, addr), addr)
    now = time.monotonic()
    while pending and pending[0][0] <= now:
        _, _, r, out, addr = heapq.heappop(pending)
        r.sock.sendto(out, addr)

#!/usr/bin/python3
"""The routes messages carried in rendezvous signals, decoded by protoc's python classes (a codec
apart from the library's).

Usage: knl_decode_routes.py PKI_DIR SIGNALS

PKI_DIR is the test PKI's folder, which holds the schema's python classes (knl_make_pki.py).

SIGNALS holds one signal per line, "SENDER BASE64". For every signal with qrn_routes one JSON
line is printed: {"from", "revision", "clusters": [{"pop", "ping_ms", "score_penalty", "token"}],
"routes": [{"my", "your", "legacy_score", "interior_score"}]}; a field the sender left out is
null ("token" is whether a session token is present).
"""
import base64
import json
import sys

pki_dir, signals_path = sys.argv[1], sys.argv[2]
sys.path.insert(0, pki_dir)
import kelvodatagram_messages_qrn_pb2 as qrn  # noqa: E402
import kelvonetworkingsockets_messages_pb2 as knl  # noqa: E402


def pop_code(pop_id):
    chars = [(pop_id >> 16) & 0xFF, (pop_id >> 8) & 0xFF, pop_id & 0xFF, (pop_id >> 24) & 0xFF]
    return bytes(c for c in chars if c).decode()


def opt(msg, field):
    return getattr(msg, field) if msg.HasField(field) else None


with open(signals_path) as f:
    for line in f:
        sender, _, text = line.strip().partition(" ")
        signal = knl.CMsgKelvoNetworkingP2PRendezvous()
        signal.ParseFromString(base64.b64decode(text))
        if not signal.HasField("qrn_routes"):
            continue
        routes = qrn.CMsgKelvoDatagramP2PRoutes()
        routes.ParseFromString(signal.qrn_routes)
        print(json.dumps({
            "from": sender,
            "revision": opt(routes, "revision"),
            "clusters": [{"pop": pop_code(c.pop_id), "ping_ms": opt(c, "ping_ms"),
                          "score_penalty": opt(c, "score_penalty"),
                          "token": c.HasField("session_relay_routing_token")} for c in routes.relay_clusters],
            "routes": [{"my": pop_code(r.my_pop_id), "your": pop_code(r.your_pop_id),
                        "legacy_score": opt(r, "legacy_score"),
                        "interior_score": opt(r, "interior_score")} for r in routes.routes],
        }, sort_keys=True))

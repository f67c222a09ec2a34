#!/usr/bin/python3
"""Reads a relay auth ticket blob as a relay would, with python3-cryptography and protoc's
classes: checks the Ed25519 signature over `ticket` and deciphers the hosted server's address.

Usage: knl_ticket_check.py SCHEMADIR BLOBFILE RELAY_PRIVATE_HEX NONCE_DECIMAL SIGNER_PUBLIC_HEX

The key is SHA-256(SHA-256(X25519(relay private, one-time public)) || client identity text ||
server identity text), the IV the nonce little-endian followed by four zero bytes, AES-256-GCM
with the 16-byte tag after the ciphertext. Prints one JSON object with what it found.
"""
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from cryptography.hazmat.primitives.asymmetric import ed25519, x25519
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

schema_dir, blob_path, relay_hex, nonce_text, signer_hex = sys.argv[1:6]
gen_dir = tempfile.mkdtemp(prefix="knlticket-")
try:
    subprocess.run(["protoc", "--python_out=" + gen_dir, "-I", schema_dir,
                    os.path.join(schema_dir, "kelvodatagram_messages_auth.proto"),
                    os.path.join(schema_dir, "kelvonetworkingsockets_messages_certs.proto")], check=True)
    sys.path.insert(0, gen_dir)
    import kelvodatagram_messages_auth_pb2 as auth  # noqa: E402
finally:
    shutil.rmtree(gen_dir, ignore_errors=True)

with open(blob_path, "rb") as f:
    signed = auth.CMsgKelvoDatagramSignedRelayAuthTicket.FromString(f.read())
out = {}
try:
    ed25519.Ed25519PublicKey.from_public_bytes(bytes.fromhex(signer_hex)).verify(signed.signature, signed.ticket)
    out["signature_ok"] = True
except Exception:  # noqa: BLE001 - any failure means the signature does not hold
    out["signature_ok"] = False
body = auth.CMsgKelvoDatagramRelayAuthTicket.FromString(signed.ticket)
routing = body.gameserver_address
out["pop"] = routing[0:4].rstrip(b"\0").decode()
out["format"] = routing[4]
relay = x25519.X25519PrivateKey.from_private_bytes(bytes.fromhex(relay_hex))
out["key_byte_ok"] = routing[5] == relay.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)[0]
shared = hashlib.sha256(relay.exchange(x25519.X25519PublicKey.from_public_bytes(routing[6:38]))).digest()
key = hashlib.sha256(shared + body.authorized_client_identity_string.encode() +
                     body.gameserver_identity_string.encode()).digest()
iv = struct.pack("<Q", int(nonce_text)) + b"\0\0\0\0"
plain = AESGCM(key).decrypt(iv, routing[38:], None)
addr = auth.CMsgKelvoDatagramHostedServerAddressPlaintext.FromString(plain)
out["ipv4"] = addr.ipv4
out["port"] = addr.port
out["expiry"] = body.time_expiry
print(json.dumps(out), flush=True)

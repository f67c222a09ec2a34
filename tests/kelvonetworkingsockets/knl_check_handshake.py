#!/usr/bin/python3
# Independent arithmetic of the networking library's session keys and data encryption, with
# python3-cryptography, hmac and hashlib.
#
#   knl_check_handshake.py keys PB2DIR CLIENT_X25519_PRIVATE SERVER_INFO CLIENT_INFO SERVER_CERT
#                               CLIENT_CERT CLIENT_ID SERVER_ID
#       (byte arguments in hex) prints the client-to-server key, the server-to-client key, the
#       client-to-server IV and the server-to-client IV, one hex line each.
#   knl_check_handshake.py seal KEY IV N PLAINTEXT
#       prints AES-256-GCM of the plaintext (ciphertext, then the 16-byte tag) under the IV whose
#       first eight bytes, read little-endian, have N added.
#   knl_check_handshake.py open KEY IV N SEALED
#       the reverse: prints the plaintext of a sealed chunk in hex (fails on a bad tag).
import hashlib
import hmac
import struct
import sys

from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

LABEL = b"KelvoLink KNL1"


def keys(args):
    sys.path.insert(0, args[0])
    import kelvonetworkingsockets_messages_pb2 as pb
    priv, info_s, info_c, cert_s, cert_c = (bytes.fromhex(a) for a in args[1:6])
    id_c, id_s = int(args[6]), int(args[7])
    crypt_s, crypt_c = pb.CMsgKelvoDatagramSessionCryptInfo(), pb.CMsgKelvoDatagramSessionCryptInfo()
    crypt_s.ParseFromString(info_s)
    crypt_c.ParseFromString(info_c)
    raw = X25519PrivateKey.from_private_bytes(priv).exchange(X25519PublicKey.from_public_bytes(crypt_s.key_data))
    shared = hashlib.sha256(raw).digest()
    prk = hmac.new(shared, struct.pack("<QQ", crypt_s.nonce, crypt_c.nonce), hashlib.sha256).digest()
    context = struct.pack("<II", id_c, id_s) + LABEL + cert_s + cert_c + info_s + info_c
    t, out = b"", []
    for i in range(1, 5):
        t = hmac.new(prk, t + context + bytes([i]), hashlib.sha256).digest()
        out.append(t)
    print(out[0].hex())
    print(out[1].hex())
    print(out[2][:12].hex())
    print(out[3][:12].hex())


def seal(args):
    key, iv, n, plain = bytes.fromhex(args[0]), bytes.fromhex(args[1]), int(args[2]), bytes.fromhex(args[3])
    print(AESGCM(key).encrypt(nonce(iv, n), plain, None).hex())


def nonce(iv, n):
    low = (struct.unpack("<Q", iv[:8])[0] + n) % (1 << 64)
    return struct.pack("<Q", low) + iv[8:]


def open_sealed(args):
    key, iv, n, sealed = bytes.fromhex(args[0]), bytes.fromhex(args[1]), int(args[2]), bytes.fromhex(args[3])
    print(AESGCM(key).decrypt(nonce(iv, n), sealed, None).hex())


{"keys": keys, "seal": seal, "open": open_sealed}[sys.argv[1]](sys.argv[2:])

#!/usr/bin/python3
"""SipHash-2-4 of our own, checked on the reference vectors of the SipHash paper.

knl_siphash.py KEY DATA (both hex) prints the 64-bit result in hex; it fails when the
paper's vectors (key 00..0f, messages 00, 00 01, ...) do not come out.
"""
import struct
import sys

MASK = (1 << 64) - 1


def rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def siphash24(key, data):
    k0, k1 = struct.unpack("<QQ", key)
    v0, v1, v2, v3 = k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D, k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573

    def rnd():
        nonlocal v0, v1, v2, v3
        v0 = (v0 + v1) & MASK; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32)
        v2 = (v2 + v3) & MASK; v3 = rotl(v3, 16); v3 ^= v2
        v0 = (v0 + v3) & MASK; v3 = rotl(v3, 21); v3 ^= v0
        v2 = (v2 + v1) & MASK; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32)

    tail = len(data) % 8
    for i in range(0, len(data) - tail, 8):
        m = struct.unpack("<Q", data[i:i + 8])[0]
        v3 ^= m; rnd(); rnd(); v0 ^= m
    last = (len(data) & 0xFF) << 56
    for i, b in enumerate(data[len(data) - tail:]):
        last |= b << (8 * i)
    v3 ^= last; rnd(); rnd(); v0 ^= last
    v2 ^= 0xFF
    rnd(); rnd(); rnd(); rnd()
    return v0 ^ v1 ^ v2 ^ v3


# The paper's appendix: key 00 01 .. 0f, message 00 01 .. 0e gives a129ca6149be45e5; the empty
# message gives 726fdb47dd0e0e31.
KEY = bytes(range(16))
assert siphash24(KEY, b"") == 0x726FDB47DD0E0E31
assert siphash24(KEY, bytes(range(15))) == 0xA129CA6149BE45E5
print("%016x" % siphash24(bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2])))

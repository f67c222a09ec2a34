#!/usr/bin/env python3
"""Reference values for the hash tests, from Python's zlib and hashlib and a bitwise CRC-32C.

Usage: hash_reference.py DATA CASES
DATA is a binary file; CASES holds one "offset length" pair per line. For each pair one line is
printed: crc32 crc32c md5 sha1 (hex) of DATA[offset:offset+length].
"""
import hashlib
import sys
import zlib


def crc32c_bitwise_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
        table.append(c)
    return table


TABLE = crc32c_bitwise_table()


def crc32c(data):
    c = 0xFFFFFFFF
    for b in data:
        c = (c >> 8) ^ TABLE[(c ^ b) & 0xFF]
    return c ^ 0xFFFFFFFF


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    for line in open(sys.argv[2]):
        off, length = map(int, line.split())
        chunk = data[off:off + length]
        out.append("%08x %08x %s %s" % (zlib.crc32(chunk), crc32c(chunk),
                                        hashlib.md5(chunk).hexdigest(), hashlib.sha1(chunk).hexdigest()))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

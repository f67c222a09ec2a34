#!/usr/bin/env python3
"""Independent reference answers for the string tests.

Reads lines "<mode> <hex input>" and writes one line per input: the hex of the answer, pieces
separated by ",", or "ERR" when the reference rejects the input.
"""
import codecs
import posixpath
import shlex
import sys
import uuid


def cp1252(data):
    out = []
    for b in data:
        try:
            out.append(bytes([b]).decode("cp1252"))
        except UnicodeDecodeError:
            out.append("?")
    return "".join(out).encode("utf-8")


def answer(mode, data):
    if mode == "shlex":
        return ",".join(a.encode("utf-8").hex() for a in shlex.split(data.decode("utf-8")))
    if mode == "normpath":
        return posixpath.normpath(data.decode("utf-8")).encode("utf-8").hex()
    if mode == "cp1252":
        return cp1252(data).hex()
    if mode == "cp437":
        return codecs.decode(data, "cp437").encode("utf-8").hex()
    if mode == "utf16":
        return data.decode("utf-8").encode("utf-16-le").hex()
    if mode == "utf32":
        return data.decode("utf-8").encode("utf-32-le").hex()
    if mode == "utf8from16":
        return data.decode("utf-16-le").encode("utf-8").hex()
    if mode == "uuid":
        u = uuid.UUID(bytes=data)
        return ",".join([str(u).upper().encode().hex(), ("{%s}" % str(u).upper()).encode().hex(),
                         u.hex.upper().encode().hex()])
    raise ValueError(mode)


for line in sys.stdin:
    mode, _, hexdata = line.strip().partition(" ")
    try:
        print(answer(mode, bytes.fromhex(hexdata)))
    except Exception:  # the reference refuses this input
        print("ERR")

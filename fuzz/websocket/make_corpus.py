#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_websocket (run from this folder; the files are committed)."""
import os
import struct

ANSWER = (b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          b"Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n")


def frame(opcode, payload=b"", fin=True, rsv=0, mask=None, length=None):
    n = len(payload) if length is None else length
    b0 = (0x80 if fin else 0) | (rsv << 4) | opcode
    m = 0x80 if mask else 0
    if n < 126:
        head = bytes([b0, m | n])
    elif n <= 0xFFFF:
        head = bytes([b0, m | 126]) + struct.pack(">H", n)
    else:
        head = bytes([b0, m | 127]) + struct.pack(">Q", n)
    if mask:
        head += mask
        payload = bytes(c ^ mask[i % 4] for i, c in enumerate(payload))
    return head + payload


def close(code=None, reason=b""):
    return frame(0x8, b"" if code is None else struct.pack(">H", code) + reason)


# (name, good answer first, chunk size, bytes)
CASES = [
    ("text_whole", True, 256, frame(0x1, b"hello")),
    ("binary_two", True, 256, frame(0x2, b"\x00\x01\x02") + frame(0x2, b"")),
    ("fragments_ping_inside", True, 256,
     frame(0x1, b"hel", fin=False) + frame(0x9, b"p") + frame(0x0, b"l", fin=False) + frame(0xA, b"") +
     frame(0x0, b"o")),
    ("len_125", True, 256, frame(0x2, b"a" * 125)),
    ("len_126", True, 256, frame(0x2, b"b" * 126)),
    ("len_65535", True, 256, frame(0x2, b"c" * 65535)),
    ("len_65536", True, 256, frame(0x2, b"d" * 65536)),
    ("len64_small", True, 256, bytes([0x82, 127]) + struct.pack(">Q", 3) + b"xyz"),
    ("len64_topbit", True, 256, bytes([0x82, 127]) + struct.pack(">Q", 1 << 63)),
    ("len64_wraps", True, 256, bytes([0x82, 127]) + struct.pack(">Q", 0xFFFFFFFFFFFFFFFB) + b"abcdefgh"),
    ("len64_max", True, 256, bytes([0x82, 127]) + b"\xff" * 8),
    ("len_over_limit", True, 256, bytes([0x82, 127]) + struct.pack(">Q", 64 * 1024 * 1024 + 1)),
    ("fragments_over_limit", True, 256,
     frame(0x2, b"", fin=False, length=0) + bytes([0x00, 127]) + struct.pack(">Q", 64 * 1024 * 1024) + b"z"),
    ("partial_header", True, 1, frame(0x1, b"x" * 200)),
    ("masked_from_server", True, 256, frame(0x1, b"hi", mask=b"\x01\x02\x03\x04")),
    ("reserved_bits", True, 256, frame(0x1, b"hi", rsv=4)),
    ("unknown_opcode", True, 256, frame(0x3, b"hi")),
    ("unknown_control", True, 256, frame(0xB, b"")),
    ("stray_continuation", True, 256, frame(0x0, b"x")),
    ("text_inside_fragments", True, 256, frame(0x1, b"a", fin=False) + frame(0x1, b"b")),
    ("fragmented_control", True, 256, frame(0x9, b"p", fin=False)),
    ("long_ping", True, 256, frame(0x9, b"p" * 126)),
    ("ping_125", True, 256, frame(0x9, b"p" * 125) + frame(0x1, b"after")),
    ("close_1000", True, 256, close(1000, b"bye")),
    ("close_1002", True, 256, close(1002)),
    ("close_empty", True, 256, close()),
    ("close_one_byte", True, 256, frame(0x8, b"\x03")),
    ("close_then_more", True, 256, close(1001) + frame(0x1, b"late")),
    ("message_then_close_split", True, 3, frame(0x1, b"msg") + close(1000)),
    ("answer_split", False, 5, ANSWER + frame(0x1, b"ok")),
    ("answer_200", False, 256, b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"),
    ("answer_no_upgrade", False, 256,
     b"HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n"
     b"Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"),
    ("answer_wrong_accept", False, 256,
     b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
     b"Sec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n\r\n"),
    ("answer_token_lists", False, 256,
     b"HTTP/1.1 101 Switching Protocols\r\nupgrade:  WebSocket \r\nCONNECTION: keep-alive, upgrade\r\n"
     b"sec-websocket-accept:s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n" + frame(0x1, b"ok")),
    ("answer_bare_newlines", False, 256, b"HTTP/1.1 101 x\nUpgrade: websocket\n\r\n\r\n"),
    ("answer_bad_status", False, 256, b"HTTP/1.1 1x1 Switching\r\n\r\n"),
    ("answer_short_status", False, 256, b"HTTP/1.1 10\r\n\r\n"),
    ("answer_no_end", False, 255, b"HTTP/1.1 101 Switching Protocols\r\nX: " + b"y" * 17000),
    ("answer_colonless", False, 256, b"HTTP/1.1 101 Switching Protocols\r\nno colon here\r\n:\r\n\r\n"),
]

os.makedirs("corpus", exist_ok=True)
for name, good, chunk, data in CASES:
    with open(os.path.join("corpus", name), "wb") as f:
        f.write(bytes([1 if good else 0, chunk - 1]) + data)

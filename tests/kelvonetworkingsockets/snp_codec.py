#!/usr/bin/env python3
"""An independent reader of the networking library's message-protocol payloads.

Reads a record file of payloads (side byte, 64-bit little-endian packet number, 16-bit length,
payload), decodes every frame of every payload with its own LEB128 and struct code, rebuilds
the reliable byte stream that side 0 sent from the reliable segments, cuts it into messages by
their headers and prints the SHA-256 of each message's payload, one per line, in stream order.
Any malformed frame is an error (exit status 1). With --aes KEY0 IV0 KEY1 IV1 (hex) the payloads
are AES-256-GCM sealed: side i's are opened under KEYi with the nonce IVi plus the packet number
(the low 8 bytes little-endian), and one that does not open is an error too."""

import hashlib
import struct
import sys


class DecodeError(Exception):
    pass


def leb128(buf, pos, max_bytes):
    value = 0
    for i in range(max_bytes):
        if pos >= len(buf):
            raise DecodeError("varint runs past the payload")
        b = buf[pos]
        pos += 1
        value |= (b & 0x7F) << (7 * i)
        if not b & 0x80:
            return value, pos
    raise DecodeError("varint without end")


def take(buf, pos, n):
    if pos + n > len(buf):
        raise DecodeError("overrun")
    return buf[pos:pos + n], pos + n


def segment_size(buf, pos, lead):
    form = lead & 7
    if form <= 4:
        low, pos = take(buf, pos, 1)
        return (form << 8) | low[0], pos
    if form == 7:
        return len(buf) - pos, pos
    raise DecodeError("size form %d" % form)


def decode_payload(buf, reliable_out, frames):
    """Appends (stream position, bytes) of every reliable segment to reliable_out."""
    pos = 0
    msg_num = 0
    stream_pos = 0
    while pos < len(buf):
        lead = buf[pos]
        pos += 1
        if lead <= 0x3F:
            if msg_num == 0:
                width = 4 if lead & 0x10 else 2
                raw, pos = take(buf, pos, width)
                msg_num = int.from_bytes(raw, "little")
            elif lead & 0x10:
                delta, pos = leb128(buf, pos, 10)
                msg_num += delta
            else:
                msg_num += 1
            offset = 0
            if lead & 0x08:
                offset, pos = leb128(buf, pos, 5)
            size, pos = segment_size(buf, pos, lead)
            _, pos = take(buf, pos, size)
            frames["unreliable"] += 1
        elif lead <= 0x5F:
            form = (lead >> 3) & 3
            if stream_pos == 0:
                if form == 3:
                    raise DecodeError("reserved stream position form")
                width = (3, 4, 6)[form]
                raw, pos = take(buf, pos, width)
                stream_pos = int.from_bytes(raw, "little")
            else:
                width = (0, 1, 2, 4)[form]
                raw, pos = take(buf, pos, width)
                stream_pos += int.from_bytes(raw, "little") if width else 0
            size, pos = segment_size(buf, pos, lead)
            data, pos = take(buf, pos, size)
            reliable_out.append((stream_pos, bytes(data)))
            stream_pos += size
            if msg_num:
                msg_num += 1
            frames["reliable"] += 1
        elif 0x80 <= lead <= 0x83:
            _, pos = take(buf, pos, (1, 2, 3, 8)[lead & 3])
            frames["stop_waiting"] += 1
        elif 0x88 <= lead <= 0x8F:
            if lead & 7 == 7:
                _, pos = leb128(buf, pos, 5)
            msg_num = 0
            stream_pos = 0
        elif 0x90 <= lead <= 0x9F:
            _, pos = take(buf, pos, 2 if lead & 0x08 else 4)
            _, pos = take(buf, pos, 2)
            blocks = lead & 7
            if blocks == 7:
                raw, pos = take(buf, pos, 1)
                blocks = raw[0]
            for _ in range(blocks):
                raw, pos = take(buf, pos, 1)
                if raw[0] & 0x80:
                    _, pos = leb128(buf, pos, 10)
                if raw[0] & 0x08:
                    _, pos = leb128(buf, pos, 10)
            frames["ack"] += 1
        else:
            raise DecodeError("lead byte 0x%02x" % lead)


def reliable_messages(segments):
    stream = bytearray()
    have = bytearray()
    for begin, data in segments:
        end = begin - 1 + len(data)
        if end > len(stream):
            stream.extend(bytes(end - len(stream)))
            have.extend(bytes(end - len(have)))
        stream[begin - 1:end] = data
        have[begin - 1:end] = b"\x01" * len(data)
    if 0 in have:
        raise DecodeError("reliable stream has a hole at %d" % (have.index(0) + 1))
    pos = 0
    while pos < len(stream):
        hdr = stream[pos]
        pos += 1
        if hdr & 0x80:
            raise DecodeError("reliable header bit 7")
        if hdr & 0x40:
            _, pos = leb128(stream, pos, 10)
        size = hdr & 0x1F
        if hdr & 0x20:
            upper, pos = leb128(stream, pos, 10)
            size += upper << 5
        yield bytes(stream[pos:pos + size])
        pos += size


def nonce(iv, pkt_num):
    low = (struct.unpack("<Q", iv[:8])[0] + pkt_num) % (1 << 64)
    return struct.pack("<Q", low) + iv[8:]


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    openers = None
    if len(sys.argv) == 7 and sys.argv[2] == "--aes":
        from cryptography.hazmat.primitives.ciphers.aead import AESGCM
        keys = [bytes.fromhex(a) for a in sys.argv[3:7]]
        openers = [(AESGCM(keys[0]), keys[1]), (AESGCM(keys[2]), keys[3])]
    pos = 0
    segments = []
    frames = {"unreliable": 0, "reliable": 0, "stop_waiting": 0, "ack": 0}
    packets = 0
    while pos < len(data):
        side, pkt_num, size = struct.unpack_from("<BqH", data, pos)
        pos += 11
        payload = data[pos:pos + size]
        pos += size
        if openers:
            aead, iv = openers[side]
            try:
                payload = aead.decrypt(nonce(iv, pkt_num), payload, None)
            except Exception:
                print("packet %d of side %d does not open" % (pkt_num, side), file=sys.stderr)
                return 1
        try:
            decode_payload(payload, segments if side == 0 else [], frames)
        except DecodeError as e:
            print("packet %d of side %d: %s" % (pkt_num, side, e), file=sys.stderr)
            return 1
        packets += 1
    try:
        for msg in reliable_messages(segments):
            print(hashlib.sha256(msg).hexdigest())
    except DecodeError as e:
        print("reliable stream: %s" % e, file=sys.stderr)
        return 1
    print("%d packets, frames %s" % (packets, frames), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())

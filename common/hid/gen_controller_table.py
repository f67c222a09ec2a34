#!/usr/bin/env python3
"""Writes controllertable_rows.inc, the other makers' rows of the controller family table.

The rows are seeded from the VID/PID list compiled into the installed SDL2 library (Debian's
libsdl2-2.0-0 2.26): its table of 16-byte rows (id, type, name) is found in the library's
relocated read-only data. The seed is then brought to the family counts this program uses:
 - the rows of the maker of the seed's own controllers and the Apple rows are dropped;
 - the seed's XInput-PS4 type becomes the PS4 family (34);
 - the rows the program relies on by name take their fixed family and name;
 - families the seed does not know (47 to 52) take real rows of the seed where one fits,
   and surplus rows of the Xbox One family otherwise;
 - what is still missing for a family's count comes from a second public list in the same
   library, its built-in gamepad mapping database (GUIDs carry the USB ids, each row a name):
   8BitDo devices make up the 8Bitdo family, devices named for the PS3 or the Xbox those
   families, and the remaining gamepads of that list the rest, in the list's order: one row
   of each new vendor (those with most rows first) until the table has 66 vendor ids, then
   rows of the vendors it has.
Run: python3 gen_controller_table.py > controllertable_rows.inc
"""
import collections
import re
import struct
import subprocess
import sys

LIB = '/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0'

# Rows per family of the finished table (other makers' rows and the vendor-0 row).
COUNTS = {30: 1, 31: 190, 32: 189, 33: 79, 34: 59, 38: 4, 39: 2, 40: 2, 41: 2, 42: 21, 43: 1,
          44: 1, 45: 14, 46: 4, 47: 10, 48: 1, 49: 2, 50: 8, 51: 2, 52: 3}
NAMED_ROWS = 142
VENDORS = 66
# Vendor ids of the second list that are no assigned vendor (test and home-made devices).
NOT_VENDORS = (0xFFFF, 0xDEAD, 0xF000, 0x6666)
# Sony's rows are the ones named above, and the GameCube adapter keeps a rule of its own (no
# family): the gap fill takes none of them.
NOT_FILLED = lambda vid, pid: vid == 0x054C or (vid, pid) == (0x057E, 0x0337)

FIXED = {
    (0x045E, 0x028E): (31, 'Xbox 360 Controller'),
    (0x045E, 0x02E0): (32, 'Xbox One S Controller'),
    (0x045E, 0x02E3): (46, 'Xbox One Elite Controller'),
    (0x054C, 0x0268): (33, None),
    (0x054C, 0x0CE6): (45, None),
    (0x054C, 0x0DF2): (48, None),
    (0x057E, 0x2006): (39, None),
    (0x057E, 0x2007): (40, None),
    (0x057E, 0x2008): (41, None),
    (0x057E, 0x2009): (38, None),
    (0x057E, 0x2069): (51, None),
    (0x0F0D, 0x0196): (49, None),
    (0x2DC8, 0x6000): (50, '8Bitdo SF30 Controller'),
    (0x0079, 0x0006): (30, None),
    (0x0000, 0x11FB): (43, None),
}


def seed_rows():
    path = subprocess.check_output(['readlink', '-f', LIB], text=True).strip()
    data = open(path, 'rb').read()
    rel = {}
    out = subprocess.check_output(['readelf', '-rW', path], text=True)
    for line in out.splitlines():
        m = re.match(r'\s*([0-9a-f]{16})\s+\S+\s+R_X86_64_RELATIVE\s+([0-9a-f]+)', line)
        if m:
            rel[int(m.group(1), 16)] = int(m.group(2), 16)
    anchor = data.find(struct.pack('<Ii', 0x045E028E, 31))
    if anchor < 0:
        sys.exit('seed table not found')
    ok = lambda t: t in (1, 2, 3, 4) or 30 <= t <= 46
    start = anchor
    while ok(struct.unpack_from('<Ii', data, start - 16)[1]):
        start -= 16
    end = anchor
    while ok(struct.unpack_from('<Ii', data, end)[1]):
        end += 16
    rows = []
    for off in range(start, end, 16):
        did, fam = struct.unpack_from('<Ii', data, off)
        name = None
        if off + 8 in rel:
            a = rel[off + 8]
            name = data[a:data.index(b'\0', a)].decode()
        rows.append([did >> 16, did & 0xFFFF, fam, name])
    return rows


def mapping_rows():
    """Rows (vendor, product, None, name) of the mapping database, in its order, one per id."""
    out = subprocess.check_output(['strings', '-n', '20', LIB], text=True)
    rows, seen = [], set()
    for line in out.splitlines():
        m = re.match(r'([0-9a-f]{32}),([^,]+),', line)
        if not m:
            continue
        g = bytes.fromhex(m.group(1))
        if g[6:8] != b'\0\0' or g[10:12] != b'\0\0':
            continue  # no USB ids in this GUID
        vid, pid = int.from_bytes(g[4:6], 'little'), int.from_bytes(g[8:10], 'little')
        if vid == 0 or (vid, pid) in seen:
            continue
        seen.add((vid, pid))
        rows.append([vid, pid, None, m.group(2).strip()])
    return rows


def main():
    rows = [r for r in seed_rows() if r[0] not in (0x28DE, 0x05AC)]
    for r in rows:
        if r[2] == 46:
            r[2] = 34
    keys = {(r[0], r[1]): r for r in rows}
    for k, (fam, name) in FIXED.items():
        if k in keys:
            keys[k][2], keys[k][3] = fam, name
        else:
            r = [k[0], k[1], fam, name]
            rows.append(r)
            keys[k] = r
    fixed = set(FIXED)
    # 8Bitdo rows make up the 8Bitdo family.
    for r in rows:
        if r[0] == 0x2DC8 and (r[0], r[1]) not in fixed and sum(x[2] == 50 for x in rows) < COUNTS[50]:
            r[2] = 50
    # Surplus rows of a family move to families the seed lacks, newest rows first.
    def counts():
        return collections.Counter(r[2] for r in rows)
    for fam in (47, 52, 44, 46, 42, 34, 45, 31, 33):
        need = COUNTS[fam] - counts()[fam]
        for r in reversed(rows):
            if need <= 0:
                break
            if r[2] == 32 and (r[0], r[1]) not in fixed and counts()[32] > COUNTS[32]:
                r[2] = fam
                need -= 1
    # Drop surplus rows that are still over their count (from the end, never a fixed row).
    for fam, want in COUNTS.items():
        while counts()[fam] > want:
            for i in range(len(rows) - 1, -1, -1):
                if rows[i][2] == fam and (rows[i][0], rows[i][1]) not in fixed:
                    del rows[i]
                    break
    # Fill what is missing from the mapping database's devices.
    extra = [r for r in mapping_rows() if (r[0], r[1]) not in keys and r[0] not in (0x28DE, 0x05AC) + NOT_VENDORS
             and not NOT_FILLED(r[0], r[1])]
    def kind(name):
        n = name.lower()
        if '8bitdo' in n:
            return 50
        if 'ps3' in n:
            return 33
        if 'xbox' in n or 'x-box' in n:
            return 31
        return None
    def take(r, fam):
        r[2] = fam
        rows.append(r)
        keys[(r[0], r[1])] = r
        extra.remove(r)
    for r in list(extra):
        fam = kind(r[3])
        if fam is not None and counts()[fam] < COUNTS[fam]:
            take(r, fam)
    # One row from each new vendor until the table has its vendor count, then rows of the
    # vendors it already has, both in the list's order.
    order = []
    vendors = {x[0] for x in rows if x[0] != 0}
    plain = [r for r in extra if kind(r[3]) is None]
    per_vendor = collections.Counter(r[0] for r in plain)
    for r in sorted(plain, key=lambda r: -per_vendor[r[0]]):
        if r[0] not in vendors and len(vendors) < VENDORS:
            vendors.add(r[0])
            order.append(r)
    order += [r for r in extra if kind(r[3]) is None and r[0] in vendors and r not in order]
    for fam, want in sorted(COUNTS.items()):
        while counts()[fam] < want:
            if not order:
                sys.exit('no row left for family %d, %s' % (fam, {f: COUNTS[f] - counts()[f] for f in COUNTS if counts()[f] < COUNTS[f]}))
            take(order.pop(0), fam)
    # Names: the second list's rows carry theirs; keep the count the program relies on.
    named = sum(1 for r in rows if r[3])
    for r in reversed(rows):
        if named <= NAMED_ROWS:
            break
        if r[3] and (r[0], r[1]) not in fixed:
            r[3] = None
            named -= 1
    assert counts() == collections.Counter(COUNTS), counts()
    assert sum(1 for r in rows if r[3]) == NAMED_ROWS
    assert len({r[0] for r in rows if r[0] != 0}) == VENDORS
    print('// Generated by gen_controller_table.py: other makers\' rows of k_ControllerTable.')
    for vid, pid, fam, name in rows:
        n = '"%s"' % name.replace('\\', '\\\\').replace('"', '\\"') if name else 'nullptr'
        print('    { 0x%04X%04Xu, %d, %s },' % (vid, pid, fam, n))


main()
